#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct QuorvexMusicModuleApi;

// One music file decoded into interleaved signed 16-bit stereo at the
// file's own sample rate, a block at a time. The decoding is done by the
// music decoder module (MusicModule/), opened on the first song.
namespace plat {

class MusicDecoder {
public:
    static constexpr int kChannels = 2;

    MusicDecoder() = default;
    ~MusicDecoder();
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // False when the file holds no audio stream that decodes: its first
    // samples are decoded here.
    bool Open(const std::string& hostPath);
    // Up to maxFrames frames into out; 0 once the song is over, whether it
    // played out or the decoding failed.
    size_t Read(int16_t* out, size_t maxFrames);
    // Back to the first sample.
    bool Rewind();
    int SampleRate() const { return m_SampleRate; }

private:
    const QuorvexMusicModuleApi* m_pApi = nullptr;
    void* m_pDecoder = nullptr;
    int m_SampleRate = 0;
};

// The music decoder module, opened on the first call; null (and a log line
// saying why, once) when it cannot be loaded: music then stays silent.
const QuorvexMusicModuleApi* MusicModule();
// The same for a module of the given file name; each call tries afresh.
const QuorvexMusicModuleApi* LoadMusicModule(const std::string& fileName);

}  // namespace plat
