/*
 * Runs a text console: Update opens and closes it and edits the current history line, and Enter
 * turns that line into a command. RunCommand then works in two steps: ParseCommand cuts words off
 * m_strCommand and leaves a code per level in m_s32ParseLevel, and Dispatch follows those codes
 * through a handler table per level. Handlers read what is left of m_strCommand, so parsing has to
 * come first. Script lines take the same path through RunCommand, one after another. Init has to
 * run after Reset, since Reset empties the variable table and leaves the console not ready.
 */
#include "Application/Console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Application/ConsolePilots.h"
#include "Application/FullKeyboard.h"
#include "Core/Config.h"
#include "Display/Display.h"
#include "Display/DisplayModeRecord.h"
#include "Platform/Files.h"

uint8_t g_bShowVectors = 0;
float g_fCursorDist = DEFAULT_CURSOR_DIST;
CConsole g_Console;

namespace {

// Parse-level codes.
constexpr int32_t PARSE_ERROR = 0;
constexpr int32_t PARSE_PLAYER = 2;
// Each code is an index into the table of its own level, so numbers may repeat across levels: 4 is
// SET at the first and a variable at the second.
constexpr int32_t PARSE_SET = 4;
constexpr int32_t PARSE_VARIABLE = 4;
constexpr int32_t PARSE_TAKE = 5;
constexpr int32_t PARSE_SCRIPT = 6;
constexpr int32_t PARSE_SCREENSHOT = 6;
constexpr int32_t PARSE_MESH = 6;
constexpr int32_t PARSE_DISPLAYMODE = 7;

constexpr uint32_t CONSOLE_COLOR = 0xAF0000FF;

// The zero byte counts because the parsers read through c_str(), where it marks the end of the
// command.
bool EndsNumber(char c) { return c == '\0' || c == ' ' || c == ','; }

std::string UpperCase(std::string strText) {
    for (char& c : strText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strText;
}

void DoNothing() {}

}  // namespace

CConsole::CConsole() : m_pu8KeyHistory(nullptr), m_pKeyboard(nullptr) {
    Reset();
    m_FirstLevel[PARSE_SET] = &CConsole::DispatchSecondLevel;
    m_FirstLevel[PARSE_TAKE] = &CConsole::DispatchSecondLevel;
    m_FirstLevel[PARSE_SCRIPT] = &CConsole::OnScript;
    m_SecondLevel[PARSE_PLAYER] = &CConsole::DispatchThirdLevel;
    m_SecondLevel[PARSE_VARIABLE] = &CConsole::OnSetVariable;
    m_SecondLevel[PARSE_SCREENSHOT] = &CConsole::OnTakeScreenshot;
    m_SecondLevel[PARSE_DISPLAYMODE] = &CConsole::OnSetDisplayMode;
    // "SET PLAYER MESH <name>" is accepted and does nothing.
}

// The handler tables and the two keyboard pointers stay as they are; Update does nothing until
// Init sets m_bReady again.
bool CConsole::Reset() {
    m_u32Color = CONSOLE_COLOR;
    m_bOpen = 0;
    m_fToggleTimer = 0.0f;
    for (int32_t& s32Level : m_s32ParseLevel) s32Level = PARSE_ERROR;
    m_strArgument.clear();
    m_Variables.clear();
    m_History = ConsoleHistory{};
    m_u32Cursor = 0;
    m_strCommand.clear();
    m_u32ScriptDepth = 0;
    // The debug options it set go with it: a next start draws and aims as
    // a fresh one.
    g_bShowVectors = 0;
    g_fCursorDist = DEFAULT_CURSOR_DIST;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

// Keeps both pointers without taking ownership, so what they point to has to outlive their use
// here.
bool CConsole::Init(const uint8_t* pu8KeyHistory, CFullKeyboard* pKeyboard) {
    m_pu8KeyHistory = pu8KeyHistory;
    m_pKeyboard = pKeyboard;
    m_u32Color = CONSOLE_COLOR;
    m_bCreated = 1;
    m_bReady = 1;
    RegisterVariable("CONSOLECOLOR", &m_u32Color, CONSOLE_VARIABLE_INT32);
    RegisterVariable("SHOWDEBUGMSGS", &g_bShowDebugInfo, CONSOLE_VARIABLE_BYTE);
    RegisterVariable("SHOWVECTORS", &g_bShowVectors, CONSOLE_VARIABLE_BYTE);
    RegisterVariable("CURSORDIST", &g_fCursorDist, CONSOLE_VARIABLE_FLOAT);
    RegisterFunction("AIINPUT", GivePlayerShipToComputer);
    RegisterFunction("PLAYERINPUT", GivePlayerShipBack);
    RegisterFunction("TEST", DoNothing);
    return true;
}

// The type decides how OnSetVariable writes through pData, so it must match the real object, which
// has to live as long as its entry. A name registered twice keeps the later entry.
void CConsole::RegisterVariable(const std::string& strName, void* pData, uint8_t u8Type) {
    m_Variables[strName] = ConsoleVariable{pData, u8Type, nullptr};
}

void CConsole::RegisterFunction(const std::string& strName, void (*pfnFunction)()) {
    m_Variables[strName] = ConsoleVariable{nullptr, CONSOLE_VARIABLE_FUNCTION, pfnFunction};
}

void CConsole::Update(float fFrameSeconds) {
    if (!m_bReady || !m_pu8KeyHistory || !m_pKeyboard) return;
    if (!m_bOpen) {
        // The timer has to run out between two toggles, so a key still down from opening does not
        // close the console in the next frame.
        if (m_fToggleTimer == 0.0f && m_pu8KeyHistory[KEY_CODE_GRAVE] != 0) {
            m_bOpen = 1;
            m_fToggleTimer = CONSOLE_TOGGLE_SECONDS;
            // Keys held for flying as it opens are no command's letters.
            m_pKeyboard->BeginTyping();
        }
    } else if (m_fToggleTimer == 0.0f && m_pKeyboard->m_fHoldTime[KEY_CODE_GRAVE] != 0.0f) {
        m_bOpen = 0;
        m_fToggleTimer = CONSOLE_TOGGLE_SECONDS;
        ++m_pKeyboard->m_s32PendingReleases;
    } else {
        std::string& strLine = m_History.Current();
        switch (EditTextLine(*m_pKeyboard, strLine, m_u32Cursor, CONSOLE_LINE_LENGTH)) {
            case EDIT_TEXT_ENTER:
                if (!strLine.empty()) {
                    // Commands are parsed from a capital copy, so the history keeps the line as
                    // typed.
                    m_strCommand = UpperCase(strLine);
                    RunCommand();
                }
                break;
            case EDIT_TEXT_LEFT:
                if (m_u32Cursor > 0) --m_u32Cursor;
                break;
            case EDIT_TEXT_RIGHT:
                if (m_u32Cursor < m_History.Current().size()) ++m_u32Cursor;
                break;
            default:
                break;
        }
    }
    // Clamping at zero is what lets the tests above compare the timer with exactly 0.0f.
    m_fToggleTimer = std::max(0.0f, m_fToggleTimer - fFrameSeconds);
}

void CConsole::Close() {
    if (!m_bOpen) return;
    m_bOpen = 0;
    m_fToggleTimer = 0.0f;
    if (m_pKeyboard) ++m_pKeyboard->m_s32PendingReleases;
}

std::string CConsole::NextWord() {
    // With no word left the search gives npos, which min turns into the end of the text, and the
    // result is an empty word.
    const size_t uStart = std::min(m_strCommand.find_first_not_of(' '), m_strCommand.size());
    size_t uEnd = m_strCommand.find(' ', uStart);
    if (uEnd == std::string::npos) uEnd = m_strCommand.size();
    std::string strWord = m_strCommand.substr(uStart, std::min<size_t>(uEnd - uStart, CONSOLE_LINE_LENGTH));
    m_strCommand.erase(0, uEnd);
    return strWord;
}

// "SET CURSORDIST 2.5" gives the codes 4, 4, 0 and the argument CURSORDIST, and leaves " 2.5" for
// ParseDecimal.
void CConsole::ParseCommand() {
    for (int32_t& s32Level : m_s32ParseLevel) s32Level = PARSE_ERROR;
    m_strArgument.clear();
    bool bError = false;
    const std::string strFirst = NextWord();
    if (strFirst == "SET") {
        m_s32ParseLevel[0] = PARSE_SET;
        const std::string strWord = NextWord();
        if (strWord == "PLAYER") {
            m_s32ParseLevel[1] = PARSE_PLAYER;
            if (NextWord() == "MESH") {
                m_strArgument = NextWord();
                m_s32ParseLevel[2] = PARSE_MESH;
            } else {
                bError = true;
            }
        } else if (strWord == "DISPLAYMODE") {
            m_s32ParseLevel[1] = PARSE_DISPLAYMODE;
        } else {
            // Any other word is taken for a variable name here; OnSetVariable looks it up and
            // rejects an unknown one.
            m_strArgument = strWord;
            m_s32ParseLevel[1] = PARSE_VARIABLE;
        }
    } else if (strFirst == "TAKE") {
        m_s32ParseLevel[0] = PARSE_TAKE;
        if (NextWord() == "SCREENSHOT") {
            m_s32ParseLevel[1] = PARSE_SCREENSHOT;
        } else {
            bError = true;
        }
    } else if (strFirst == "SCRIPT") {
        m_strArgument = NextWord();
        m_s32ParseLevel[0] = PARSE_SCRIPT;
    } else {
        bError = true;
    }
    if (bError) {
        // Deeper levels may already hold a code, but clearing the first is enough, as the
        // constructor sets no handler at 0.
        m_s32ParseLevel[0] = PARSE_ERROR;
        Reply("Invalid command");
    }
}

void CConsole::RunCommand() {
    // Reply moves the current history line, so comparing with this value shows afterwards whether
    // the command answered.
    const uint32_t u32CommandLine = m_History.m_u32Current;
    ParseCommand();
    Dispatch(m_FirstLevel, m_s32ParseLevel[0]);
    // A command that gave no reply leaves its line as it was typed: the
    // next one starts on a fresh line all the same.
    if (m_History.m_u32Current == u32CommandLine) {
        m_History.Advance();
        m_u32Cursor = 0;
    }
}

// A code outside the table or without a handler is ignored, which is how a failed parse and SET
// PLAYER MESH end.
void CConsole::Dispatch(const HandlerTable& table, int32_t s32Level) {
    if (s32Level >= 0 && s32Level < static_cast<int32_t>(table.size()) && table[s32Level]) (this->*table[s32Level])();
}

void CConsole::DispatchSecondLevel() { Dispatch(m_SecondLevel, m_s32ParseLevel[1]); }

void CConsole::DispatchThirdLevel() { Dispatch(m_ThirdLevel, m_s32ParseLevel[2]); }

void CConsole::Reply(const std::string& strText) {
    // The first step leaves the command's own line standing; the second opens a fresh line for
    // typing below the reply.
    m_History.Advance();
    m_History.Current() = strText;
    m_History.Advance();
    m_u32Cursor = 0;
}

// Takes an unsigned number off the front of the command: 0X1F is 31, 017 is octal 15, 12AB is 12
// and 12G fails. On failure neither the command nor the output changes.
bool CConsole::ParseInteger(uint32_t& u32Out) {
    const size_t uStart = std::min(m_strCommand.find_first_not_of(' '), m_strCommand.size());
    const char* pszText = m_strCommand.c_str() + uStart;
    if (!std::isdigit(static_cast<unsigned char>(*pszText))) return false;
    const bool bHex = pszText[0] == '0' && pszText[1] == 'X' && std::isxdigit(static_cast<unsigned char>(pszText[2]));
    const char* pszDigits = bHex ? pszText + 2 : pszText;
    // The number runs over hex digits whatever its base, so a decimal
    // followed by A to F reads as its decimal part; any other letter makes
    // it no number.
    size_t uLength = 0;
    while (std::isxdigit(static_cast<unsigned char>(pszDigits[uLength]))) ++uLength;
    if (!EndsNumber(pszDigits[uLength])) return false;
    const int base = bHex ? 16 : (pszText[0] == '0' ? 8 : 10);
    // strtoull sets errno on overflow but does not clear it, so an older error would pass for one
    // of this call.
    errno = 0;
    const unsigned long long u64 = std::strtoull(pszDigits, nullptr, base);
    if (errno == ERANGE || u64 > 0xFFFFFFFFull) return false;
    u32Out = static_cast<uint32_t>(u64);
    m_strCommand.erase(0, static_cast<size_t>(pszDigits + uLength - m_strCommand.c_str()));
    return true;
}

// The fixed format takes no exponent, so 1E5 stops at the E and fails, as do -1 and .5 at the
// digit test; 2.5 passes. As with ParseInteger, a failure leaves the command and the output alone.
bool CConsole::ParseDecimal(float& fOut) {
    const size_t uStart = std::min(m_strCommand.find_first_not_of(' '), m_strCommand.size());
    const char* pszText = m_strCommand.c_str() + uStart;
    const char* pszEnd = m_strCommand.c_str() + m_strCommand.size();
    if (!std::isdigit(static_cast<unsigned char>(*pszText))) return false;
    float fValue = 0.0f;
    const auto [pszStop, error] = std::from_chars(pszText, pszEnd, fValue, std::chars_format::fixed);
    if (error != std::errc() || !EndsNumber(*pszStop) || !std::isfinite(fValue)) return false;
    fOut = fValue;
    m_strCommand.erase(0, static_cast<size_t>(pszStop - m_strCommand.c_str()));
    return true;
}

void CConsole::OnSetVariable() {
    const auto found = m_Variables.find(m_strArgument);
    if (found == m_Variables.end()) {
        Reply("Invalid command");
        return;
    }
    const ConsoleVariable& variable = found->second;
    if (variable.u8Type == CONSOLE_VARIABLE_FUNCTION) {
        if (variable.pfnFunction) variable.pfnFunction();
    } else if (variable.u8Type == CONSOLE_VARIABLE_FLOAT) {
        float fValue = 0.0f;
        if (!ParseDecimal(fValue)) {
            Reply("Invalid integar");
            return;
        }
        *static_cast<float*>(variable.pData) = fValue;
    } else {
        uint32_t u32Value = 0;
        // A byte takes only what fits in it.
        if (!ParseInteger(u32Value) || (variable.u8Type == CONSOLE_VARIABLE_BYTE && u32Value > 0xFF)) {
            Reply("Invalid integar");
            return;
        }
        if (variable.u8Type == CONSOLE_VARIABLE_BYTE) {
            *static_cast<uint8_t*>(variable.pData) = static_cast<uint8_t>(u32Value);
        } else {
            *static_cast<uint32_t*>(variable.pData) = u32Value;
        }
    }
    Reply(found->first + " set successfully");
}

// Takes six numbers split by commas, such as "1, 0, 1280, 720, 32, 60": full screen, vertical
// sync, width, height, bits per pixel, refresh rate. The mode is applied only when all six pass.
void CConsole::OnSetDisplayMode() {
    uint32_t u32Values[6] = {};
    bool bValid = true;
    for (int i = 0; i < 6 && bValid; ++i) {
        if (i > 0) {
            const size_t uComma = m_strCommand.find_first_not_of(' ');
            bValid = uComma != std::string::npos && m_strCommand[uComma] == ',';
            if (bValid) m_strCommand.erase(0, uComma + 1);
        }
        bValid = bValid && ParseInteger(u32Values[i]);
    }
    // Width and height are 16-bit, the others 8-bit.
    const uint32_t u32Limits[6] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF, 0xFF, 0xFF};
    // The limits are tested before the casts below, which would otherwise quietly cut 65537 to 1.
    for (int i = 0; i < 6 && bValid; ++i) bValid = u32Values[i] <= u32Limits[i];
    if (!bValid) {
        Reply("Invalid Display Mode");
        return;
    }
    DisplayModeRecord mode;
    mode.m_bFullScreen = u32Values[0] != 0;
    mode.m_bVSync = u32Values[1] != 0;
    mode.m_u16Width = static_cast<uint16_t>(u32Values[2]);
    mode.m_u16Height = static_cast<uint16_t>(u32Values[3]);
    mode.m_u8BitsPerPixel = static_cast<uint8_t>(u32Values[4]);
    mode.m_u8RefreshRate = static_cast<uint8_t>(u32Values[5]);
    g_Display.SetDisplayMode(mode);
}

void CConsole::OnTakeScreenshot() { g_Display.SaveScreenshot(); }

void CConsole::OnScript() {
    // Scripts live in their folder: no way out of it.
    const std::string& strName = m_strArgument;
    if (strName.empty() || strName.find_first_of("\\/") != std::string::npos ||
        strName.find("..") != std::string::npos) {
        Reply("Cannot find file");
        return;
    }
    // A script line may itself run SCRIPT; without a limit, a script that names itself would
    // recurse until the stack ran out.
    if (m_u32ScriptDepth >= CONSOLE_SCRIPT_DEPTH) {
        Reply("Script nesting too deep");
        return;
    }
    // strName refers to m_strArgument, which the script's own commands overwrite, so it must not
    // be read after this call.
    const bool bOpened = RunScript(CONSOLE_SCRIPT_FOLDER + strName);
    Reply(bOpened ? "Script Loaded Successfully" : "Cannot find file");
}

bool CConsole::RunScript(const std::string& strPath) {
    m_History.Advance();
    std::string strText;
    if (!plat::ReadTextFile(strPath, strText)) return false;
    ++m_u32ScriptDepth;
    size_t uStart = 0;
    while (uStart < strText.size()) {
        size_t uEnd = strText.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = strText.size();
        const std::string strLine = strText.substr(uStart, std::min<size_t>(uEnd - uStart, CONSOLE_LINE_LENGTH));
        uStart = uEnd + 1;
        // Skips empty lines and those of one character, such as a lone carriage return.
        if (strLine.size() < 2) continue;
        m_History.Current() = strLine;
        m_strCommand = UpperCase(strLine);
        RunCommand();
    }
    --m_u32ScriptDepth;
    return true;
}
