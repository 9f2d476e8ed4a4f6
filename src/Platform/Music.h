#pragma once
#include <cstdint>

#include "Platform/Audio.h"

// Background music: one song file opened on an audio device
// (AudioDevice::OpenMusic), decoded while it plays and streamed through a
// voice of its own. The song's end is a flag the game polls from its main
// loop; nothing calls back into the game.
namespace plat {

class MusicStream {
public:
    virtual ~MusicStream() = default;
    // Plays on from the current position.
    virtual AudioResult Run() = 0;
    // Holds the position; Run goes on from it.
    virtual AudioResult Pause() = 0;
    virtual AudioResult Stop() = 0;
    // Back to the first sample, playing or not.
    virtual AudioResult SeekToStart() = 0;
    virtual AudioResult SetVolume(int32_t hundredthsOfDb) = 0;
    // Set once the song has played to its end, or its decoding failed; it
    // stays set until taken.
    virtual bool EndOfSongPending() = 0;
    // Whether it was set; clears it.
    virtual bool TakeEndOfSong() = 0;
};

}  // namespace plat
