#include "Platform/MusicOpenAL.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/AudioChecks.h"
#include "Platform/Files.h"
#include "Platform/MusicDecoder.h"

namespace plat {
namespace {

// Four blocks of about 0.19 s at 44.1 kHz: enough queued that a feeder
// woken every 10 ms never lets the source run dry in normal running.
constexpr int kBlocks = 4;
constexpr size_t kFramesPerBlock = 8192;
constexpr auto kFeedInterval = std::chrono::milliseconds(10);

class AlMusicStream : public MusicStream {
public:
    AlMusicStream(std::shared_ptr<void> keepAlive, std::unique_ptr<MusicDecoder> decoder)
        : m_pKeepAlive(std::move(keepAlive)), m_pDecoder(std::move(decoder)), m_Block(kFramesPerBlock * MusicDecoder::kChannels) {}

    ~AlMusicStream() override {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bQuit = true;
        }
        m_Wake.notify_all();
        if (m_Feeder.joinable()) m_Feeder.join();
        if (m_Source != 0) {
            alSourceStop(m_Source);
            alSourcei(m_Source, AL_BUFFER, 0);
            alDeleteSources(1, &m_Source);
        }
        if (!m_Buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(m_Buffers.size()), m_Buffers.data());
    }

    bool Create(bool directChannels) {
        alGetError();
        alGenSources(1, &m_Source);
        if (alGetError() != AL_NO_ERROR) {
            m_Source = 0;
            return false;
        }
        m_Buffers.resize(kBlocks);
        alGenBuffers(kBlocks, m_Buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            m_Buffers.clear();
            return false;
        }
        m_Free = m_Buffers;
        // Straight to the speakers at the song's own level.
        alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(m_Source, AL_ROLLOFF_FACTOR, 0.0f);
        if (directChannels) alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        if (alGetError() != AL_NO_ERROR) return false;
        m_Feeder = std::thread([this] { FeedLoop(); });
        return true;
    }

    AudioResult Run() override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bRunning = true;
        // Starts at once rather than at the feeder's next turn.
        return Feed();
    }

    AudioResult Pause() override { return Hold(); }
    AudioResult Stop() override { return Hold(); }

    AudioResult SeekToStart() override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        alGetError();
        alSourceStop(m_Source);
        // A stopped source lets go of all its queued blocks at once.
        alSourcei(m_Source, AL_BUFFER, 0);
        m_Free = m_Buffers;
        m_bDecodedAll = !m_pDecoder->Rewind();
        m_bEnded = false;
        if (alGetError() != AL_NO_ERROR) return AudioResult::DeviceError;
        return m_bRunning ? Feed() : AudioResult::Ok;
    }

    AudioResult SetVolume(int32_t hundredthsOfDb) override {
        const AudioResult check = CheckVolume(hundredthsOfDb);
        if (check != AudioResult::Ok) return check;
        std::lock_guard<std::mutex> lock(m_Mutex);
        alGetError();
        alSourcef(m_Source, AL_GAIN, GainOfVolume(hundredthsOfDb));
        return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::DeviceError;
    }

    bool EndOfSongPending() override { return m_bEnded.load(); }
    bool TakeEndOfSong() override { return m_bEnded.exchange(false); }

private:
    AudioResult Hold() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bRunning = false;
        alGetError();
        alSourcePause(m_Source);
        return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::DeviceError;
    }

    void FeedLoop() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!m_bQuit) {
            if (m_bRunning) Feed();
            m_Wake.wait_for(lock, kFeedInterval);
        }
    }

    // With the lock held: takes back the blocks played, refills and queues
    // them, and keeps the source playing. Once the decoder is done and the
    // last block has played, the song is over.
    AudioResult Feed() {
        alGetError();
        ALint processed = 0;
        alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_Source, 1, &buffer);
            m_Free.push_back(buffer);
        }
        while (!m_Free.empty() && !m_bDecodedAll) {
            const size_t frames = m_pDecoder->Read(m_Block.data(), kFramesPerBlock);
            if (frames == 0) {
                m_bDecodedAll = true;
                break;
            }
            const ALuint buffer = m_Free.back();
            m_Free.pop_back();
            alBufferData(buffer, AL_FORMAT_STEREO16, m_Block.data(),
                         static_cast<ALsizei>(frames * MusicDecoder::kChannels * sizeof(int16_t)),
                         m_pDecoder->SampleRate());
            alSourceQueueBuffers(m_Source, 1, &buffer);
        }
        ALint queued = 0;
        alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0 && m_bDecodedAll) {
            m_bRunning = false;
            m_bEnded = true;
        } else {
            ALint state = AL_INITIAL;
            alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
            // A source that ran dry while blocks were still coming (a late
            // feeder) starts again: that is no end of the song.
            if (state != AL_PLAYING) alSourcePlay(m_Source);
        }
        return alGetError() == AL_NO_ERROR ? AudioResult::Ok : AudioResult::DeviceError;
    }

    // Declared first, so the device and context outlive the source.
    std::shared_ptr<void> m_pKeepAlive;
    std::unique_ptr<MusicDecoder> m_pDecoder;
    std::vector<int16_t> m_Block;
    ALuint m_Source = 0;
    std::vector<ALuint> m_Buffers;
    std::vector<ALuint> m_Free;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bQuit = false;
    bool m_bRunning = false;
    bool m_bDecodedAll = false;
    std::atomic<bool> m_bEnded{false};
    std::thread m_Feeder;
};

}  // namespace

AudioResult OpenStreamedMusic(std::shared_ptr<void> keepAlive, bool directChannels, const std::string& gamePath,
                              std::unique_ptr<MusicStream>& out) {
    out.reset();
    const std::optional<std::string> hostPath = ResolvePath(gamePath);
    // Without the decoder module no song plays, whatever the file holds.
    if (MusicModule() == nullptr) return AudioResult::DeviceError;
    auto decoder = std::make_unique<MusicDecoder>();
    if (!hostPath || !decoder->Open(*hostPath)) return AudioResult::BadFormat;
    auto stream = std::make_unique<AlMusicStream>(std::move(keepAlive), std::move(decoder));
    if (!stream->Create(directChannels)) return AudioResult::DeviceError;
    out = std::move(stream);
    return AudioResult::Ok;
}

}  // namespace plat
