#pragma once
#include <new>
#include <stdexcept>
#include <string>

#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Effects/ScriptLanguage.h"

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

// How a script of one language opens, and what its failures say.
struct ScriptHead {
    ScriptTokenKind keyword;        // the first word
    const char* pszNoKeyword;       // "First word must be ..."
    const char* pszNoName;          // no quoted name after it
    const char* pszNoBrace;         // no "{" after the version number
    const char* pszUnhandled;       // a failure that is no script error
    const char* pszLogName;         // what the log calls such a script
};

// Tokenizes the text, reads the head (keyword, quoted name, version number,
// "{") and hands the cursor after the brace to parseBody. A thrown script
// error becomes the status text, which the log gets with the script file;
// false then.
template <class Body>
bool CompileScript(const char* pszText, ScriptTokenizer::Classifier classify, const ScriptHead& head,
                   const std::string& strScriptFile, std::string& strStatus, std::string& strName,
                   const Body& parseBody) {
    strStatus = MSG_GOOD_COMPILE;
    try {
        const ScriptTokens tokens = ScriptTokenizer::Tokenize(pszText, classify);
        if (tokens.size() < 2) throw ScriptError(MSG_TOO_SMALL);
        TokenIter cur = tokens.begin();
        const TokenIter end = tokens.end();
        ExpectToken(cur, end, head.keyword, head.pszNoKeyword);
        if (CurrentToken(cur, end).m_Kind != TOKEN_STRING) throw ScriptError(head.pszNoName);
        strName = StripQuotes(cur->m_strText);
        NextToken(cur, end);
        ExpectToken(cur, end, TOKEN_NUMBER, MSG_NO_VERSION);
        ExpectToken(cur, end, TOKEN_OPEN_BRACE, head.pszNoBrace);
        parseBody(cur, end);
        return true;
    } catch (const ScriptError& error) {
        strStatus = error.what();
    } catch (const std::bad_alloc&) {
        strStatus = head.pszUnhandled;
    } catch (const std::logic_error&) {
        strStatus = head.pszUnhandled;
    }
    g_Log.Write(std::string(head.pszLogName) + " " + strScriptFile + ": " + strStatus);
    return false;
}
