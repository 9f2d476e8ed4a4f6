#include "MusicGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <numbers>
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

// Both channels are alike, so 96 kbit/s keeps the tunes clean and small.
constexpr int kBitRate = 96000;
constexpr int kStepsPerBar = 8;
constexpr int kBarsPerSection = 8;
constexpr int kSectionSteps = kStepsPerBar * kBarsPerSection;
// A step of a melody that plays no note.
constexpr int kRest = 100;
// After the last bar, time for its notes to die away.
constexpr double kTailSeconds = 2.0;

constexpr int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kMajorScale[7] = {0, 2, 4, 5, 7, 9, 11};
// The chords' roots in scale degrees, one a bar, in a round of four.
constexpr int kMinorChords[4] = {0, 5, 2, 6};  // i VI III VII
constexpr int kMajorChords[4] = {0, 4, 5, 3};  // I V vi IV

double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

int Semitones(int degree, const int* scale) {
    const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    return 12 * octave + scale[degree - 7 * octave];
}

size_t SampleAt(double seconds) { return static_cast<size_t>(seconds * TUNE_RATE); }

// A plucked, slightly hollow voice: fundamental, octave and twelfth under an
// attack-decay envelope. The phase turns by a fixed rotation and the
// envelope falls by a fixed factor each sample, so minutes of notes cost no
// sine or exponential per sample.
void AddNote(std::vector<float>& out, double startSeconds, double seconds, double hz, double level) {
    const size_t start = SampleAt(startSeconds);
    const size_t length = SampleAt(seconds);
    const size_t attack = SampleAt(0.01);
    const double turn = 2.0 * std::numbers::pi * hz / TUNE_RATE;
    const double turnCos = std::cos(turn), turnSin = std::sin(turn);
    const double decay = std::exp(-3.0 / static_cast<double>(length));
    double c = 1.0, s = 0.0, envelope = level;
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double ramp = i < attack ? static_cast<double>(i) / static_cast<double>(attack) : 1.0;
        // sin 2x = 2 sin x cos x, sin 3x = 3 sin x - 4 sin^3 x
        const double voice = s + 0.3 * 2.0 * s * c + 0.12 * (3.0 * s - 4.0 * s * s * s);
        out[start + i] += static_cast<float>(ramp * envelope * voice);
        envelope *= decay;
        const double next = c * turnCos - s * turnSin;
        s = s * turnCos + c * turnSin;
        c = next;
    }
}

// The drums are made once and mixed in wherever they strike.
void AddSample(std::vector<float>& out, double startSeconds, const std::vector<float>& sample) {
    const size_t start = SampleAt(startSeconds);
    for (size_t i = 0; i < sample.size() && start + i < out.size(); ++i) out[start + i] += sample[i];
}

// A sine that falls from 110 to 45 Hz as it dies away.
std::vector<float> Kick() {
    std::vector<float> kick(SampleAt(0.15));
    double phase = 0.0;
    for (size_t i = 0; i < kick.size(); ++i) {
        const double t = static_cast<double>(i) / TUNE_RATE;
        phase += 2.0 * std::numbers::pi * (45.0 + 65.0 * std::exp(-t / 0.03)) / TUNE_RATE;
        kick[i] = static_cast<float>(0.3 * std::exp(-t / 0.05) * std::sin(phase));
    }
    return kick;
}

// Deterministic dice, so the same tune gives the same bytes.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_State(seed) {}
    int Roll(int sides) {
        m_State = m_State * 1664525u + 1013904223u;
        return static_cast<int>((m_State >> 16) % static_cast<uint32_t>(sides));
    }

private:
    uint32_t m_State;
};

// A short burst of noise.
std::vector<float> Hat() {
    std::vector<float> hat(SampleAt(0.04));
    Dice dice(7);
    for (size_t i = 0; i < hat.size(); ++i) {
        const double t = static_cast<double>(i) / TUNE_RATE;
        hat[i] = static_cast<float>(0.06 * std::exp(-t / 0.008) * (dice.Roll(2001) / 1000.0 - 1.0));
    }
    return hat;
}

// A melody of one section in scale degrees: each bar opens on a note of its
// chord near the note before, then steps, leaps a little or rests; the last
// bar comes home to the root.
std::array<int, kSectionSteps> Melody(const int* chords, uint32_t seed) {
    Dice dice(seed);
    std::array<int, kSectionSteps> notes{};
    int last = 0;
    for (int i = 0; i < kSectionSteps; ++i) {
        const int bar = i / kStepsPerBar, step = i % kStepsPerBar;
        int note = kRest;
        if (bar == kBarsPerSection - 1) {
            if (step == 0 || step == 2) note = 0;
        } else if (step == 0) {
            note = chords[bar % 4] + 2 * dice.Roll(3);
            while (note - last > 3) note -= 7;
            while (last - note > 3) note += 7;
        } else {
            static const int kMoves[8] = {kRest, kRest, 1, 1, -1, -1, 2, -2};
            const int move = kMoves[dice.Roll(8)];
            if (move != kRest) note = std::clamp(last + move, -3, 9);
        }
        notes[i] = note;
        if (note != kRest) last = note;
    }
    return notes;
}

