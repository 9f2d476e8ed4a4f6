/*
 * Simulates an audio device in memory: the device and its voices append the calls they get to one
 * shared log and keep new settings once the checks pass. CreateVoice hands out a voice that enters
 * itself in the shared list and leaves it when destroyed. AdvanceClock walks that list and moves
 * the playing voices on by their frequency. Device and voices own the shared state jointly, so
 * either may go first.
 */
#include "Platform/AudioNull.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Platform/AudioChecks.h"
#include "Platform/MusicFake.h"

namespace plat {

struct NullAudioDevice::Shared {
    std::vector<std::string> calls;
    // Not owning: the constructor of a voice adds its pointer and the destructor removes it, so
    // none dangles.
    std::vector<NullAudioVoice*> voices;
    float rolloff = 1.0f;
    float doppler = 1.0f;
    int voiceLimit = kMaxAudioVoices;
    int nextId = 1;
};

namespace {

// Ends the recursion of the template below once no arguments are left.
std::string Join(std::ostringstream& out) { return out.str(); }

template <typename First, typename... Rest>
std::string Join(std::ostringstream& out, const First& first, const Rest&... rest) {
    out << ' ' << first;
    return Join(out, rest...);
}

template <typename... Args>
std::string CallText(const char* name, const Args&... args) {
    std::ostringstream out;
    out << name;
    return Join(out, args...);
}

}  // namespace

NullAudioDevice::NullAudioDevice() : m_pShared(std::make_shared<Shared>()) {}
NullAudioDevice::~NullAudioDevice() = default;

AudioResult NullAudioDevice::SetRolloffFactor(float factor) {
    // Recorded before the check, so refused calls show up in the log as well.
    m_pShared->calls.push_back(CallText("SetRolloffFactor", factor));
    const AudioResult result = CheckListenerFactor(factor);
    if (result == AudioResult::Ok) {
        m_pShared->rolloff = factor;
    }
    return result;
}

AudioResult NullAudioDevice::SetDopplerFactor(float factor) {
    m_pShared->calls.push_back(CallText("SetDopplerFactor", factor));
    const AudioResult result = CheckListenerFactor(factor);
    if (result == AudioResult::Ok) {
        m_pShared->doppler = factor;
    }
    return result;
}

AudioResult NullAudioDevice::CommitDeferredSettings() {
    m_pShared->calls.push_back("CommitDeferredSettings");
    return AudioResult::Ok;
}

AudioResult NullAudioDevice::CreateVoice(const VoiceDesc& desc, const uint8_t* data, uint32_t size,
                                         std::unique_ptr<AudioVoice>& out) {
    // Destroys a voice still held in out first, so its DestroyVoice line comes before this
    // CreateVoice and its place counts as free below.
    out.reset();
    m_pShared->calls.push_back(CallText("CreateVoice", desc.is3D ? "3D" : "2D", desc.format.channels,
                                        desc.format.samplesPerSecond, desc.format.bitsPerSample,
                                        desc.frequencyControl ? 1 : 0, size));
    const AudioResult check = CheckVoiceDesc(desc);
    if (check != AudioResult::Ok) {
        return check;
    }
    // A limit of zero or less refuses all new voices.
    if (static_cast<int>(m_pShared->voices.size()) >= m_pShared->voiceLimit) {
        return AudioResult::OutOfVoices;
    }
    // Drops a trailing partial frame: 10 bytes of 4-byte frames keep 8. The check above has ruled
    // out a frame size of zero.
    const uint32_t whole = size - size % PcmFrameBytes(desc.format);
    std::vector<uint8_t> samples(data, data + whole);
    // The id is taken only here, so refused requests leave no gaps in the numbering.
    out = std::make_unique<NullAudioVoice>(m_pShared, m_pShared->nextId++, desc, std::move(samples));
    return AudioResult::Ok;
}

AudioResult NullAudioDevice::OpenMusic(const std::string& gamePath, std::unique_ptr<MusicStream>& out) {
    m_pShared->calls.push_back(CallText("OpenMusic", gamePath));
    return OpenFakeMusic(gamePath, out);
}

void NullAudioDevice::AdvanceClock(uint32_t ms) {
    // Advance must not create or destroy voices, as that would change the list during this loop.
    for (NullAudioVoice* voice : m_pShared->voices) {
        voice->Advance(ms);
    }
}

// Lowering the limit leaves existing voices alone; it is looked at only when a voice is created.
void NullAudioDevice::SetVoiceLimit(int limit) { m_pShared->voiceLimit = limit; }
const std::vector<std::string>& NullAudioDevice::Calls() const { return m_pShared->calls; }
// Voice numbering carries on after the log is cleared.
void NullAudioDevice::ClearCalls() { m_pShared->calls.clear(); }
float NullAudioDevice::RolloffFactor() const { return m_pShared->rolloff; }
float NullAudioDevice::DopplerFactor() const { return m_pShared->doppler; }
int NullAudioDevice::LiveVoices() const { return static_cast<int>(m_pShared->voices.size()); }

// The frame count reads the member m_Samples, since the parameter has been moved from by then.
// This relies on m_Samples being declared before m_Frames.
NullAudioVoice::NullAudioVoice(std::shared_ptr<NullAudioDevice::Shared> shared, int id,
                               const VoiceDesc& desc, std::vector<uint8_t> samples)
    : m_pShared(std::move(shared)),
      m_Id(id),
      m_Desc(desc),
      m_Samples(std::move(samples)),
      m_Frames(static_cast<uint32_t>(m_Samples.size() / PcmFrameBytes(desc.format))),
      m_Frequency(desc.format.samplesPerSecond) {
    m_pShared->voices.push_back(this);
}

NullAudioVoice::~NullAudioVoice() {
    Record(CallText("DestroyVoice", m_Id));
    auto& voices = m_pShared->voices;
    voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
}

void NullAudioVoice::Record(const std::string& call) const { m_pShared->calls.push_back(call); }

AudioResult NullAudioVoice::Play(bool looping) {
    Record(CallText("Play", m_Id, looping ? 1 : 0));
    m_bLooping = looping;
    // Playing a voice that already plays changes its looping but neither restarts it nor counts as
    // another play.
    if (!m_bPlaying) {
        m_bPlaying = true;
        ++m_PlayCount;
    }
    return AudioResult::Ok;
}

AudioResult NullAudioVoice::Stop() {
    Record(CallText("Stop", m_Id));
    // The position stays, so the next Play resumes there unless Rewind comes between.
    m_bPlaying = false;
    return AudioResult::Ok;
}

AudioResult NullAudioVoice::Rewind() {
    Record(CallText("Rewind", m_Id));
    m_Position = 0.0;
    return AudioResult::Ok;
}

AudioResult NullAudioVoice::GetPlaying(bool& playing) {
    Record(CallText("GetPlaying", m_Id));
    playing = m_bPlaying;
    return AudioResult::Ok;
}

AudioResult NullAudioVoice::SetVolume(int32_t hundredthsOfDb) {
    Record(CallText("SetVolume", m_Id, hundredthsOfDb));
    const AudioResult result = CheckVolume(hundredthsOfDb);
    if (result == AudioResult::Ok) {
        m_Volume = hundredthsOfDb;
    }
    return result;
}

AudioResult NullAudioVoice::SetFrequency(uint32_t hz) {
    Record(CallText("SetFrequency", m_Id, hz));
    const AudioResult result = CheckFrequency(m_Desc, hz);
    if (result == AudioResult::Ok) {
        // Takes effect from the next Advance; frames already played are not rescaled.
        m_Frequency = hz;
    }
    return result;
}

AudioResult NullAudioVoice::SetPosition(float x, float y, float z) {
    Record(CallText("SetPosition", m_Id, x, y, z));
    if (!m_Desc.is3D) {
        return AudioResult::Unsupported;
    }
    m_X = x;
    m_Y = y;
    m_Z = z;
    return AudioResult::Ok;
}

void NullAudioVoice::Advance(uint32_t ms) {
    if (!m_bPlaying) {
        return;
    }
    // At 22050 Hz, 500 ms adds 11025 frames. The position is a double so that fractions of a frame
    // add up over short steps.
    m_Position += m_Frequency * (ms / 1000.0);
    if (m_Position < m_Frames) {
        return;
    }
    // An empty looping voice takes the other branch and stops, because fmod by zero would make the
    // position NaN.
    if (m_bLooping && m_Frames > 0) {
        // Keeps the overshoot, even across several loops: position 2300 in 1000 frames becomes
        // 300.
        m_Position = std::fmod(m_Position, static_cast<double>(m_Frames));
    } else {
        // A voice that ran out starts from the beginning when played again.
        m_bPlaying = false;
        m_Position = 0.0;
    }
}

}  // namespace plat
