/*
 * Chooses the sound output and falls back to a silent device, so callers get a usable object
 * either way.
 */
#include "Platform/Audio.h"

#include <cstdlib>
#include <string>

#include "Platform/AudioNull.h"
#include "Platform/PlatformLog.h"

namespace plat {

std::unique_ptr<AudioDevice> CreateAudioDevice() {
    const char* choice = std::getenv("QUORVEX_AUDIO");
    // An unset variable gives null, which std::string cannot take, so that test comes first.
    if (choice != nullptr && std::string(choice) == "null") {
        return std::make_unique<NullAudioDevice>();
    }
    if (auto device = CreateOpenALAudioDevice()) {
        return device;
    }
    LogLine("Audio: no sound output device could be opened; sound effects are silent");
    return std::make_unique<NullAudioDevice>();
}

}  // namespace plat
