#pragma once
#include <cstdlib>

#include <gtest/gtest.h>

// Runs the body in a process of its own, this program started again for
// this test alone, and fails the test when the body fails there. For what a
// library does once per process (OpenAL reads its configuration when the
// first device opens, the music module is loaded with the first song), so
// the test means the same when the whole program runs in one process.
template <class Body>
void InFreshProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
