/*
 * Synthesizes two short pitch sweeps sample by sample and hands each to WriteWave.
 */
#include "AbilitySoundGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "SoundGenerator.h"

namespace {

// A sweep from one pitch to another with a shimmer on top.
std::vector<double> Sweep(double seconds, double fromHz, double toHz) {
    const size_t n = static_cast<size_t>(seconds * SOUND_SAMPLE_RATE);
    std::vector<double> out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n);
        // Summing per-sample steps keeps the pitch true; sin(2*pi*f*t) with a moving f would end
        // the 180-to-720 sweep near 1260 Hz.
        phase += 2.0 * std::numbers::pi * (fromHz + (toHz - fromHz) * u) / SOUND_SAMPLE_RATE;
        // Full rise by u = 0.04, then a fade towards zero, avoiding clicks; samples stay within
        // 0.6 * 1.35 = 0.81.
        const double envelope = std::min(1.0, u * 25.0) * (1.0 - u);
        out[i] = 0.6 * envelope * (std::sin(phase) + 0.35 * std::sin(3.0 * phase));
    }
    return out;
}

}  // namespace

void GenerateAbilitySounds(const std::filesystem::path& soundsDir) {
    WriteWave(soundsDir / "AbilityStart.wav", Sweep(0.45, 180.0, 720.0));
    WriteWave(soundsDir / "AbilityEnd.wav", Sweep(0.35, 600.0, 150.0));
}
