#include "Application/SaveState.h"

#include <cerrno>
#include <cstdlib>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/Config.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Definitions/Characters.h"
#include "Platform/Files.h"

CSaveState g_SaveState;

namespace {

// A whole token of an optional minus and decimal digits that fits 32 bits.
bool ParseValue(const char* pszToken, int32_t& s32Out) {
    const char* p = pszToken;
    if (*p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    errno = 0;
    char* pEnd = nullptr;
    const long long s64 = std::strtoll(pszToken, &pEnd, 10);
    if (*pEnd != '\0' || errno == ERANGE || s64 < INT32_MIN || s64 > INT32_MAX) return false;
    s32Out = static_cast<int32_t>(s64);
    return true;
}

}  // namespace

CSaveState::CSaveState() { Reset(); }

bool CSaveState::Reset() {
    m_bCreated = 0;
    m_bReady = 0;
    m_s32Values.fill(0);
    m_s32Values[0] = 1;
    m_File.Reset();
    return true;
}

bool CSaveState::Load(const std::string& strPath) {
    m_strFileName = strPath;
    CDataBuffer buffer;
    // A first run has no file and keeps the reset row.
    if (m_File.Open(buffer, strPath, " ")) {
        size_t read = 0;
        size_t notUnderstood = 0;
        // The position past the last token reads as empty.
        for (; !buffer.IsEnd() && *buffer.GetToken() != '\0'; buffer.Advance()) {
            const size_t index = read + notUnderstood;
            if (index < m_s32Values.size() && ParseValue(buffer.GetToken(), m_s32Values[index])) {
                ++read;
            } else {
                ++notUnderstood;
            }
        }
        m_File.CheckReading(strPath, read, m_s32Values.size(), "values", notUnderstood);
        buffer.Release();
    }
    // The first character is never locked, whatever the file says.
    m_s32Values[0] = 1;
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CSaveState::Save() {
    // Only a row that was read (and what the player earned since) is
    // written: the reset row would take back every unlocked pilot.
    if (!m_bReady || m_strFileName.empty()) return false;
    std::string strText;
    for (int32_t s32Value : m_s32Values) strText += std::to_string(s32Value) + " ";
    return m_File.Write(m_strFileName, strText);
}

bool CSaveState::IsUnlocked(uint8_t u8Kind, uint32_t index) const {
    return u8Kind == UNLOCK_CHARACTER && index < m_s32Values.size() && m_s32Values[index] == 1;
}

void CSaveState::UnlockCharacter(std::string* pResult) {
    const int32_t s32Character = LookupNameValue(g_GameSettings.m_strPlayerShip, CHARACTER_KEYWORDS);
    for (size_t i = 0; i < CHARACTER_UNLOCK_ORDER.size(); ++i) {
        if (CHARACTER_UNLOCK_ORDER[i] != s32Character) continue;
        int32_t& s32Next = m_s32Values[i + 1];
        if (s32Next != 0) return;
        s32Next = 1;
        const std::string strUnlocked =
            i + 1 < CHARACTER_UNLOCK_ORDER.size()
                ? std::string("New Character Unlocked: ") + CHARACTER_NAMES[CHARACTER_UNLOCK_ORDER[i + 1]]
                : std::string();
        if (pResult) *pResult = strUnlocked;
        // Kept on disk at once: a crash or a kill before shutdown must not
        // take back what the player has just won.
        if (Save()) {
            g_Log.Write((strUnlocked.empty() ? std::string("Progress saved") : strUnlocked + "; progress saved") +
                        " to " + m_strFileName);
        }
        return;
    }
}

void SaveSettingsAndProgress() {
    if (!g_Game.m_bCreated) g_Config.CopyToGameSettings(g_GameSettings);
    g_Config.Save();
    g_SaveState.Save();
}
