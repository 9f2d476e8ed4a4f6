#include "Platform/Failure.h"

namespace plat {

namespace {
thread_local uint32_t t_lastFailure = 0;
}  // namespace

bool Fail(Failure failure) {
    t_lastFailure = uint32_t(failure);
    return false;
}

bool FailGl(uint32_t glError) {
    t_lastFailure = GL_ERROR_BASE + glError;
    return false;
}

uint32_t LastFailure() { return t_lastFailure; }

}  // namespace plat
