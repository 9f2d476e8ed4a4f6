#pragma once
#include <filesystem>

// Writes the arenas' sky images: six star-field faces for each of the two
// sky boxes under Sky/ (seeded stars over a faint blue or red nebula, seamless
// across the box's edges), the sun disc, hexagon and halo of the sun's lens
// flare, and the red and blue laser-beam textures.
void GenerateSkyImages(const std::filesystem::path& graphicsDir);
