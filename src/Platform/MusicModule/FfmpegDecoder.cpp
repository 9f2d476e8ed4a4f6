// The music decoder module: one music file decoded with FFmpeg into
// interleaved signed 16-bit stereo at the file's own sample rate, a block
// at a time. Built as a module of its own and opened on the first song.
#include "Platform/MusicModule/MusicModuleApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 2;

class FfmpegDecoder {
public:
    FfmpegDecoder() = default;
    ~FfmpegDecoder();
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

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

// A damaged file is the game's business to report, not FFmpeg's on the
// terminal.
void QuietFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

FfmpegDecoder::~FfmpegDecoder() {
    swr_free(&m_pResampler);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
    avformat_close_input(&m_pFormat);
}

bool FfmpegDecoder::Open(const std::string& hostPath) {
    QuietFFmpeg();
    if (avformat_open_input(&m_pFormat, hostPath.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    m_Stream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_Stream < 0 || codec == nullptr) return false;
    m_pCodec = avcodec_alloc_context3(codec);
    if (m_pCodec == nullptr ||
        avcodec_parameters_to_context(m_pCodec, m_pFormat->streams[m_Stream]->codecpar) < 0 ||
        avcodec_open2(m_pCodec, codec, nullptr) < 0) {
        return false;
    }
    m_SampleRate = m_pCodec->sample_rate;
    if (m_SampleRate <= 0 || m_pCodec->ch_layout.nb_channels <= 0) return false;
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    if (m_pPacket == nullptr || m_pFrame == nullptr || !ResetResampler()) return false;
    return DecodeMore();
}

bool FfmpegDecoder::ResetResampler() {
    swr_free(&m_pResampler);
    AVChannelLayout in{};
    if (m_pCodec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&in, m_pCodec->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &m_pCodec->ch_layout) < 0) {
        return false;
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, kChannels);
    const int made = swr_alloc_set_opts2(&m_pResampler, &out, AV_SAMPLE_FMT_S16, m_SampleRate, &in,
                                         m_pCodec->sample_fmt, m_SampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    return made >= 0 && swr_init(m_pResampler) >= 0;
}

bool FfmpegDecoder::DecodeMore() {
    while (!m_bOver) {
        const int received = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (received == 0) {
            const int room = swr_get_out_samples(m_pResampler, m_pFrame->nb_samples);
            if (room < 0) break;
            m_Pending.resize(static_cast<size_t>(room) * kChannels);
            uint8_t* out = reinterpret_cast<uint8_t*>(m_Pending.data());
            const int frames = swr_convert(m_pResampler, &out, room,
                                           const_cast<const uint8_t**>(m_pFrame->extended_data),
                                           m_pFrame->nb_samples);
            av_frame_unref(m_pFrame);
            if (frames < 0) break;
            m_Pending.resize(static_cast<size_t>(frames) * kChannels);
            m_PendingAt = 0;
            if (frames > 0) return true;
            continue;
        }
        if (received != AVERROR(EAGAIN) || m_bFlushing) break;
        const int read = av_read_frame(m_pFormat, m_pPacket);
        if (read == AVERROR_EOF) {
            // Hands the decoder its last buffered frames.
            m_bFlushing = true;
            if (avcodec_send_packet(m_pCodec, nullptr) < 0) break;
            continue;
        }
        if (read < 0) break;
        const bool ours = m_pPacket->stream_index == m_Stream;
        const int sent = ours ? avcodec_send_packet(m_pCodec, m_pPacket) : 0;
        av_packet_unref(m_pPacket);
        if (sent < 0) break;
    }
    // The end of the file and a decoding error both end the song.
    m_bOver = true;
    m_Pending.clear();
    m_PendingAt = 0;
    return false;
}

size_t FfmpegDecoder::Read(int16_t* out, size_t maxFrames) {
    size_t done = 0;
    while (done < maxFrames) {
        if (m_PendingAt >= m_Pending.size() && !DecodeMore()) break;
        const size_t frames = std::min(maxFrames - done, (m_Pending.size() - m_PendingAt) / kChannels);
        std::memcpy(out + done * kChannels, m_Pending.data() + m_PendingAt, frames * kChannels * sizeof(int16_t));
        m_PendingAt += frames * kChannels;
        done += frames;
    }
    return done;
}

bool FfmpegDecoder::Rewind() {
    if (m_pFormat == nullptr || m_pCodec == nullptr) return false;
    if (av_seek_frame(m_pFormat, m_Stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_pFormat, -1, INT64_MIN, 0, 0, 0) < 0) {
        return false;
    }
    avcodec_flush_buffers(m_pCodec);
    m_bFlushing = false;
    m_bOver = false;
    m_Pending.clear();
    m_PendingAt = 0;
    return ResetResampler();
}

void* OpenDecoder(const char* hostPath, int* sampleRate) {
    auto decoder = std::make_unique<FfmpegDecoder>();
    if (!decoder->Open(hostPath)) return nullptr;
    *sampleRate = decoder->SampleRate();
    return decoder.release();
}

size_t ReadDecoder(void* decoder, int16_t* out, size_t maxFrames) {
    return static_cast<FfmpegDecoder*>(decoder)->Read(out, maxFrames);
}

int RewindDecoder(void* decoder) { return static_cast<FfmpegDecoder*>(decoder)->Rewind() ? 1 : 0; }

void CloseDecoder(void* decoder) { delete static_cast<FfmpegDecoder*>(decoder); }

}  // namespace

extern "C" __attribute__((visibility("default"))) const QuorvexMusicModuleApi* QuorvexMusicModule(void) {
    static const QuorvexMusicModuleApi api{OpenDecoder, ReadDecoder, RewindDecoder, CloseDecoder};
    return &api;
}
