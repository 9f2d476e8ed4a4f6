/*
 * Synthesizes three sound effects as lists of samples and saves them as WAV files. A function per
 * sound fills a buffer sized by SoundFrames, and WriteWave clips and encodes it. The noise starts
 * from a fixed seed, so a rebuild draws the same samples.
 */
#include "ShipSoundGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "SoundGenerator.h"

namespace {

// A whoosh of band-limited noise rising in pitch, over a low rumble.
std::vector<double> MissileLaunch() {
    const size_t n = SoundFrames(0.8);
    std::vector<double> out(n);
    uint32_t seed = 0x9E3779B9u;
    double low = 0.0;
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // The seed wraps at 32 bits. Its top 24 bits over 2^23 give 0 to just under 2, so the
        // noise runs from -1 to just under 1.
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1u << 23) - 1.0;
        const double t = static_cast<double>(i) / static_cast<double>(n);
        // The filter's step grows from 0.05 to 0.35, letting higher noise through as t rises; that
        // is the rise in pitch.
        low += (0.05 + 0.3 * t) * (noise - low);
        phase += 2.0 * std::numbers::pi * (60.0 + 40.0 * t) / SOUND_SAMPLE_RATE;
        const double envelope = std::min(1.0, t * 40.0) * (1.0 - t);
        out[i] = envelope * (0.8 * low + 0.3 * std::sin(phase));
    }
    return out;
}

// A buzzing hum with a flicker, for beams and rays.
std::vector<double> BeamHum() {
    const size_t n = SoundFrames(0.5);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / SOUND_SAMPLE_RATE;
        const double u = static_cast<double>(i) / static_cast<double>(n);
        const double flicker = 0.7 + 0.3 * std::sin(2.0 * std::numbers::pi * 31.0 * t);
        const double envelope = std::min(1.0, u * 30.0) * std::min(1.0, (1.0 - u) * 8.0);
        // 663 Hz is 3 Hz off the third harmonic of 220, so the two sines keep drifting against
        // each other. The peak stays within 0.5 * 1.5 = 0.75.
        out[i] = 0.5 * envelope * flicker * (std::sin(2.0 * std::numbers::pi * 220.0 * t) + 0.5 * std::sin(2.0 * std::numbers::pi * 663.0 * t));
    }
    return out;
}

// A low drone of whole cycles only (55 and 110 Hz over exactly one
// second), so the loop joins without a click.
std::vector<double> EngineHum() {
    const size_t n = SoundFrames(1.0);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / SOUND_SAMPLE_RATE;
        // The 3 Hz wobble also completes whole cycles in the second; a rate such as 2.5 would
        // break the loop's join.
        const double wobble = 1.0 + 0.15 * std::sin(2.0 * std::numbers::pi * 3.0 * t);
        out[i] = 0.35 * wobble * (std::sin(2.0 * std::numbers::pi * 55.0 * t) + 0.4 * std::sin(2.0 * std::numbers::pi * 110.0 * t));
    }
    return out;
}

}  // namespace

void GenerateShipSounds(const std::filesystem::path& soundsDir) {
    WriteWave(soundsDir / "MissileLaunch.wav", MissileLaunch());
    WriteWave(soundsDir / "BeamHum.wav", BeamHum());
    WriteWave(soundsDir / "EngineHum.wav", EngineHum());
}
