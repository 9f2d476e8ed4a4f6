#pragma once
#include <filesystem>

// The menus' own sounds: a soft blip when an item becomes highlighted.
void GenerateMenuSounds(const std::filesystem::path& soundsDir);
