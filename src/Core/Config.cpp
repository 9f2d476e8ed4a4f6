#include "Core/Config.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Core/DataBuffer.h"
#include "Core/StringUtils.h"
#include "Definitions/AssetTypes.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"
#include "Platform/Files.h"

CConfig g_Config;
uint8_t g_bShowDebugInfo = 0;
uint8_t g_bUseAI = 0;

namespace {

constexpr const char* CONFIG_SEPARATORS = ": ,";
constexpr float SLIDER_PER_FILE_SENSITIVITY = 333.33334f;
constexpr float CURSOR_SPEED_PER_SLIDER_UNIT = 0.003f;

constexpr DisplayModeRecord DEFAULT_FULL_SCREEN_MODE{800, 600, 1, 0, 32, 0};
constexpr DisplayModeRecord DEFAULT_WINDOWED_MODE{640, 480, 0, 0, 32, 0};

constexpr KeyBinding Key(uint8_t u8ScanCode) { return static_cast<KeyBinding>((KEY_DEVICE_KEYBOARD << 8) | u8ScanCode); }
constexpr KeyBinding Mouse(uint8_t u8Input) { return static_cast<KeyBinding>((KEY_DEVICE_MOUSE << 8) | u8Input); }

// By GameAction: mouse button 1, left shift, space, q w e a s, 1 2 3,
// r f z x c, t g, mouse button 2, b n, tab, escape.
constexpr KeyBindings DEFAULT_BINDINGS{
    Mouse(0), Key(42), Key(57), Key(16), Key(17), Key(18), Key(30), Key(31), Key(2),  Key(3),  Key(4), Key(19),
    Key(33),  Key(44), Key(45), Key(46), Key(20), Key(34), Mouse(1), Key(48), Key(49), Key(15), Key(1),
};

// The reader's getters turn anything into a number (no digits give 0, a
// minus wraps, NaN and infinities pass), so every value is checked here
// first. A bad value is consumed and ignored: the setting keeps what it
// held, and the next key is read normally.
bool StartsWithNumber(const char* szToken) {
    if (*szToken == 'b' || *szToken == 'B') {
        return szToken[1] == '0' || szToken[1] == '1';
    }
    return *szToken >= '0' && *szToken <= '9';
}

template <typename T>
bool ReadUnsignedValue(CDataBuffer& buffer, T& out) {
    if (!StartsWithNumber(buffer.GetToken())) {
        buffer.Advance();
        return false;
    }
    const uint32_t u32Value = buffer.GetInt();
    if (u32Value > static_cast<uint32_t>(T(~T(0)))) {
        return false;
    }
    out = static_cast<T>(u32Value);
    return true;
}

bool StartsWithDecimal(const char* szToken) {
    if (*szToken == '+' || *szToken == '-') {
        ++szToken;
    }
    if (*szToken == '.') {
        ++szToken;
    }
    return *szToken >= '0' && *szToken <= '9';
}

bool ReadFloatValue(CDataBuffer& buffer, float& out) {
    const bool bNumber = StartsWithDecimal(buffer.GetToken());
    const float fValue = buffer.GetFloat();
    if (!bNumber || !std::isfinite(fValue)) {
        return false;
    }
    out = fValue;
    return true;
}

template <typename T>
bool ReadBoolValue(CDataBuffer& buffer, T& out) {
    const std::string strToken = buffer.GetToken();
    const bool bBool = EqualsNoCase(strToken, "True") || EqualsNoCase(strToken, "False") || strToken[0] == '1' ||
                       strToken[0] == '0';
    if (!bBool) {
        buffer.Advance();
        return false;
    }
    out = buffer.ReadBool() ? 1 : 0;
    return true;
}

// A value out of range is sound: the file may hold what the menus allow
// beyond the range (a volume of 0), and the clamp keeps it usable.
bool ReadClampedFloat(CDataBuffer& buffer, float& out, float fMin, float fMax) {
    float fValue;
    if (!ReadFloatValue(buffer, fValue)) {
        return false;
    }
    out = std::fmin(std::fmax(fValue, fMin), fMax);
    return true;
}

std::string UpperAscii(std::string strText) {
    for (char& c : strText) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return strText;
}

std::string FormatFloat(float fValue) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%g", static_cast<double>(fValue));
    return szText;
}

