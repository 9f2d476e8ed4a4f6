#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

// One music file decoded with FFmpeg into interleaved signed 16-bit stereo
// at the file's own sample rate, a block at a time.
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
    // Decodes the next frame into the pending samples; false at the end or
    // on an error.
    bool DecodeMore();
    bool ResetResampler();

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    SwrContext* m_pResampler = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVFrame* m_pFrame = nullptr;
    int m_Stream = -1;
    int m_SampleRate = 0;
    bool m_bFlushing = false;
    bool m_bOver = false;
    std::vector<int16_t> m_Pending;
    size_t m_PendingAt = 0;
};

}  // namespace plat
