/*
 * Drives the global console of a headless game in two ways. Run puts a command straight into the
 * console and executes it, which a table of commands uses to check replies and effects.
 * ConsoleFrame and TypeCommand instead hold keys on the null input system and step the keyboard,
 * the text entry and the console one frame at a time. Replies are read from the history ring,
 * where the last one sits just behind the current line.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Application/Console.h"
#include "Application/FullKeyboard.h"
#include "Core/Config.h"
#include "Display/Display.h"
#include "GameHarness.h"
#include "Platform/InputNull.h"
#include "Support/FreePort.h"

namespace {

// Kept outside the fixture because the effect functions in the table are plain callables with no
// fixture object to ask.
DisplayModeRecord s_StartMode;

// The console of a game started headless; commands are run as if typed.
class ConsoleTest : public GameHarness {
protected:
    // The mode is recorded after StartGame, so ModeUnchanged compares with the mode in force when
    // the command runs.
    void SetUp() override {
        GameHarness::SetUp();
        StartGame();
        s_StartMode = g_Display.GetDisplayMode();
    }

    // The text goes into the history line as well as the command, as typing would leave it: a
    // command without a reply keeps that line, and LastReply then returns the command itself.
    static void Run(const std::string& strLine) {
        g_Console.m_History.Current() = strLine;
        g_Console.m_strCommand = strLine;
        g_Console.RunCommand();
    }
    // The line before the current one: the last reply.
    static const std::string& LastReply() {
        const ConsoleHistory& history = g_Console.m_History;
        // Adding LINES - 1 steps back by one without going below zero: from index 0 it gives LINES
        // - 1, the last slot, where an unsigned 0 - 1 would wrap to a huge number.
        return history.m_Lines[(history.m_u32Current + ConsoleHistory::LINES - 1) % ConsoleHistory::LINES];
    }
};

// An empty effect means that only the reply is checked.
struct CommandCase {
    const char* pszName;
    const char* pszCommand;
    const char* pszReply;  // nullptr: no reply, the command keeps its line
    std::function<bool()> effect;
};
// GoogleTest finds this by argument-dependent lookup when it describes a parameter; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.pszName; }

class ConsoleCommandTest : public ConsoleTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ConsoleCommandTest, RepliesAndActs) {
    Run(GetParam().pszCommand);
    // For a silent command the line before the current one is the command's own text, so that is
    // what to expect.
    EXPECT_EQ(LastReply(), GetParam().pszReply ? GetParam().pszReply : GetParam().pszCommand);
    EXPECT_EQ(g_Console.m_History.Current(), "") << "the next command starts a fresh line";
    if (GetParam().effect) {
        EXPECT_TRUE(GetParam().effect());
    }
}

bool ColorIs(uint32_t u32Color) { return g_Console.m_u32Color == u32Color; }
bool ModeIs(uint16_t u16Width, uint16_t u16Height) {
    return g_Display.GetDisplayMode().m_u16Width == u16Width && g_Display.GetDisplayMode().m_u16Height == u16Height;
}
// Runs inside the test body, after SetUp has filled s_StartMode, although the table that names it
// is built earlier.
bool ModeUnchanged() { return ModeIs(s_StartMode.m_u16Width, s_StartMode.m_u16Height); }

// The prefix picks the base: 0X is hexadecimal, a leading 0 octal (017 is 8 + 7 = 15), anything
// else decimal. In a decimal number A to F end the digits, so 12AB gives 12, while G rejects the
// whole value. The range cases sit just past the limit: 4294967296 is 2^32 and 256 is one more
// than a byte holds; a width of 70000 exceeds the 65535 of 16 bits. Rejected values must leave the
// variable as it was, such as 0xAF0000FF for the colour or 360 for the cursor distance.
INSTANTIATE_TEST_SUITE_P(
    Commands, ConsoleCommandTest,
    ::testing::Values(
        CommandCase{"Byte", "SET SHOWDEBUGMSGS 1", "SHOWDEBUGMSGS set successfully", [] { return g_bShowDebugInfo == 1; }},
        CommandCase{"Hex", "SET CONSOLECOLOR 0XFF00FF00", "CONSOLECOLOR set successfully", [] { return ColorIs(0xFF00FF00); }},
        CommandCase{"Octal", "SET CONSOLECOLOR 017", "CONSOLECOLOR set successfully", [] { return ColorIs(15); }},
        CommandCase{"DecimalThenAToF", "SET CONSOLECOLOR 12AB", "CONSOLECOLOR set successfully", [] { return ColorIs(12); }},
        CommandCase{"DecimalThenOtherLetter", "SET CONSOLECOLOR 12G", "Invalid integar", [] { return ColorIs(0xAF0000FF); }},
        CommandCase{"NoDigits", "SET CONSOLECOLOR", "Invalid integar", nullptr},
        CommandCase{"PastThirtyTwoBits", "SET CONSOLECOLOR 4294967296", "Invalid integar", [] { return ColorIs(0xAF0000FF); }},
        CommandCase{"PastAByte", "SET SHOWVECTORS 256", "Invalid integar", [] { return g_bShowVectors == 0; }},
        CommandCase{"FloatFromADecimal", "SET CURSORDIST 400.5", "CURSORDIST set successfully", [] { return g_fCursorDist == 400.5f; }},
        CommandCase{"FloatNotANumber", "SET CURSORDIST FAR", "Invalid integar", [] { return g_fCursorDist == 360.0f; }},
        CommandCase{"Function", "SET TEST", "TEST set successfully", nullptr},
        CommandCase{"ComputerPilotWithoutALevel", "SET AIINPUT", "AIINPUT set successfully", nullptr},
        CommandCase{"UnknownVariable", "SET NOSUCH 1", "Invalid command", nullptr},
        CommandCase{"UnknownCommand", "HELLO", "Invalid command", nullptr},
        CommandCase{"PlayerMeshIsAccepted", "SET PLAYER MESH FIGHTER", nullptr, nullptr},
        CommandCase{"PlayerWithoutMesh", "SET PLAYER HAT", "Invalid command", nullptr},
        CommandCase{"Screenshot", "TAKE SCREENSHOT", nullptr, [] { return std::filesystem::exists("shot000.bmp"); }},
        CommandCase{"TakeSomethingElse", "TAKE PICTURE", "Invalid command", [] { return !std::filesystem::exists("shot000.bmp"); }},
        CommandCase{"DisplayMode", "SET DISPLAYMODE 0, 0, 800,600,32,0", nullptr, [] { return ModeIs(800, 600); }},
        CommandCase{"DisplayModeCutShort", "SET DISPLAYMODE 0,0,800,600", "Invalid Display Mode", ModeUnchanged},
        CommandCase{"DisplayModeTooWide", "SET DISPLAYMODE 0,0,70000,600,32,0", "Invalid Display Mode", ModeUnchanged},
        CommandCase{"ScriptMissing", "SCRIPT NOTHERE.TXT", "Cannot find file", nullptr},
        CommandCase{"ScriptOutsideItsFolder", "SCRIPT ..\\CONFIG.INI", "Cannot find file", nullptr},
        CommandCase{"ScriptInASubfolder", "SCRIPT A/B.TXT", "Cannot find file", nullptr}));

TEST_F(ConsoleTest, AScriptRunsEachLineAsACommand) {
    // Mixes both line endings, an empty line and a stray x; the screenshot on the last line proves
    // that none of them stops the script. The command asks for DEBUG.TXT, so the file must be
    // found whatever its case.
    m_Dir.Write("Scripts/ConsoleScripts/Debug.txt", "SET SHOWDEBUGMSGS 1\r\n\r\nx\ntake screenshot\n");
    Run("SCRIPT DEBUG.TXT");
    EXPECT_EQ(LastReply(), "Script Loaded Successfully");
    EXPECT_EQ(g_bShowDebugInfo, 1);
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "shot000.bmp"));
}

TEST_F(ConsoleTest, ScriptsNestEightDeep) {
    // The script calls itself, so only the nesting limit ends the run.
    m_Dir.Write("Scripts/ConsoleScripts/Loop.txt", "SCRIPT LOOP.TXT\n");
    Run("SCRIPT LOOP.TXT");
    bool bTooDeep = false;
    // The whole history is searched because the message is not the last reply: the outer scripts
    // still finish and report success after it.
    for (const std::string& strLine : g_Console.m_History.m_Lines) bTooDeep |= strLine == "Script nesting too deep";
    EXPECT_TRUE(bTooDeep);
    EXPECT_EQ(LastReply(), "Script Loaded Successfully");
}

// One frame of the console with exactly these keys held.
void ConsoleFrame(std::initializer_list<uint8_t> held) {
    auto& keys = *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface());
    // Only keys missing from the list are released, so a key held in two successive frames stays
    // down between them and counts as one long press.
    for (int i = 0; i < 256; ++i)
        if (std::find(held.begin(), held.end(), i) == held.end()) keys.SetKey(static_cast<uint8_t>(i), false);
    for (uint8_t key : held) keys.SetKey(key, true);
    // The order matters: the raw key state is refreshed first, text entry works from it, the
    // console runs next, and EndFrame closes the frame once the console has had its turn.
    g_Input.m_Keyboard.Update();
    g_FullKeyboard.Update(0.1f);
    g_Console.Update(0.1f);
    g_FullKeyboard.EndFrame();
}

// Types the text a key a frame, then presses Enter.
void TypeCommand(const std::string& strText) {
    for (const char c : strText) {
        // Zero means that no key was found yet, and the search stops at the first key whose plain
        // character matches. A character without such a key fails the assert, which leaves
        // TypeCommand but not the calling test.
        uint8_t u8Key = 0;
        for (int key = 0; key < NUM_KEYBOARD_KEYS && !u8Key; ++key) {
            const char* pszPlain = g_FullKeyboard.KEYBOARD_CHARACTERS[key].pszPlain;
            if (pszPlain && pszPlain[0] == c) u8Key = static_cast<uint8_t>(key);
        }
        ASSERT_NE(u8Key, 0) << c;
        ConsoleFrame({u8Key});
        // The empty frame releases the key; without it the double e in "screenshot" would be one
        // long press.
        ConsoleFrame({});
    }
    ConsoleFrame({KEY_CODE_ENTER});
    ConsoleFrame({});
}

TEST_F(ConsoleTest, TheGraveKeyOpensTheConsoleForTyping) {
    const auto frame = ConsoleFrame;
    frame({KEY_CODE_GRAVE});
    EXPECT_TRUE(g_Console.m_bOpen);
    EXPECT_EQ(g_FullKeyboard.m_s32ActiveCount, 1);
    frame({});
    // "SET TEST", a key a frame.
    for (uint8_t key : {0x1F, 0x12, 0x14, 0x39, 0x14, 0x12, 0x1F, 0x14}) {
        frame({key});
        frame({});
    }
    EXPECT_EQ(g_Console.m_History.Current(), "set test");
    frame({KEY_CODE_ENTER});
    EXPECT_EQ(LastReply(), "TEST set successfully");
    frame({});
    for (int i = 0; i < 6; ++i) frame({});
    frame({KEY_CODE_GRAVE});
    // Grave stays down over both frames and must toggle only once: a second toggle would open the
    // console again.
    frame({KEY_CODE_GRAVE});
    EXPECT_FALSE(g_Console.m_bOpen);
    EXPECT_EQ(g_FullKeyboard.m_s32ActiveCount, 0);
}

// Commands that answer nothing leave the line to the next command.
TEST_F(ConsoleTest, EveryTypedCommandStartsOnAFreshLine) {
    ConsoleFrame({KEY_CODE_GRAVE});
    ConsoleFrame({});
    for (const char* pszQuiet : {"take screenshot", "set displaymode 0,0,800,600,32,0"}) {
        SCOPED_TRACE(pszQuiet);
        TypeCommand(pszQuiet);
        EXPECT_EQ(LastReply(), pszQuiet);
        EXPECT_EQ(g_Console.m_History.Current(), "");
        // If the silent command were still on the current line, this text would be added to its
        // end and the reply would not match.
        TypeCommand("set test");
        EXPECT_EQ(LastReply(), "TEST set successfully");
    }
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "shot000.bmp"));
    EXPECT_TRUE(ModeIs(800, 600));
}

// A console left open in a network match is closed when the match ends: the
// next match's keys are its own, and text entry has no user left.
TEST_F(ConsoleTest, TheConsoleClosesWhenItsNetworkMatchEnds) {
    // Set before StartGame so the host can take it up; a free port keeps the test from clashing
    // with other programs.
    setenv("QUORVEX_NET_PORT", std::to_string(FreePort()).c_str(), 1);
    g_GameSettings.m_s32GameMode = 5;
    g_GameSettings.m_strPlayerName = "Host";
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    ConsoleFrame({KEY_CODE_GRAVE});
    ASSERT_TRUE(g_Console.m_bOpen);
    g_Game.EndGame();
    // EndGame itself closes the console, with no frame in between; the count of text entry users
    // is checked after one more game frame.
    EXPECT_FALSE(g_Console.m_bOpen);
    Frame(16);
    EXPECT_EQ(g_FullKeyboard.m_s32ActiveCount, 0);
    // The next match: the grave key opens it afresh.
    g_Game.StartGame();
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    // Grave is still down from before the match ended. This frame releases it, so the next one is
    // a new press, and shows that a starting match does not open the console by itself.
    ConsoleFrame({});
    EXPECT_FALSE(g_Console.m_bOpen);
    ConsoleFrame({KEY_CODE_GRAVE});
    EXPECT_TRUE(g_Console.m_bOpen);
    EXPECT_EQ(g_FullKeyboard.m_s32ActiveCount, 1);
}

}  // namespace