// Clamped for writing; NaN becomes the low end rather than "nan".
float Clamp01(float fValue) { return std::fmin(std::fmax(fValue, 0.0f), 1.0f); }

const char* BindingName(KeyBinding binding) {
    const uint8_t u8Device = static_cast<uint8_t>(binding >> 8);
    const uint8_t u8Code = static_cast<uint8_t>(binding & 0xFF);
    const char* szName = nullptr;
    if (u8Device == KEY_DEVICE_KEYBOARD) {
        szName = LookupNameByValue(u8Code, KEY_NAMES);
    } else if (u8Device == KEY_DEVICE_MOUSE) {
        szName = LookupNameByValue(u8Code, MOUSE_INPUT_IDS);
    }
    // An unbound action, or a code no table names, is written as the key
    // table's own "no key" row, which reads back as unbound.
    return szName ? szName : KEY_NAMES[0].name;
}

std::string QuotedOr(const std::string& strValue, const char* szDefault) {
    return "\"" + (strValue.empty() ? std::string(szDefault) : strValue) + "\"";
}

void AppendMode(std::string& text, const DisplayModeRecord& mode) {
    text += "VSync: " + std::to_string(mode.m_bVSync ? 1 : 0) + "\n";
    text += "Width: " + std::to_string(mode.m_u16Width) + "\n";
    text += "Height: " + std::to_string(mode.m_u16Height) + "\n";
    text += "Bits_Per_Pixel: " + std::to_string(mode.m_u8BitsPerPixel) + "\n";
    text += "Refresh_Rate: " + std::to_string(mode.m_u8RefreshRate) + "\n";
}

}  // namespace

CConfig::CConfig() { Reset(); }

bool CConfig::Reset() {
    CStdInterface::Reset();
    m_File.Reset();
    SetDefaults();
    return true;
}

bool CConfig::Release() { return CStdInterface::Release(); }

void CConfig::SetDefaults() {
    m_FullScreenMode = DEFAULT_FULL_SCREEN_MODE;
    m_DefaultFullScreenMode = DEFAULT_FULL_SCREEN_MODE;
    m_WindowedMode = DEFAULT_WINDOWED_MODE;
    m_DefaultWindowedMode = DEFAULT_WINDOWED_MODE;
    m_bStartWindowed = 0;
    SetDefaultBindings(m_KeyBindings);
    SetDefaultBindings(m_DefaultKeyBindings);
    m_fSoundVolume = 1.0f;
    m_fMusicVolume = 0.65f;
    m_strPlayerName = DEFAULT_PLAYER_NAME;
    m_strServerAddress = DEFAULT_SERVER_ADDRESS;
    m_fMouseSensitivity = 0.5f;
    m_fGamma = 0.5f;
    m_fDifficulty = 0.5f;
    m_strFileName.clear();
    g_bUseAI = 1;
    // Held outside the config but stored in its file: a start without the
    // file shows neither, whatever the run before it turned on.
    g_bShowFPS = 0;
    g_bShowDebugInfo = 0;
}

void CConfig::SetDefaultBindings(KeyBindings& bindings) { bindings = DEFAULT_BINDINGS; }

