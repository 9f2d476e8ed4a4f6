#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Music.h"

// The null device's music: no decoding at all. Every file that is not empty
// is a song of the length the test set, played against the installed clock
// (a fake clock in tests), and every call is written down.
namespace plat {

inline constexpr uint32_t kDefaultFakeSongMs = 180000;
// The length of the songs opened from now on.
void SetFakeSongLengthMs(uint32_t ms);

class FakeMusicStream : public MusicStream {
public:
    FakeMusicStream(std::string hostPath, uint32_t lengthMs);

    AudioResult Run() override;
    AudioResult Pause() override;
    AudioResult Stop() override;
    AudioResult SeekToStart() override;
    AudioResult SetVolume(int32_t hundredthsOfDb) override;
    bool EndOfSongPending() override;
    bool TakeEndOfSong() override;

    const std::string& HostPath() const { return m_strHostPath; }
    bool Running() { UpdateClock(); return m_bRunning; }
    uint32_t PositionMs() { UpdateClock(); return m_u32PositionMs; }
    int32_t Volume() const { return m_s32Volume; }
    // One line per call: "Run", "Pause", "Stop", "SeekToStart", "SetVolume -374".
    const std::vector<std::string>& Calls() const { return m_Calls; }

private:
    // Moves the position on by the time the clock ran since the last look.
    void UpdateClock();

    std::string m_strHostPath;
    uint32_t m_u32LengthMs;
    uint32_t m_u32PositionMs = 0;
    uint32_t m_u32LastClockMs = 0;
    bool m_bRunning = false;
    bool m_bEnded = false;
    int32_t m_s32Volume = kVolumeFull;
    std::vector<std::string> m_Calls;
};

AudioResult OpenFakeMusic(const std::string& gamePath, std::unique_ptr<MusicStream>& out);

}  // namespace plat
