#pragma once
#include <string>
#include <vector>

#include "Platform/Audio.h"

// An audio device that plays nothing and writes down every call made to it
// and to its voices. Time stands still until the test moves the fake clock;
// then non-looping voices run out and stop.
namespace plat {

class NullAudioVoice;

class NullAudioDevice : public AudioDevice {
public:
    NullAudioDevice();
    ~NullAudioDevice() override;

    AudioResult SetRolloffFactor(float factor) override;
    AudioResult SetDopplerFactor(float factor) override;
    AudioResult CommitDeferredSettings() override;
    AudioResult CreateVoice(const VoiceDesc& desc, const uint8_t* data, uint32_t size,
                            std::unique_ptr<AudioVoice>& out) override;
    // Through the fake decoder (MusicFake.h).
    AudioResult OpenMusic(const std::string& gamePath, std::unique_ptr<MusicStream>& out) override;

    // Plays every playing voice on by this many milliseconds.
    void AdvanceClock(uint32_t ms);
    // Voice creation beyond this many live voices is refused (OutOfVoices).
    void SetVoiceLimit(int limit);

    // One line per call, such as "SetVolume 3 -602" (voices are numbered
    // from 1 in the order they were made).
    const std::vector<std::string>& Calls() const;
    void ClearCalls();
    float RolloffFactor() const;
    float DopplerFactor() const;
    int LiveVoices() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_pShared;
};

class NullAudioVoice : public AudioVoice {
public:
    NullAudioVoice(std::shared_ptr<NullAudioDevice::Shared> shared, int id, const VoiceDesc& desc,
                   std::vector<uint8_t> samples);
    ~NullAudioVoice() override;

    AudioResult Play(bool looping) override;
    AudioResult Stop() override;
    AudioResult Rewind() override;
    AudioResult GetPlaying(bool& playing) override;
    AudioResult SetVolume(int32_t hundredthsOfDb) override;
    AudioResult SetFrequency(uint32_t hz) override;
    AudioResult SetPosition(float x, float y, float z) override;

    int Id() const { return m_Id; }
    const VoiceDesc& Desc() const { return m_Desc; }
    const std::vector<uint8_t>& Samples() const { return m_Samples; }
    bool Playing() const { return m_bPlaying; }
    bool Looping() const { return m_bLooping; }
    int32_t Volume() const { return m_Volume; }
    uint32_t Frequency() const { return m_Frequency; }
    double PositionFrames() const { return m_Position; }
    float X() const { return m_X; }
    float Y() const { return m_Y; }
    float Z() const { return m_Z; }
    uint32_t PlayCount() const { return m_PlayCount; }

    void Advance(uint32_t ms);

private:
    void Record(const std::string& call) const;

    std::shared_ptr<NullAudioDevice::Shared> m_pShared;
    int m_Id;
    VoiceDesc m_Desc;
    std::vector<uint8_t> m_Samples;
    uint32_t m_Frames;
    bool m_bPlaying = false;
    bool m_bLooping = false;
    int32_t m_Volume = kVolumeFull;
    uint32_t m_Frequency;
    double m_Position = 0.0;
    float m_X = 0.0f, m_Y = 0.0f, m_Z = 0.0f;
    uint32_t m_PlayCount = 0;
};

}  // namespace plat
