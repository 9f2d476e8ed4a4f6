#pragma once
#include <filesystem>
#include <vector>

// Writes the default pack's sound effects as 16-bit mono PCM WAV files at
// 22050 Hz: a laser shot and an explosion (for 3D sounds, hence mono), a
// menu click and the HUD's lock-on beeps.
void GenerateSounds(const std::filesystem::path& soundsDir);

// Samples from -1 to 1, clipped, as a 16-bit mono PCM WAV file at 22050 Hz.
void WriteWave(const std::filesystem::path& path, const std::vector<double>& samples);
inline constexpr unsigned SOUND_SAMPLE_RATE = 22050;

// How many samples the given length of sound takes.
inline size_t SoundFrames(double seconds) { return static_cast<size_t>(seconds * SOUND_SAMPLE_RATE); }
