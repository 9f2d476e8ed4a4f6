/*
 * Plays songs as bare arithmetic on the clock, without sound, thread or timer. A stream's position
 * moves only when it is asked something, so the calls that depend on time run UpdateClock before
 * they read or change the state. That counts the time gone by under the state that held until
 * then.
 */
#include "Platform/MusicFake.h"

#include <sys/stat.h>

#include <atomic>

#include "Platform/AudioChecks.h"
#include "Platform/Clock.h"
#include "Platform/Files.h"

namespace plat {
namespace {

// Read once per open; streams already open keep their own length.
std::atomic<uint32_t> s_FakeSongMs{kDefaultFakeSongMs};

}  // namespace

void SetFakeSongLengthMs(uint32_t ms) { s_FakeSongMs = ms; }

FakeMusicStream::FakeMusicStream(std::string hostPath, uint32_t lengthMs)
    : m_strHostPath(std::move(hostPath)), m_u32LengthMs(lengthMs) {}

void FakeMusicStream::UpdateClock() {
    const uint32_t now = TimeMs();
    if (m_bRunning) {
        // The unsigned difference survives a wrap of the clock: from 4294967291 to 5 is 10 ms. The
        // sum is 64-bit so that it cannot wrap.
        const uint64_t position = static_cast<uint64_t>(m_u32PositionMs) + (now - m_u32LastClockMs);
        if (position >= m_u32LengthMs) {
            m_u32PositionMs = m_u32LengthMs;
            m_bRunning = false;
            m_bEnded = true;
        } else {
            m_u32PositionMs = static_cast<uint32_t>(position);
        }
    }
    // Also taken while paused, or the pause would count as playing time.
    m_u32LastClockMs = now;
}

AudioResult FakeMusicStream::Run() {
    UpdateClock();
    m_Calls.push_back("Run");
    // At the end Run does not start over but raises the end flag again; SeekToStart must come
    // first.
    m_bRunning = m_u32PositionMs < m_u32LengthMs;
    if (!m_bRunning) m_bEnded = true;
    return AudioResult::Ok;
}

AudioResult FakeMusicStream::Pause() {
    UpdateClock();
    m_Calls.push_back("Pause");
    m_bRunning = false;
    return AudioResult::Ok;
}

AudioResult FakeMusicStream::Stop() {
    UpdateClock();
    m_Calls.push_back("Stop");
    m_bRunning = false;
    return AudioResult::Ok;
}

AudioResult FakeMusicStream::SeekToStart() {
    UpdateClock();
    m_Calls.push_back("SeekToStart");
    // Neither the running state nor a pending end flag is touched.
    m_u32PositionMs = 0;
    return AudioResult::Ok;
}

AudioResult FakeMusicStream::SetVolume(int32_t hundredthsOfDb) {
    // Written down even when the volume is then refused.
    m_Calls.push_back("SetVolume " + std::to_string(hundredthsOfDb));
    const AudioResult check = CheckVolume(hundredthsOfDb);
    if (check == AudioResult::Ok) m_s32Volume = hundredthsOfDb;
    return check;
}

bool FakeMusicStream::EndOfSongPending() {
    UpdateClock();
    return m_bEnded;
}

bool FakeMusicStream::TakeEndOfSong() {
    UpdateClock();
    const bool ended = m_bEnded;
    m_bEnded = false;
    return ended;
}

AudioResult OpenFakeMusic(const std::string& gamePath, std::unique_ptr<MusicStream>& out) {
    out.reset();
    const std::optional<std::string> hostPath = ResolvePath(gamePath);
    struct stat info;
    // An empty file stands for one no decoder can read.
    if (!hostPath || ::stat(hostPath->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return AudioResult::BadFormat;
    }
    out = std::make_unique<FakeMusicStream>(*hostPath, s_FakeSongMs.load());
    return AudioResult::Ok;
}

}  // namespace plat
