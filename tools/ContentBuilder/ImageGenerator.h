#pragma once
#include <filesystem>

// Writes the default pack's images: the menu cursor and the reticle (BMP on
// a magenta colour key), glow, flare and explosion sprites (TGA with
// alpha; the explosion is a strip of four frames stacked top to bottom) and
// the textures of the generated meshes under Textures/.
void GenerateImages(const std::filesystem::path& graphicsDir);
