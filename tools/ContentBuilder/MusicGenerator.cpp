#include "MusicGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBitRate = 128000;

double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A plucked, slightly hollow voice: fundamental, octave and twelfth under an
// attack-decay envelope.
void AddNote(std::vector<float>& out, double startSeconds, double seconds, double hz, double level) {
    const size_t start = static_cast<size_t>(startSeconds * TUNE_RATE);
    const size_t length = static_cast<size_t>(seconds * TUNE_RATE);
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / TUNE_RATE;
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / seconds);
        const double phase = 2.0 * kPi * hz * t;
        const double voice = std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase);
        out[start + i] += static_cast<float>(level * envelope * voice);
    }
}

// The held opening note: a pure tone with a short attack, then steady.
void AddOpening(std::vector<float>& out, const GeneratedTune& tune) {
    const size_t length = static_cast<size_t>(tune.fOpeningSeconds * TUNE_RATE);
    for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / TUNE_RATE;
        const double fade = std::min({1.0, t / 0.02, (tune.fOpeningSeconds - t) / 0.02});
        out[i] = static_cast<float>(tune.fOpeningLevel * fade * std::sin(2.0 * kPi * tune.fOpeningHz * t));
    }
}

}  // namespace

std::vector<float> SynthesizeTune(const GeneratedTune& tune) {
    std::vector<float> out(static_cast<size_t>(TUNE_SECONDS * TUNE_RATE), 0.0f);
    AddOpening(out, tune);
    // Each tune walks its own scale over a bass that changes every bar.
    const bool first = &tune == &GENERATED_TUNES[0];
    const int root = first ? 0 : -5;
    static const int kMelodyA[] = {0, 3, 7, 10, 7, 3, 5, 8, 12, 8, 5, 3, 2, 5, 7, 3};
    static const int kMelodyB[] = {0, 4, 7, 4, 9, 7, 4, 2, 0, 2, 4, 7, 5, 4, 2, -1};
    const int* melody = first ? kMelodyA : kMelodyB;
    const double beat = first ? 0.3 : 0.375;
    const double start = tune.fOpeningSeconds + 0.1;
    int step = 0;
    for (double t = start; t + beat <= TUNE_SECONDS - 0.5; t += beat, ++step) {
        AddNote(out, t, beat * 1.6, NoteHz(root + melody[step % 16]), 0.22);
        if (step % 4 == 0) {
            const int bass = root - 24 + (step / 4 % 4 == 3 ? 5 : (step / 4 % 2) * 7);
            AddNote(out, t, beat * 4.0, NoteHz(bass), 0.25);
        }
    }
    for (float& s : out) s = std::clamp(s, -0.95f, 0.95f);
    return out;
}

std::vector<uint8_t> Id3v1Tag(const char* pszTitle, const char* pszArtist, const char* pszAlbum) {
    std::vector<uint8_t> tag(128, 0);
    std::memcpy(tag.data(), "TAG", 3);
    const char* fields[] = {pszTitle, pszArtist, pszAlbum};
    for (int f = 0; f < 3; ++f) {
        std::memcpy(tag.data() + 3 + 30 * f, fields[f], std::min<size_t>(30, std::strlen(fields[f])));
    }
    std::memcpy(tag.data() + 93, "2026", 4);
    tag[127] = 52;  // electronic
    return tag;
}

namespace {

// The samples as MP3 frames, both channels alike; empty when the encoder
// is missing or fails.
std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples) {
    std::vector<uint8_t> bytes;
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (codec == nullptr) return bytes;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = context != nullptr && frame != nullptr && packet != nullptr;
    if (ok) {
        context->bit_rate = kBitRate;
        context->sample_rate = TUNE_RATE;
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&context->ch_layout, 2);
        ok = avcodec_open2(context, codec, nullptr) >= 0;
    }
    if (ok) {
        frame->nb_samples = context->frame_size;
        frame->format = context->sample_fmt;
        frame->sample_rate = context->sample_rate;
        ok = av_channel_layout_copy(&frame->ch_layout, &context->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
    }
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            bytes.insert(bytes.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (size_t at = 0; ok && at < samples.size(); at += static_cast<size_t>(frame->nb_samples)) {
        ok = av_frame_make_writable(frame) >= 0;
        for (int c = 0; ok && c < 2; ++c) {
            float* plane = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                plane[i] = at + i < samples.size() ? samples[at + i] : 0.0f;
            }
        }
        frame->pts = static_cast<int64_t>(at);
        ok = ok && avcodec_send_frame(context, frame) >= 0;
        drain();
    }
    if (ok) {
        ok = avcodec_send_frame(context, nullptr) >= 0;
        drain();
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (!ok) bytes.clear();
    return bytes;
}

bool WriteIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

bool GenerateMusic(const fs::path& musicDir) {
    for (const GeneratedTune& tune : GENERATED_TUNES) {
        std::vector<uint8_t> bytes = EncodeMp3(SynthesizeTune(tune));
        if (bytes.empty()) {
            std::cerr << "ContentBuilder: the MP3 encoder (libmp3lame in libavcodec) is missing or failed\n";
            return false;
        }
        const std::vector<uint8_t> tag = Id3v1Tag(tune.pszTitle, TUNE_ARTIST, TUNE_ALBUM);
        bytes.insert(bytes.end(), tag.begin(), tag.end());
        if (!WriteIfChanged(musicDir / tune.pszFileName, bytes)) return false;
    }
    return true;
}
