// The key-file hook presses keys in the game's own keyboard, as a player
// would: every key name of the [Input] bindings, PAUSE and a scan code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Application/TestHooks.h"
#include "Definitions/InputTables.h"
#include "Input/Input.h"
#include "Platform/Window.h"
#include "Support/TempDir.h"

namespace {

class KeyFileHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_Input.Create());
        ::setenv("QUORVEX_KEY_FILE", KeyFile().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QUORVEX_KEY_FILE");
        g_Input.Release();
        g_Input.Reset();
    }
    std::string KeyFile() const { return (m_Dir.Path() / "keys.txt").string(); }
    void Write(const std::string& strLines) { std::ofstream(KeyFile(), std::ios::app) << strLines; }
    // One frame as the message loop runs it: the hook, then the game's read.
    uint8_t Frame(CFrameHooks& hooks, uint8_t u8Key, bool bRead = true) {
        hooks.BeforeEvents();
        if (bRead) EXPECT_TRUE(g_Input.Update());
        return g_Input.m_Keyboard.m_u8KeyHistory[u8Key];
    }
    TempDir m_Dir;
};

TEST_F(KeyFileHookTest, EveryKeyNameOfTheBindingsIsPressedOnceInTheGamesKeyboard) {
    CFrameHooks hooks;
    struct Line {
        std::string strText;
        uint8_t u8Key;
    };
    std::vector<Line> lines;
    for (const auto& row : KEY_NAMES)
        if (row.value != 0) lines.push_back({row.name, row.value});
    lines.push_back({"PAUSE", plat::SCAN_PAUSE});
    lines.push_back({"30", 30});
    std::string strAll;
    for (const Line& line : lines) strAll += line.strText + "\n";
    Write(strAll);
    for (const Line& line : lines) {
        EXPECT_EQ(Frame(hooks, line.u8Key), KEY_HISTORY_DOWN)
            << "the line \"" << line.strText << "\" did not press its key in the game's keyboard";
        EXPECT_EQ(Frame(hooks, line.u8Key), 0) << "the key of \"" << line.strText << "\" was not let go";
    }
}

// A frame that reads no keys (a help screen shows) does not lose the
// press; nor does a line that waits behind the held key.
TEST_F(KeyFileHookTest, AKeyWaitsForTheKeyboardToReadIt) {
    CFrameHooks hooks;
    Write("ESCAPE\nESCAPE\n");
    Frame(hooks, plat::SCAN_ESCAPE, false);
    Frame(hooks, plat::SCAN_ESCAPE, false);
    EXPECT_EQ(Frame(hooks, plat::SCAN_ESCAPE), KEY_HISTORY_DOWN) << "a press no frame read was let go unread";
    EXPECT_EQ(Frame(hooks, plat::SCAN_ESCAPE), 0) << "the second line did not wait for the first key's release";
    EXPECT_EQ(Frame(hooks, plat::SCAN_ESCAPE), KEY_HISTORY_DOWN) << "the second ESCAPE was lost";
}

}  // namespace
