/*
 * Probes whether a game path opens for reading and loads a whole file into a string, both through
 * the platform file layer.
 */
#include "Core/FileUtils.h"

#include <cstdint>
#include <fstream>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Platform/Files.h"

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    const std::optional<std::string> hostPath = plat::ResolvePath(path);
    if (!hostPath) return false;
    std::error_code error;
    // On Linux an ifstream can open a folder, so folders are ruled out first.
    if (std::filesystem::is_directory(*hostPath, error)) return false;
    std::ifstream file(*hostPath, std::ios::binary);
    return file.is_open();
}

bool ReadFileToString(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}
