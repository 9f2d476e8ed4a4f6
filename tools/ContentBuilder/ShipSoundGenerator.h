#pragma once
#include <filesystem>

// The ships' mono sounds beside the laser shot: a missile launch, a beam's
// crackling hum and an engine hum that loops without a click.
void GenerateShipSounds(const std::filesystem::path& soundsDir);