// The held opening note: a pure tone with a short attack, then steady.
void AddOpening(std::vector<float>& out, const GeneratedTune& tune) {
    const size_t length = SampleAt(tune.fOpeningSeconds);
    for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / TUNE_RATE;
        const double fade = std::min({1.0, t / 0.02, (tune.fOpeningSeconds - t) / 0.02});
        out[i] = static_cast<float>(tune.fOpeningLevel * fade * std::sin(2.0 * std::numbers::pi * tune.fOpeningHz * t));
    }
}

}  // namespace

std::vector<float> SynthesizeTune(const GeneratedTune& tune) {
    const int sections = static_cast<int>(std::strlen(tune.pszForm));
    const double start = tune.fOpeningSeconds + 0.1;
    const double end = start + sections * kSectionSteps * tune.fStepSeconds;
    std::vector<float> out(SampleAt(end + kTailSeconds), 0.0f);
    AddOpening(out, tune);
    const int* scale = tune.bMinor ? kMinorScale : kMajorScale;
    const int* chords = tune.bMinor ? kMinorChords : kMajorChords;
    const uint32_t seed = 7919u * static_cast<uint32_t>(tune.s32Key + 64);
    const std::array<int, kSectionSteps> melodies[2] = {Melody(chords, seed), Melody(chords, seed + 1)};
    const std::vector<float> kick = Kick(), hat = Hat();
    const auto hz = [&](int degree, int octaves) { return NoteHz(tune.s32Key + Semitones(degree, scale) + 12 * octaves); };
    for (int k = 0; k < sections; ++k) {
        const char section = tune.pszForm[k];
        const bool drums = section == 'A' || section == 'B';
        for (int i = 0; i < kSectionSteps; ++i) {
            const int step = i % kStepsPerBar;
            const double t = start + (k * kSectionSteps + i) * tune.fStepSeconds;
            // The bass plays the chord's root, then its fifth.
            if (step % 4 == 0) {
                AddNote(out, t, 4.0 * tune.fStepSeconds, hz(chords[i / kStepsPerBar % 4] + step, -2), 0.25);
            }
            if (drums && step % 4 == 0) AddSample(out, t, kick);
            if ((drums || section == 'I') && step % 2 == 1) AddSample(out, t, hat);
            if (section == 'I' || (section == 'C' && step % 2 == 1)) continue;
            const int note = melodies[section == 'B' ? 1 : 0][i];
            if (note != kRest) AddNote(out, t, 1.6 * tune.fStepSeconds, hz(note, section == 'C' ? -1 : 0), 0.22);
        }
    }
    if (tune.pszForm[sections - 1] == 'O') {
        const size_t from = SampleAt(end - kSectionSteps * tune.fStepSeconds);
        for (size_t i = from; i < out.size(); ++i) {
            out[i] *= static_cast<float>(out.size() - i) / static_cast<float>(out.size() - from);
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

double Mp3Seconds(const std::vector<uint8_t>& bytes) {
    // MPEG-1 Layer III: 1152 samples a frame.
    static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    size_t at = 0, frames = 0;
    int rate = 0;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF && (bytes[at + 1] & 0xFE) == 0xFA) {
        const int kbps = kKbps[bytes[at + 2] >> 4];
        rate = kRates[(bytes[at + 2] >> 2) & 3];
        if (kbps == 0 || rate == 0) break;
        at += static_cast<size_t>(144 * 1000 * kbps / rate + ((bytes[at + 2] >> 1) & 1));
        ++frames;
    }
    return rate == 0 ? 0.0 : static_cast<double>(frames) * 1152.0 / rate;
}

bool GenerateMusic(const fs::path& musicDir) {
    for (const GeneratedTune& tune : GENERATED_TUNES) {
        std::vector<uint8_t> bytes = EncodeMp3(SynthesizeTune(tune));
        if (bytes.empty()) {
            std::cerr << "ContentBuilder: the MP3 encoder (libmp3lame in libavcodec) is missing or failed\n";
            return false;
        }
        const double seconds = Mp3Seconds(bytes);
        if (seconds < TUNE_MIN_SECONDS) {
            std::cerr << "ContentBuilder: " << tune.pszFileName << " plays " << seconds << " s, shorter than the "
                      << TUNE_MIN_SECONDS << " s every tune must last\n";
            return false;
        }
        const std::vector<uint8_t> tag = Id3v1Tag(tune.pszTitle, TUNE_ARTIST, TUNE_ALBUM);
        bytes.insert(bytes.end(), tag.begin(), tag.end());
        if (!WriteIfChanged(musicDir / tune.pszFileName, bytes)) return false;
        std::cout << "ContentBuilder: Music/" << tune.pszFileName << ", " << static_cast<int>(seconds) << " s\n";
    }
    return true;
}
