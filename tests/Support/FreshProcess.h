#pragma once
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

// Runs the body in a process of its own, this program started again for
// this test alone, and fails the test when the body fails there. For what a
// library does once per process (OpenAL reads its configuration when the
// first device opens, the music module is loaded with the first song), so
// the test means the same when the whole program runs in one process.
// That process prints nothing of its own, so its failures, with their
// messages and traces, are written to standard error, which the check
// shows when the body fails.
template <class Body>
void InFreshProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int i = 0; i < result.total_part_count(); ++i) {
                const ::testing::TestPartResult& part = result.GetTestPartResult(i);
                if (part.failed()) {
                    std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?",
                                 part.line_number(), part.message());
                }
            }
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
