// Builds the runnable game folder: the hand-written scripts, the generated
// images, meshes and sounds packed into the three store-only archives, and
// an empty music folder.
//
//   ContentBuilder <content dir> <game dir> <staging dir>
#include <filesystem>
#include <functional>
#include <iostream>

#include "GameFolder.h"
#include "ZipWriter.h"

#if __has_include("ImageGenerator.h")
#include "ImageGenerator.h"
#define QUORVEX_HAVE_IMAGES 1
#endif
#if __has_include("MeshGenerator.h")
#include "MeshGenerator.h"
#define QUORVEX_HAVE_MESHES 1
#endif
#if __has_include("SoundGenerator.h")
#include "SoundGenerator.h"
#define QUORVEX_HAVE_SOUNDS 1
#endif

namespace fs = std::filesystem;

namespace {

using Generator = std::function<void(const fs::path&)>;

// Generates one archive's files into a staging folder, then packs them.
bool BuildArchive(const fs::path& stagingDir, const fs::path& gameDir, const char* name, const Generator& generate) {
    const fs::path files = stagingDir / name;
    if (!MakeEmptyFolder(files)) return false;
    if (generate) generate(files);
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

    Generator images, meshes, sounds;
#ifdef QUORVEX_HAVE_IMAGES
    images = [](const fs::path& dir) { GenerateImages(dir); };
#endif
#ifdef QUORVEX_HAVE_MESHES
    meshes = [](const fs::path& dir) { GenerateMeshes(dir); };
#endif
#ifdef QUORVEX_HAVE_SOUNDS
    sounds = [](const fs::path& dir) { GenerateSounds(dir); };
#endif
    if (!BuildArchive(stagingDir, gameDir, "Graphics", images)) return 1;
    if (!BuildArchive(stagingDir, gameDir, "Meshes", meshes)) return 1;
    if (!BuildArchive(stagingDir, gameDir, "Sounds", sounds)) return 1;

    std::error_code ec;
    fs::create_directories(gameDir / "Music", ec);
    if (ec) {
        std::cerr << "ContentBuilder: cannot create the music folder: " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
