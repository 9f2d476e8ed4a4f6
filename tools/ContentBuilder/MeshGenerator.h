#pragma once
#include <filesystem>
#include <string>

// Writes the default pack's meshes as text .x files: a fighter with its nose
// along -Z (hull, cockpit, a team-coloured stripe and glowing engines), an
// asteroid, a planet and the shield that encloses the fighter. Texture file
// names in the meshes are display-animation names of the default scripts.
void GenerateMeshes(const std::filesystem::path& meshesDir);

// The same files as text, for tests that load them without a build folder.
std::string MakeFighterMesh();
std::string MakeAsteroidMesh();
std::string MakePlanetMesh();
std::string MakeShieldMesh();
