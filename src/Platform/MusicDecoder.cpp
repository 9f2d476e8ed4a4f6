#include "Platform/MusicDecoder.h"

#include <dlfcn.h>

#include <filesystem>

#include "Platform/MusicModule/MusicModuleApi.h"
#include "Platform/PlatformLog.h"

namespace plat {

const QuorvexMusicModuleApi* LoadMusicModule(const std::string& fileName) {
    void* module = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        LogLine("Unable to load the music decoder " + fileName + " (" + (why ? why : "no reason given") +
                "); music stays silent");
        return nullptr;
    }
    // Kept open for the life of the process: streams still playing use it.
    using Entry = const QuorvexMusicModuleApi* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, QUORVEX_MUSIC_MODULE_SYMBOL));
    const QuorvexMusicModuleApi* api = entry ? entry() : nullptr;
    if (api == nullptr) {
        LogLine("Unable to load the music decoder " + fileName + " (it has no " QUORVEX_MUSIC_MODULE_SYMBOL
                "); music stays silent");
    }
    return api;
}

namespace {

// The folder the running program sits in, or empty.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace

const QuorvexMusicModuleApi* MusicModule() {
    // Beside the game's binary; the test programs and benchmarks, in folders
    // of their own, take the build folder's. The path is given in full: a
    // sanitizer's dlopen wrapper hides the program's own run path.
    static const QuorvexMusicModuleApi* const api = [] {
        for (const std::filesystem::path& folder : {ProgramFolder(), std::filesystem::path(QUORVEX_BUILD_DIR)}) {
            const std::filesystem::path module = folder / QUORVEX_MUSIC_MODULE_FILE;
            std::error_code error;
            if (!folder.empty() && std::filesystem::exists(module, error)) return LoadMusicModule(module.string());
        }
        // Wherever the system finds it, or the reason it cannot.
        return LoadMusicModule(QUORVEX_MUSIC_MODULE_FILE);
    }();
    return api;
}

MusicDecoder::~MusicDecoder() {
    if (m_pDecoder != nullptr) m_pApi->close(m_pDecoder);
}

bool MusicDecoder::Open(const std::string& hostPath) {
    m_pApi = MusicModule();
    if (m_pApi == nullptr) return false;
    m_pDecoder = m_pApi->open(hostPath.c_str(), &m_SampleRate);
    return m_pDecoder != nullptr;
}

size_t MusicDecoder::Read(int16_t* out, size_t maxFrames) {
    return m_pDecoder != nullptr ? m_pApi->read(m_pDecoder, out, maxFrames) : 0;
}

bool MusicDecoder::Rewind() { return m_pDecoder != nullptr && m_pApi->rewind(m_pDecoder) != 0; }

}  // namespace plat