bool CConfig::Load(const std::string& strFileName) {
    if (m_bCreated) {
        return false;
    }
    m_bReady = 1;
    m_strFileName = strFileName;
    CDataBuffer buffer;
    if (!m_File.Open(buffer, strFileName, CONFIG_SEPARATORS)) {
        return true;
    }
    using KeyReader = std::function<KeyRead(CDataBuffer&)>;
    const std::pair<const char*, KeyReader> sections[] = {
        {"[Game_Settings]", [this](CDataBuffer& b) { return ReadGameSettings(b); }},
        {"[Startup_Mode]", [this](CDataBuffer& b) { return ReadStartupMode(b); }},
        {"[Display_Full]", [this](CDataBuffer& b) { return ReadDisplayMode(b, m_FullScreenMode); }},
        {"[Display_Windowed]", [this](CDataBuffer& b) { return ReadDisplayMode(b, m_WindowedMode); }},
        {"[Music_Volume]", [this](CDataBuffer& b) { return ReadMusicVolume(b); }},
        {"[Sound_Volume]", [this](CDataBuffer& b) { return ReadSoundVolume(b); }},
        {"[General_Settings]", [this](CDataBuffer& b) { return ReadGeneralSettings(b); }},
        {"[Input]", [this](CDataBuffer& b) { return ReadInput(b); }},
    };
    // What was read soundly, by section and key, and every word that was
    // skipped or held a bad value: a file the game wrote has every setting
    // once and nothing else.
    std::set<std::string> settingsRead;
    size_t notUnderstood = 0;
    while (!buffer.IsEnd()) {
        const char* szSection = nullptr;
        const KeyReader* pReader = nullptr;
        for (const auto& [szHeader, reader] : sections) {
            if (buffer.IsKeyword(szHeader)) {
                szSection = szHeader;
                pReader = &reader;
                break;
            }
        }
        if (!pReader) {
            // The position past the last token reads as empty.
            if (*buffer.GetToken() != '\0') {
                ++notUnderstood;
            }
            buffer.Advance();
            continue;
        }
        while (!buffer.IsEnd()) {
            const std::string strSetting = szSection + UpperAscii(buffer.GetToken());
            const KeyRead read = (*pReader)(buffer);
            if (read == KeyRead::EndOfSection) {
                break;
            }
            if (read == KeyRead::Read) {
                settingsRead.insert(strSetting);
            } else {
                ++notUnderstood;
            }
        }
    }
    // A player may write only the settings to change (the README's way to
    // start in a window is two lines): the others keep their defaults, and
    // the file is damaged only where a line cannot be read.
    m_File.CheckReading(strFileName, settingsRead.size(), 0, "settings", notUnderstood);
    m_bCreated = 1;
    return true;
}

CConfig::KeyRead CConfig::ReadGameSettings(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Player_Name")) {
        return ValueRead(SetPlayerName(buffer.GetString()));
    }
    if (buffer.IsKeyword("Last_IP")) {
        return ValueRead(SetServerAddress(buffer.GetString()));
    }
    return KeyRead::EndOfSection;
}

CConfig::KeyRead CConfig::ReadStartupMode(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Start_Full_Screen")) {
        uint8_t bFullScreen = m_bStartWindowed ? 0 : 1;
        const bool bSound = ReadBoolValue(buffer, bFullScreen);
        m_bStartWindowed = bFullScreen ? 0 : 1;
        return ValueRead(bSound);
    }
    if (buffer.IsKeyword("ShowFPS")) {
        return ValueRead(ReadBoolValue(buffer, g_bShowFPS));
    }
    if (buffer.IsKeyword("ShowDebugInfo")) {
        return ValueRead(ReadBoolValue(buffer, g_bShowDebugInfo));
    }
    if (buffer.IsKeyword("Use_AI")) {
        return ValueRead(ReadBoolValue(buffer, g_bUseAI));
    }
    return KeyRead::EndOfSection;
}

CConfig::KeyRead CConfig::ReadDisplayMode(CDataBuffer& buffer, DisplayModeRecord& mode) {
    if (buffer.IsKeyword("VSync")) {
        return ValueRead(ReadBoolValue(buffer, mode.m_bVSync));
    }
    if (buffer.IsKeyword("Width")) {
        return ValueRead(ReadUnsignedValue(buffer, mode.m_u16Width));
    }
    if (buffer.IsKeyword("Height")) {
        return ValueRead(ReadUnsignedValue(buffer, mode.m_u16Height));
    }
    if (buffer.IsKeyword("Bits_Per_Pixel")) {
        return ValueRead(ReadUnsignedValue(buffer, mode.m_u8BitsPerPixel));
    }
    if (buffer.IsKeyword("Refresh_Rate")) {
        return ValueRead(ReadUnsignedValue(buffer, mode.m_u8RefreshRate));
    }
    return KeyRead::EndOfSection;
}

