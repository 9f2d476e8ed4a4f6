#pragma once
#include <filesystem>
#include <vector>

// Writes the default pack's sound effects as 16-bit mono PCM WAV files at
// 22050 Hz: a laser shot and an explosion (for 3D sounds, hence mono) and a
// menu click.
void GenerateSounds(const std::filesystem::path& soundsDir);

// Samples from -1 to 1 at 22050 Hz, clipped, as a 16-bit mono RIFF WAVE file.
void WriteWave(const std::filesystem::path& path, const std::vector<double>& samples);
