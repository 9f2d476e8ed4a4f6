#pragma once
#include <string>

#include "Core/DataBuffer.h"

// Particle and effect systems are assets whose block only names them and
// their script file; initialising one compiles that script.

// The script file's text: empty when the name is not a safe content path or
// the file cannot be read (which then compiles as too small).
std::string ReadScriptFile(const std::string& strPath);

// The asset block (block keyword, name, keywords until one the asset does
// not know, the check), then the compile of the script file; both state
// flags take the compile's result.
template <class T>
bool InitCompiledAsset(T& asset, CDataBuffer& buffer, const char* pszBlockKeyword) {
    if (asset.m_bCreated) return false;
    if (!buffer.IsKeyword(pszBlockKeyword)) return false;
    asset.m_strName = buffer.GetString();
    while (!buffer.IsEnd() && asset.ParseKeywords(buffer)) {
    }
    if (!asset.Verify()) return false;
    const std::string text = ReadScriptFile(asset.m_strScriptFile);
    const bool bCompiled = asset.Compile(text.c_str());
    asset.m_bCreated = asset.m_bReady = bCompiled ? 1 : 0;
    return bCompiled;
}

// "Script" and the file name; false, consuming nothing, for anything else.
inline bool ParseScriptKeyword(CDataBuffer& buffer, std::string& strScriptFile) {
    if (!buffer.IsKeyword("Script")) return false;
    strScriptFile = buffer.GetString();
    return true;
}
