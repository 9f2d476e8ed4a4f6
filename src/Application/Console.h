#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "Core/StdInterface.h"

class CFullKeyboard;

// Debug options the console sets: the vectors flag nothing draws yet, and
// how far along a ship's aim ray its shots and the hammer aim when the ray
// touches nothing.
extern uint8_t g_bShowVectors;
extern float g_fCursorDist;
inline constexpr float DEFAULT_CURSOR_DIST = 360.0f;

enum ConsoleVariableType : uint8_t {
    CONSOLE_VARIABLE_INT32 = 0,
    CONSOLE_VARIABLE_BYTE = 1,
    CONSOLE_VARIABLE_FUNCTION = 2,
    CONSOLE_VARIABLE_FLOAT = 3,
};

struct ConsoleVariable {
    void* pData = nullptr;
    uint8_t u8Type = CONSOLE_VARIABLE_INT32;
    void (*pfnFunction)() = nullptr;
};

// The console's input and its replies, a ring of 20 lines.
struct ConsoleHistory {
    static constexpr uint32_t LINES = 20;
    std::array<std::string, LINES> m_Lines;
    uint32_t m_u32Current = 0;

    std::string& Current() { return m_Lines[m_u32Current]; }
    // The next line becomes current, emptied.
    void Advance() {
        m_u32Current = (m_u32Current + 1) % LINES;
        m_Lines[m_u32Current].clear();
    }
};

inline constexpr uint32_t CONSOLE_LINE_LENGTH = 80;
inline constexpr float CONSOLE_TOGGLE_SECONDS = 0.6f;
inline constexpr uint32_t CONSOLE_SCRIPT_DEPTH = 8;
inline constexpr const char* CONSOLE_SCRIPT_FOLDER = "Scripts\\ConsoleScripts\\";

// The developer console: no display of its own, opened and closed with the
// grave key, a command line with a small language (SET, TAKE SCREENSHOT,
// SCRIPT) answering in its history.
class CConsole : public CStdInterface {
public:
    CConsole();

    bool Reset() override;

    bool Init(const uint8_t* pu8KeyHistory, CFullKeyboard* pKeyboard);
    void RegisterVariable(const std::string& strName, void* pData, uint8_t u8Type);
    void RegisterFunction(const std::string& strName, void (*pfnFunction)());

    void Update(float fFrameSeconds);
    // Closed when its match ends, so it takes no typing in the next one.
    void Close();
    // Reads the command into the three parse levels and the argument.
    void ParseCommand();
    // Parses the command and calls its handler.
    void RunCommand();
    // Runs each line of the file as a command; false when it cannot be read.
    bool RunScript(const std::string& strPath);

    void OnSetVariable();
    void OnSetDisplayMode();
    void OnTakeScreenshot();
    void OnScript();

    const uint8_t* m_pu8KeyHistory;
    CFullKeyboard* m_pKeyboard;
    uint32_t m_u32Color;
    uint8_t m_bOpen;
    float m_fToggleTimer;
    int32_t m_s32ParseLevel[3];
    std::string m_strArgument;
    std::map<std::string, ConsoleVariable> m_Variables;
    ConsoleHistory m_History;
    uint32_t m_u32Cursor;
    std::string m_strCommand;

private:
    using Handler = void (CConsole::*)();
    using HandlerTable = std::array<Handler, 10>;

    // Advances, writes the reply as the current line, advances again.
    void Reply(const std::string& strText);
    // The next word of the command, removed from it.
    std::string NextWord();
    // An unsigned number at the start of the command, removed from it:
    // "0X" and hex digits, a leading 0 for octal, else decimal.
    bool ParseInteger(uint32_t& u32Out);
    bool ParseDecimal(float& fOut);
    void Dispatch(const HandlerTable& table, int32_t s32Level);
    void DispatchSecondLevel();
    void DispatchThirdLevel();

    HandlerTable m_FirstLevel{};
    HandlerTable m_SecondLevel{};
    HandlerTable m_ThirdLevel{};
    uint32_t m_u32ScriptDepth;
};

extern CConsole g_Console;
