#include "Platform/MusicDecoder.h"

#include <dlfcn.h>

#include "Platform/MusicModule/MusicModuleApi.h"
#include "Platform/PlatformLog.h"

namespace plat {

const QuorvexMusicModuleApi* LoadMusicModule(const std::string& fileName) {
    // The module is found on the executable's run path: the folder the
    // game's binary sits in, and the build folder for the tests.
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

const QuorvexMusicModuleApi* MusicModule() {
    static const QuorvexMusicModuleApi* const api = LoadMusicModule(QUORVEX_MUSIC_MODULE_FILE);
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