CConfig::KeyRead CConfig::ReadMusicVolume(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Volume")) {
        return KeyRead::EndOfSection;
    }
    return ValueRead(ReadClampedFloat(buffer, m_fMusicVolume, 0.001f, 1.0f));
}

CConfig::KeyRead CConfig::ReadSoundVolume(CDataBuffer& buffer) {
    if (!buffer.IsKeyword("Volume")) {
        return KeyRead::EndOfSection;
    }
    return ValueRead(ReadClampedFloat(buffer, m_fSoundVolume, 0.001f, 1.0f));
}

CConfig::KeyRead CConfig::ReadGeneralSettings(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Difficulty")) {
        return ValueRead(ReadFloatValue(buffer, m_fDifficulty));
    }
    if (buffer.IsKeyword("Mouse_Sensitivity")) {
        float fFileValue = m_fMouseSensitivity / SLIDER_PER_FILE_SENSITIVITY;
        const bool bSound = ReadClampedFloat(buffer, fFileValue, 0.00075f, 0.00645f);
        m_fMouseSensitivity = fFileValue * SLIDER_PER_FILE_SENSITIVITY;
        return ValueRead(bSound);
    }
    if (buffer.IsKeyword("Gamma")) {
        return ValueRead(ReadFloatValue(buffer, m_fGamma));
    }
    return KeyRead::EndOfSection;
}

CConfig::KeyRead CConfig::ReadInput(CDataBuffer& buffer) {
    size_t action = 0;
    while (action < GAME_ACTION_COUNT && !buffer.IsKeyword(GAME_ACTION_IDS[action])) {
        ++action;
    }
    if (action == GAME_ACTION_COUNT) {
        return KeyRead::EndOfSection;
    }
    for (const auto& row : MOUSE_INPUT_IDS) {
        if (buffer.IsKeyword(row.name)) {
            m_KeyBindings[action] = Mouse(row.value);
            return KeyRead::Read;
        }
    }
    for (const auto& row : KEY_NAMES) {
        if (buffer.IsKeyword(row.name)) {
            m_KeyBindings[action] = Key(row.value);
            return KeyRead::Read;
        }
    }
    // The key is missing and the next action follows at once: this action
    // keeps its binding and the next one is read normally.
    const std::string strNext = buffer.GetToken();
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        if (strNext == GAME_ACTION_IDS[i]) {
            return KeyRead::Unreadable;
        }
    }
    return KeyRead::EndOfSection;
}

bool CConfig::Save() {
    if (!m_bReady) {
        return false;
    }
    return m_File.Write(m_strFileName, BuildFileText(GatherLiveValues()));
}

DisplayModeRecord CConfig::GetDisplayMode(uint8_t u8Which, bool bFullScreen) const {
    if (u8Which == 1) {
        return bFullScreen ? m_FullScreenMode : m_WindowedMode;
    }
    return bFullScreen ? m_DefaultFullScreenMode : m_DefaultWindowedMode;
}

bool CConfig::IsStorableText(const std::string& strText) {
    for (size_t i = 0; i < strText.size(); ++i) {
        const char c = strText[i];
        if (c == '"' || c == ';' || c == '\n' || c == '\r' || c == '\0') {
            return false;
        }
        if (c == '`' && i + 1 < strText.size() && (strText[i + 1] == 'n' || strText[i + 1] == 'N')) {
            return false;
        }
    }
    return true;
}

