#pragma once
#include <filesystem>

// The HUD and menu icons of the two hulls: a fighter and a gunship seen
// from above, nose up, on black.
void GenerateShipImages(const std::filesystem::path& graphicsDir);
