#pragma once
#include <filesystem>

// The weapons' mono sounds beside the laser shot: a missile launch and a
// beam's crackling hum.
void GenerateWeaponSounds(const std::filesystem::path& soundsDir);
