/*
 * Builds the sound effects from formulas and writes them as WAV files. Each synthesis function
 * returns samples as doubles, and WriteWave turns them into 16-bit data behind a 44-byte header.
 * WriteWave sits outside the unnamed namespaces because the ship sounds call it too.
 * GenerateSounds writes its own four files, then hands the same folder to the ship, menu and
 * ability generators.
 */
#include "SoundGenerator.h"

#include "AbilitySoundGenerator.h"
#include "MenuGenerator.h"
#include "ShipSoundGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = SOUND_SAMPLE_RATE;

// Low byte first, as WAV requires, whatever the byte order of the machine running the build.
void PutU16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

// The folder must already exist, since opening the stream does not create it. A failure is only
// reported on stderr; the caller gets no result and goes on.
void WriteWave(const fs::path& path, const std::vector<double>& samples) {
    std::string data;
    for (double s : samples) {
        // Clipping comes before the conversion because a value such as 1.2 would scale to 39320
        // and wrap to a negative 16-bit sample.
        const double clipped = std::clamp(s, -1.0, 1.0);
        PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0))));
    }
    std::string file = "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36.
    PutU32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    PutU32(file, 16);
    PutU16(file, 1);  // PCM
    PutU16(file, 1);  // mono
    PutU32(file, kRate);
    // Bytes per second, 44100; the next two fields are bytes per frame and bits per sample, and
    // all three must agree.
    PutU32(file, kRate * 2);
    PutU16(file, 2);
    PutU16(file, 16);
    file += "data";
    PutU32(file, static_cast<uint32_t>(data.size()));
    file += data;
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
    }
}

namespace {

// A falling chirp with a quick attack: the classic energy-weapon zap.
std::vector<double> LaserShot() {
    const size_t n = SoundFrames(0.3);
    std::vector<double> out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double hz = 1800.0 * std::pow(0.15, t);
        // The pitch falls from 1800 to 270 Hz, so the phase is summed step by step; sin(2 * pi *
        // hz * t) would bend the sweep.
        phase += 2.0 * std::numbers::pi * hz / kRate;
        const double envelope = std::min(1.0, t * 60.0) * std::pow(1.0 - t, 2.0);
        out[i] = 0.7 * envelope * (std::sin(phase) > 0.0 ? 1.0 : -1.0) * 0.6 + 0.3 * envelope * std::sin(phase);
    }
    return out;
}

// Low-passed noise that swells at once and dies away over a second.
std::vector<double> Explosion() {
    const size_t n = SoundFrames(1.2);
    std::vector<double> out(n);
    uint32_t seed = 0x2545F491u;
    double low = 0.0;
    double lower = 0.0;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1u << 23) - 1.0;
        const double t = static_cast<double>(i) / n;
        // The cutoff falls from 0.27 to 0.02, dulling the noise as it fades. Two filters in a row
        // take off much of the level, which the 2.5 below makes up for.
        const double cutoff = 0.25 * std::pow(1.0 - t, 1.5) + 0.02;
        low += cutoff * (noise - low);
        lower += cutoff * (low - lower);
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-4.0 * t);
        out[i] = 2.5 * envelope * lower;
    }
    return out;
}

// A short, bright tick for buttons.
std::vector<double> MenuClick() {
    const size_t n = SoundFrames(0.04);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Here t is in seconds, not a fraction of the length: after 0.04 s the decay has reached
        // exp(-6), about 0.0025, so the end is near silent.
        out[i] = 0.6 * std::exp(-t * 150.0) * std::sin(2.0 * std::numbers::pi * 2400.0 * t);
    }
    return out;
}

// Two quick rising beeps: a lock-on.
std::vector<double> LockOn() {
    const size_t n = SoundFrames(0.16);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Time within the current 80 ms slot: 70 ms of tone, its last 5 ms fading, then 10 ms of
        // silence. The 0 factor is needed in the gap, where the fade term turns negative and would
        // sound again.
        const double beep = std::fmod(t, 0.08);
        const double hz = t < 0.08 ? 1500.0 : 2000.0;
        out[i] = 0.5 * std::min(1.0, (0.07 - beep) * 200.0) * (beep < 0.07 ? 1.0 : 0.0) * std::sin(2.0 * std::numbers::pi * hz * t);
    }
    return out;
}

}  // namespace

void GenerateSounds(const fs::path& soundsDir) {
    WriteWave(soundsDir / "Laser.wav", LaserShot());
    WriteWave(soundsDir / "Explosion.wav", Explosion());
    WriteWave(soundsDir / "MenuClick.wav", MenuClick());
    WriteWave(soundsDir / "LockOn.wav", LockOn());
    GenerateShipSounds(soundsDir);
    GenerateMenuSounds(soundsDir);
    GenerateAbilitySounds(soundsDir);
}
