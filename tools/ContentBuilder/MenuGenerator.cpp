/*
 * Synthesizes the highlight sound as a list of samples and hands it to WriteWave to be saved.
 */
#include "MenuGenerator.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "SoundGenerator.h"

namespace {

constexpr double kRate = SOUND_SAMPLE_RATE;

// A short rising blip, quieter and rounder than the click.
std::vector<double> MenuHover() {
    const size_t n = static_cast<size_t>(0.06 * kRate);
    std::vector<double> out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        // The pitch climbs from 900 towards 1400 Hz, so the phase is summed step by step; the
        // half-sine envelope starts at zero and fades out again, avoiding clicks.
        phase += 2.0 * std::numbers::pi * (900.0 + 500.0 * t) / kRate;
        out[i] = 0.35 * std::sin(std::numbers::pi * t) * std::sin(phase);
    }
    return out;
}

}  // namespace

void GenerateMenuSounds(const std::filesystem::path& soundsDir) { WriteWave(soundsDir / "MenuHover.wav", MenuHover()); }
