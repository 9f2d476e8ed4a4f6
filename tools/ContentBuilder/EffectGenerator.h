#pragma once
#include <filesystem>
#include <string>

// The effects' images: an explosion atlas (four frames in a 2 x 2 grid of
// one image, for the flipbook's rectangles), spark, smoke and shield-flash
// sprites, all TGA with alpha.
void GenerateEffectImages(const std::filesystem::path& graphicsDir);

// The effects' meshes: a flat shock ring in the XZ plane, radius 1, seen
// from both sides, with a material of its own for the colour events.
void GenerateEffectMeshes(const std::filesystem::path& meshesDir);
std::string MakeShockRingMesh();
