#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Sound effects: a device with one listener that never moves, and voices,
// each one preloaded block of PCM samples that plays, loops, stops and
// rewinds on its own. 3D voices are placed in view space (x right, y up,
// z forward, as the game's left-handed camera sees it).
namespace plat {

enum class AudioResult : uint32_t {
    Ok = 0,
    InvalidParam = 1,   // a value outside its range
    Unsupported = 2,    // the voice was not made for this (no frequency control, not 3D)
    BadFormat = 3,      // samples the device cannot play
    OutOfVoices = 4,    // every voice the device reserved is in use
    DeviceError = 5,
};

// Linear PCM: 8-bit samples are unsigned, 16-bit samples signed.
struct PcmFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
};

struct VoiceDesc {
    PcmFormat format;
    bool is3D = false;             // mono only
    bool frequencyControl = false;
};

constexpr int32_t kVolumeSilent = -10000;  // hundredths of a decibel
constexpr int32_t kVolumeFull = 0;
constexpr uint32_t kFrequencyMin = 100;     // Hz
constexpr uint32_t kFrequencyMax = 200000;
constexpr float kListenerFactorMax = 10.0f;  // rolloff and Doppler run 0..10

class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    // From the current position; a voice already playing only takes the new
    // looping choice.
    virtual AudioResult Play(bool looping) = 0;
    // Stops and keeps the position, so the next Play goes on from there.
    virtual AudioResult Stop() = 0;
    virtual AudioResult Rewind() = 0;
    virtual AudioResult GetPlaying(bool& playing) = 0;
    virtual AudioResult SetVolume(int32_t hundredthsOfDb) = 0;
    // Needs frequency control.
    virtual AudioResult SetFrequency(uint32_t hz) = 0;
    // 3D voices only; relative to the listener.
    virtual AudioResult SetPosition(float x, float y, float z) = 0;
};

class MusicStream;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Apply to every 3D voice, now and later.
    virtual AudioResult SetRolloffFactor(float factor) = 0;
    virtual AudioResult SetDopplerFactor(float factor) = 0;
    virtual AudioResult CommitDeferredSettings() = 0;
    // Copies the samples; a partial last frame is dropped. A voice may
    // outlive the device object that made it.
    virtual AudioResult CreateVoice(const VoiceDesc& desc, const uint8_t* data, uint32_t size,
                                    std::unique_ptr<AudioVoice>& out) = 0;
    // Opens a music file named as a game path (".\Music\a.mp3") for
    // streaming (Music.h). The stream, like a voice, may outlive the device
    // object. BadFormat when the file holds no audio the decoder can read.
    virtual AudioResult OpenMusic(const std::string& gamePath, std::unique_ptr<MusicStream>& out) = 0;
};

// QUORVEX_AUDIO=null gives the recording null device; anything else (the
// default) OpenAL on the default output. When no sound device can be opened
// the null device stands in, with one log line.
std::unique_ptr<AudioDevice> CreateAudioDevice();
// Nothing when no output device can be opened.
std::unique_ptr<AudioDevice> CreateOpenALAudioDevice();

// How many voices an OpenAL device reserves when it opens; voice creation
// beyond that is refused with OutOfVoices.
constexpr int kMaxAudioVoices = 1024;

}  // namespace plat
