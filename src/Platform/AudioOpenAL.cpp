#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/AudioChecks.h"
#include "Platform/MusicOpenAL.h"

namespace plat {
namespace {

// The device and context stay alive while any voice still holds them, so
// voices and the device object may go away in either order.
struct AlContext {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int voiceLimit = 0;
    int liveVoices = 0;
    float rolloff = 1.0f;
    std::vector<ALuint> sources3D;

    ~AlContext() {
        if (context != nullptr) {
            if (alcGetCurrentContext() == context) {
                alcMakeContextCurrent(nullptr);
            }
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }
};

AudioResult LastAlResult() {
    return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::DeviceError;
}

ALenum AlFormat(uint16_t channels, uint16_t bitsPerSample) {
    if (channels == 1) {
        return bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    return bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// A 2D voice goes straight to the two speakers at its own level, a mono one
// at that level in both. OpenAL would pan a mono source through its 3D
// mixer, at a lower level, so mono 2D samples are doubled into stereo and
// played on direct channels.
std::vector<uint8_t> DoubledToStereo(const uint8_t* data, uint32_t size, uint32_t frameBytes) {
    std::vector<uint8_t> stereo;
    stereo.reserve(size * 2);
    for (uint32_t at = 0; at + frameBytes <= size; at += frameBytes) {
        stereo.insert(stereo.end(), data + at, data + at + frameBytes);
        stereo.insert(stereo.end(), data + at, data + at + frameBytes);
    }
    return stereo;
}

// The distances of the game's 3D sounds: full level within one unit, then
// falling off with the inverse of the distance scaled by the rolloff.
constexpr float kReferenceDistance = 1.0f;
constexpr float kMaxDistance = 1.0e9f;

class AlVoice : public AudioVoice {
public:
    AlVoice(std::shared_ptr<AlContext> context, const VoiceDesc& desc, ALuint buffer, ALuint source)
        : m_pContext(std::move(context)), m_Desc(desc), m_Buffer(buffer), m_Source(source) {
        ++m_pContext->liveVoices;
        if (m_Desc.is3D) {
            m_pContext->sources3D.push_back(m_Source);
        }
    }

    ~AlVoice() override {
        alSourceStop(m_Source);
        alDeleteSources(1, &m_Source);
        alDeleteBuffers(1, &m_Buffer);
        auto& sources = m_pContext->sources3D;
        sources.erase(std::remove(sources.begin(), sources.end(), m_Source), sources.end());
        --m_pContext->liveVoices;
    }

    AudioResult Play(bool looping) override {
        alGetError();
        alSourcei(m_Source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        if (State() != AL_PLAYING) {
            alSourcePlay(m_Source);
        }
        return LastAlResult();
    }

    // A paused source keeps its offset, which is what a stopped voice does.
    AudioResult Stop() override {
        alGetError();
        if (State() == AL_PLAYING) {
            alSourcePause(m_Source);
        }
        return LastAlResult();
    }

    AudioResult Rewind() override {
        alGetError();
        if (State() == AL_PAUSED) {
            // Rewinding a paused source would leave it waiting at the start
            // but still "paused"; from "initial" the next play starts at 0.
            alSourceRewind(m_Source);
        } else {
            alSourcei(m_Source, AL_SAMPLE_OFFSET, 0);
        }
        return LastAlResult();
    }

    AudioResult GetPlaying(bool& playing) override {
        alGetError();
        playing = State() == AL_PLAYING;
        return LastAlResult();
    }

    AudioResult SetVolume(int32_t hundredthsOfDb) override {
        const AudioResult check = CheckVolume(hundredthsOfDb);
        if (check != AudioResult::Ok) {
            return check;
        }
        alGetError();
        alSourcef(m_Source, AL_GAIN, GainOfVolume(hundredthsOfDb));
        return LastAlResult();
    }

    AudioResult SetFrequency(uint32_t hz) override {
        const AudioResult check = CheckFrequency(m_Desc, hz);
        if (check != AudioResult::Ok) {
            return check;
        }
        alGetError();
        alSourcef(m_Source, AL_PITCH, static_cast<float>(hz) / m_Desc.format.samplesPerSecond);
        return LastAlResult();
    }

    // The game's view space is left-handed (z into the screen); OpenAL's is
    // right-handed with the listener looking down -z.
    AudioResult SetPosition(float x, float y, float z) override {
        if (!m_Desc.is3D) {
            return AudioResult::Unsupported;
        }
        alGetError();
        alSource3f(m_Source, AL_POSITION, x, y, -z);
        return LastAlResult();
    }

private:
    ALint State() const {
        ALint state = AL_INITIAL;
        alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
        return state;
    }

    std::shared_ptr<AlContext> m_pContext;
    VoiceDesc m_Desc;
    ALuint m_Buffer;
    ALuint m_Source;
};

class AlDevice : public AudioDevice {
public:
    explicit AlDevice(std::shared_ptr<AlContext> context)
        : m_pContext(std::move(context)),
          m_bDirectChannels(alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE) {}

    AudioResult SetRolloffFactor(float factor) override {
        const AudioResult check = CheckListenerFactor(factor);
        if (check != AudioResult::Ok) {
            return check;
        }
        alGetError();
        m_pContext->rolloff = factor;
        for (ALuint source : m_pContext->sources3D) {
            alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        }
        return LastAlResult();
    }

    AudioResult SetDopplerFactor(float factor) override {
        const AudioResult check = CheckListenerFactor(factor);
        if (check != AudioResult::Ok) {
            return check;
        }
        alGetError();
        alDopplerFactor(factor);
        return LastAlResult();
    }

    // Settings apply at once here; there is nothing to commit.
    AudioResult CommitDeferredSettings() override { return AudioResult::Ok; }

    AudioResult CreateVoice(const VoiceDesc& desc, const uint8_t* data, uint32_t size,
                            std::unique_ptr<AudioVoice>& out) override {
        out.reset();
        const AudioResult check = CheckVoiceDesc(desc);
        if (check != AudioResult::Ok) {
            return check;
        }
        if (m_pContext->liveVoices >= m_pContext->voiceLimit) {
            return AudioResult::OutOfVoices;
        }
        const uint32_t whole = size - size % PcmFrameBytes(desc.format);
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            return AudioResult::DeviceError;
        }
        const bool direct = !desc.is3D && m_bDirectChannels;
        std::vector<uint8_t> doubled;
        uint16_t channels = desc.format.channels;
        if (direct && channels == 1) {
            doubled = DoubledToStereo(data, whole, PcmFrameBytes(desc.format));
            data = doubled.data();
            channels = 2;
        }
        alBufferData(buffer, AlFormat(channels, desc.format.bitsPerSample), data,
                     static_cast<ALsizei>(doubled.empty() ? whole : doubled.size()),
                     static_cast<ALsizei>(desc.format.samplesPerSecond));
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return AudioResult::BadFormat;
        }
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return AudioResult::OutOfVoices;
        }
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, desc.is3D ? m_pContext->rolloff : 0.0f);
        if (direct) {
            alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        }
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source);
            alDeleteBuffers(1, &buffer);
            return AudioResult::DeviceError;
        }
        out = std::make_unique<AlVoice>(m_pContext, desc, buffer, source);
        return AudioResult::Ok;
    }

