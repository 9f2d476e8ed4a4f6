// Builds the runnable game folder: the hand-written scripts, the generated
// images, meshes and sounds packed into the three store-only archives, and
// the music folder with the pack's tunes.
//
//   ContentBuilder <content dir> <game dir> <staging dir>
#include <filesystem>
#include <iostream>

#include "GameFolder.h"
#include "ZipWriter.h"

#include "ImageGenerator.h"
#include "MeshGenerator.h"
#include "MusicGenerator.h"
#include "SoundGenerator.h"

namespace fs = std::filesystem;

namespace {

using Generator = void (*)(const fs::path&);

// Generates one archive's files into a staging folder, then packs them.
bool BuildArchive(const fs::path& stagingDir, const fs::path& gameDir, const char* name, const Generator& generate) {
    const fs::path files = stagingDir / name;
    if (!MakeEmptyFolder(files)) return false;
    generate(files);
    CZipWriter zip;
    if (!zip.AddFolder(files)) return false;
    const fs::path archive = gameDir / (std::string(name) + ".zip");
    if (!zip.Write(archive)) return false;
    std::cout << "ContentBuilder: " << archive.filename().string() << ", " << zip.GetEntryCount() << " files\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ContentBuilder <content dir> <game dir> <staging dir>\n";
        return 2;
    }
    const fs::path contentDir = argv[1];
    const fs::path gameDir = argv[2];
    const fs::path stagingDir = argv[3];

    if (!CopyContentTree(contentDir, gameDir)) return 1;

    if (!BuildArchive(stagingDir, gameDir, "Graphics", GenerateImages)) return 1;
    if (!BuildArchive(stagingDir, gameDir, "Meshes", GenerateMeshes)) return 1;
    if (!BuildArchive(stagingDir, gameDir, "Sounds", GenerateSounds)) return 1;

    std::error_code ec;
    fs::create_directories(gameDir / "Music", ec);
    if (ec) {
        std::cerr << "ContentBuilder: cannot create the music folder: " << ec.message() << "\n";
        return 1;
    }
    if (!GenerateMusic(gameDir / "Music")) return 1;
    return 0;
}
