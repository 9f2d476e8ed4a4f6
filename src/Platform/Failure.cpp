/*
 * Keeps the last failure's code and words per thread and overwrites both together, so a code never
 * pairs with an older failure's words.
 */
#include "Platform/Failure.h"

namespace plat {

namespace {
thread_local uint32_t t_lastFailure = 0;
thread_local std::string t_lastDetail;
}  // namespace

bool Fail(Failure failure) { return Fail(failure, std::string()); }

bool Fail(Failure failure, const std::string& detail) {
    t_lastFailure = uint32_t(failure);
    t_lastDetail = detail;
    return false;
}

bool FailGl(uint32_t glError) {
    t_lastFailure = GL_ERROR_BASE + glError;
    t_lastDetail.clear();
    return false;
}

// The reference shows this thread's next failure too, so copy the words to keep them.
const std::string& LastFailureDetail() { return t_lastDetail; }

uint32_t LastFailure() { return t_lastFailure; }

}  // namespace plat
