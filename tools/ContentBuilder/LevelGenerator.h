#pragma once
#include <filesystem>
#include <string>

// Writes the meshes of the levels' own objects: the black hole, a dark core
// in a glowing disc.
void GenerateLevelMeshes(const std::filesystem::path& meshesDir);

// The same file as text, for tests that load it without a build folder.
std::string MakeBlackHoleMesh();
