#pragma once
#include "Core/DataBuffer.h"

// The steps an asset block is read by: the block keyword, the name, the
// asset's keywords until one it does not know (which stays current for the
// next block), then its check; both state flags on success.
template <class T>
bool ReadAssetBlock(T& asset, CDataBuffer& buffer, const char* pszBlockKeyword) {
    if (asset.m_bCreated) return false;
    asset.Reset();
    if (!buffer.IsKeyword(pszBlockKeyword)) return false;
    asset.m_strName = buffer.GetString();
    while (!buffer.IsEnd() && asset.ParseKeywords(buffer)) {
    }
    if (!asset.Verify()) return false;
    asset.m_bCreated = asset.m_bReady = 1;
    return true;
}
