#pragma once
#include <string>

// The gunship: a heavier hull with its nose along -Z, the fighter's body
// stretched and two side pods, placed by frames in one .x file.
std::string MakeGunshipMesh();
