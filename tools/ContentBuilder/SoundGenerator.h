#pragma once
#include <filesystem>

// Writes the default pack's sound effects as 16-bit mono PCM WAV files at
// 22050 Hz: a laser shot and an explosion (for 3D sounds, hence mono), a
// menu click and the HUD's lock-on beeps.
void GenerateSounds(const std::filesystem::path& soundsDir);
