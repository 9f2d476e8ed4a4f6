#pragma once
// One of the HUD's pictures as the content builder makes it.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContentBuilder/HUDGenerator.h"
#include "Platform/Image.h"
#include "Support/TempDir.h"

inline bool GeneratedHUDPicture(const std::string& file, plat::Image& picture) {
    TempDir dir;
    GenerateHUDImages(dir.Path());
    std::ifstream in(dir.Path() / "HUD" / file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return plat::DecodeImage(bytes.data(), bytes.size(), picture);
}