bool CConfig::SetPlayerName(const std::string& strName) {
    if (!IsStorableText(strName)) {
        return false;
    }
    m_strPlayerName = strName;
    return true;
}

bool CConfig::SetServerAddress(const std::string& strAddress) {
    if (!IsStorableText(strAddress)) {
        return false;
    }
    m_strServerAddress = strAddress;
    return true;
}

void CConfig::CopyToGameSettings(GameSettings& settings) const {
    settings.m_strPlayerName = m_strPlayerName;
    settings.m_strServerAddress = m_strServerAddress;
    settings.m_fDifficulty = m_fDifficulty;
}

ConfigLiveValues CConfig::GatherLiveValues() const {
    ConfigLiveValues live;
    // A subsystem that is not running (not yet started, or already shut
    // down) has nothing newer than the configured value, which stands in.
    live.m_CurrentMode = g_Display.m_bReady ? g_Display.GetDisplayMode() : GetDisplayMode(1, !m_bStartWindowed);
    live.m_fSoundVolume = g_Sound.m_bCreated ? g_Sound.m_fMasterVolume : m_fSoundVolume;
    live.m_fMusicVolume = g_Music.m_bCreated ? g_Music.m_fVolume : m_fMusicVolume;
    live.m_fCursorSpeed = g_Cursor.m_bCreated ? g_Cursor.m_fSpeed : m_fMouseSensitivity * CURSOR_SPEED_PER_SLIDER_UNIT;
    live.m_fDifficulty = g_GameSettings.m_fDifficulty;
    // A text the file cannot hold would come back changed or break the
    // lines after it, so the configured one is kept in its place.
    const std::string& strName = g_GameSettings.m_strPlayerName;
    const std::string& strAddress = g_GameSettings.m_strServerAddress;
    live.m_strPlayerName = IsStorableText(strName) ? strName : m_strPlayerName;
    live.m_strServerAddress = IsStorableText(strAddress) ? strAddress : m_strServerAddress;
    return live;
}

std::string CConfig::BuildFileText(const ConfigLiveValues& live) const {
    const bool bFullScreen = live.m_CurrentMode.m_bFullScreen != 0;
    std::string text;
    text += "[Game_Settings]\n";
    text += "Player_Name: " + QuotedOr(live.m_strPlayerName, DEFAULT_PLAYER_NAME) + "\n";
    text += "Last_IP: " + QuotedOr(live.m_strServerAddress, DEFAULT_SERVER_ADDRESS) + "\n";
    text += "\n[Startup_Mode]\n";
    text += std::string("Start_Full_Screen: ") + (bFullScreen ? "1" : "0") + "\n";
    text += std::string("ShowFPS: ") + (g_bShowFPS ? "1" : "0") + "\n";
    text += std::string("ShowDebugInfo: ") + (g_bShowDebugInfo ? "1" : "0") + "\n";
    text += std::string("Use_AI: ") + (g_bUseAI ? "1" : "0") + "\n";
    text += "\n[Display_Full]\n";
    AppendMode(text, bFullScreen ? live.m_CurrentMode : m_FullScreenMode);
    text += "\n[Display_Windowed]\n";
    AppendMode(text, bFullScreen ? m_WindowedMode : live.m_CurrentMode);
    text += "\n[Music_Volume]\n";
    text += "Volume: " + FormatFloat(Clamp01(live.m_fMusicVolume)) + "\n";
    text += "\n[Sound_Volume]\n";
    text += "Volume: " + FormatFloat(Clamp01(live.m_fSoundVolume)) + "\n";
    text += "\n[General_Settings]\n";
    text += "Difficulty: " + FormatFloat(live.m_fDifficulty) + "\n";
    text += "Mouse_Sensitivity: " + FormatFloat(live.m_fCursorSpeed) + "\n";
    text += "Gamma: 0.5\n";
    text += "\n[Input]\n";
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i) {
        text += std::string(GAME_ACTION_IDS[i]) + ": " + BindingName(m_KeyBindings[i]) + "\n";
    }
    return text;
}
