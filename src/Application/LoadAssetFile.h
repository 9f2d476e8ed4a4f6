#pragma once
#include <string>

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"

// Separators of every asset script: colon, comma, tab and blank.
inline constexpr const char* ASSET_SCRIPT_SEPARATORS = ":,\t ";

// A stop signal that came while the game loads ends it here: loading takes
// seconds on a busy machine, and a session's end does not wait for them.
// Nothing was played yet, so the files are saved as they were read (the
// progress only once it was read), the log says so, and the process ends
// with status 0 without taking apart what loading built.
void EndLoadingOnStopSignal();

// Loads every asset of class T in one script into the asset store, block by
// block, until the script has no token left. An empty or comment-only
// script loads nothing: the reader then stands on an empty token, which is
// never handed to an asset's Init.
template <class T>
void LoadAssetFile(const std::string& path) {
    CDataBuffer buffer;
    if (!buffer.Open(path, ASSET_SCRIPT_SEPARATORS)) {
        FatalError("Unable to initialize data buffer");
    }
    while (!buffer.IsEnd() && *buffer.GetToken() != '\0') {
        T* pAsset = new T;
        if (!pAsset->Init(buffer)) {
            delete pAsset;
            FatalError("Unable to intialize object from: %s of type %s", path.c_str(), T::TYPE_NAME);
        }
        g_Assets.Add(pAsset);
        EndLoadingOnStopSignal();
    }
    buffer.Release();
}
