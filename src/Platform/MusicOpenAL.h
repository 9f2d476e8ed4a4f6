#pragma once
#include <memory>
#include <string>

#include "Platform/Music.h"

namespace plat {

// A song decoded by FFmpeg into an OpenAL source of the current context,
// which a feeder thread of the stream's own keeps queued. keepAlive holds
// the device and context until the stream is gone.
AudioResult OpenStreamedMusic(std::shared_ptr<void> keepAlive, bool directChannels, const std::string& gamePath,
                              std::unique_ptr<MusicStream>& out);

}  // namespace plat
