#pragma once
#include <cstdint>
#include <string>

// Why the last platform call that failed on this thread failed, for the
// game's log lines: each kind of failure has a code of its own. Calls that
// answer yes or no record the code before they say no; a success leaves
// the last code as it was.
namespace plat {

enum class Failure : uint32_t {
    None = 0,
    InvalidCall = 0x80A00001,     // an argument out of range, or a call in the wrong state
    NoDisplay = 0x80A00002,       // the video system, the window or its desktop is not there
    ObjectsAlive = 0x80A00003,    // a reset refused while default-pool objects are alive
    NotSupported = 0x80A00004,    // a GL version, size or format the backend cannot do
    OutOfResources = 0x80A00005,  // GL or SDL would not make a context, framebuffer or resource
    ShaderFailed = 0x80A00006,    // a shader program did not compile or link
    DamagedData = 0x80A00007,     // image or mesh data malformed or cut short
    TooLarge = 0x80A00008,        // an image larger than an image may be
    Injected = 0x80A00009,        // a failure a test asked the null backend for
    FileWrite = 0x80A0000A,       // a file could not be written
};
// GL's own error code (glGetError) is reported as GL_ERROR_BASE + the code.
constexpr uint32_t GL_ERROR_BASE = 0x80A10000;

// Records the failure; always false, so a failing call can return it.
bool Fail(Failure failure);
// The same with words for a player ("it is not a plain file"), which the
// game can put in its log line.
bool Fail(Failure failure, const std::string& detail);
// Records GL's own error code.
bool FailGl(uint32_t glError);
// The code of the last failure (0 when none), as the log writes it.
uint32_t LastFailure();
// The words of the last failure; empty when it came without.
const std::string& LastFailureDetail();

}  // namespace plat