    AudioResult OpenMusic(const std::string& gamePath, std::unique_ptr<MusicStream>& out) override {
        return OpenStreamedMusic(m_pContext, m_bDirectChannels, gamePath, out);
    }

private:
    std::shared_ptr<AlContext> m_pContext;
    bool m_bDirectChannels;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateOpenALAudioDevice() {
    auto context = std::make_shared<AlContext>();
    context->device = alcOpenDevice(nullptr);
    if (context->device == nullptr) {
        return nullptr;
    }
    // Every voice is a source of its own, all made at load time: ask for
    // room for all of them up front.
    const ALCint attributes[] = {ALC_MONO_SOURCES, kMaxAudioVoices, ALC_STEREO_SOURCES,
                                 kMaxAudioVoices, 0};
    context->context = alcCreateContext(context->device, attributes);
    if (context->context == nullptr || alcMakeContextCurrent(context->context) == ALC_FALSE) {
        return nullptr;
    }
    ALCint mono = 0;
    ALCint stereo = 0;
    alcGetIntegerv(context->device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(context->device, ALC_STEREO_SOURCES, 1, &stereo);
    context->voiceLimit = std::min(kMaxAudioVoices, std::max(0, mono) + std::max(0, stereo));
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::make_unique<AlDevice>(std::move(context));
}

}  // namespace plat
