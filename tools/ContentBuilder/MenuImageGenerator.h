#pragma once
#include <filesystem>

// The menus' pictures: the background behind every full screen (menus
// never clear the screen), the title's logo, list arrows and the slider's
// track and knob.
void GenerateMenuImages(const std::filesystem::path& graphicsDir);
