#pragma once
#include <cstddef>
#include <cstdint>

// What the music decoder module hands the game: a plain C table, so the
// module and the game need agree on nothing but this header. The module is
// opened on the first song, so no start of the game or of a test program
// pays for loading the media libraries it stands on.
extern "C" {

struct QuorvexMusicModuleApi {
    // A decoder for the file, or null when it holds no audio stream that
    // decodes; *sampleRate is the rate the decoder hands out.
    void* (*open)(const char* hostPath, int* sampleRate);
    // Up to maxFrames interleaved signed 16-bit stereo frames into out;
    // 0 once the song is over.
    size_t (*read)(void* decoder, int16_t* out, size_t maxFrames);
    // Back to the first sample; 0 when that failed.
    int (*rewind)(void* decoder);
    void (*close)(void* decoder);
};

// The one symbol the module exports.
const QuorvexMusicModuleApi* QuorvexMusicModule(void);
}

// The symbol's name for dlsym, and the module's file name (beside the
// game's binary).
#define QUORVEX_MUSIC_MODULE_SYMBOL "QuorvexMusicModule"
#define QUORVEX_MUSIC_MODULE_FILE "libquorvex_music.so"
