// Which settings files count as damaged: every file the game writes, and
// every edit that loses nothing, reads without a word; a file that loses
// settings is named in the log with what could not be read.
#include "Core/Config.h"

#include "Application/GameSetup.h"
#include "Core/Log.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

// The file a save writes from the given configuration.
std::string WrittenFile(const CConfig& config) { return config.BuildFileText(config.GatherLiveValues()); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct FileCase {
    const char* pszName;
    std::string text;
    const char* pszReason;  // nullptr: not damaged
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.pszName; }

std::vector<FileCase> Cases() {
    const std::string written = WrittenFile(CConfig());
    CConfig changed;
    changed.SetPlayerName("Ace, of Spades");
    changed.m_KeyBindings.fill(0x208);  // every action on the mouse wheel
    changed.m_KeyBindings[1] = 0;       // one unbound
    changed.m_bStartWindowed = 1;
    g_GameSettings.m_strPlayerName = "Ace, of Spades";
    g_GameSettings.m_fDifficulty = 0.9f;
    const std::string changedFile = WrittenFile(changed);
    g_GameSettings = GameSettings();
    return {
        {"AsTheGameWritesIt", written, nullptr},
        {"WithPlayerChanges", changedFile, nullptr},
        {"WithCrLfLineEnds", Replaced(written, "\n", "\r\n"), nullptr},
        {"WithCommentsAndHeadersInLowerCase", "; mine\n" + Replaced(written, "[Input]", "[input] ; keys"), nullptr},
        // The menus let a volume go to 0; the file is read with a clamp.
        {"WithValuesOutOfRange",
         Replaced(Replaced(written, "Volume: 1\n", "Volume: 0\n"), "Width: 800", "Width: 65535"), nullptr},
        {"WithABadValue", Replaced(written, "Width: 640", "Width: wide"), "1 word was not understood;"},
        {"WithANumberTooLarge", Replaced(written, "Refresh_Rate: 0\n\n[Display_W", "Refresh_Rate: 300\n\n[Display_W"),
         "1 word was not understood;"},
        // An unknown key ends its section: the keys after it are lost.
        {"WithAnUnknownKey", Replaced(written, "Mouse_Sensitivity:", "Brightness: 2\nMouse_Sensitivity:"),
         "6 words were not understood;"},
        // A player's own file may give only the settings to change; the
        // others keep their defaults.
        {"WithoutItsLastSection", written.substr(0, written.find("[Input]")), nullptr},
        {"AsTheReadmeStartsInAWindow", "[Startup_Mode]\nStart_Full_Screen: 0\n", nullptr},
        {"WithOnlyAVolumeAndAKey", "[Music_Volume]\nVolume: 0.2\n[Input]\nFIRE: k\n", nullptr},
        {"WithOnlyGarbage", "hello there\n", "none of its settings could be read (2 words were not understood);"},
        {"WithWordsBeforeTheFirstSection", "hello there\n" + written, "2 words were not understood;"},
        {"OfBlanksOnly", " \n\n ; nothing\n", "it holds no settings;"},
        // Cut inside the last key's name: "E" is a key name of its own, but
        // the line is not read and the key keeps its default.
        {"CutInsideItsLastLine", written.substr(0, written.rfind("MENU_SHOW: ") + 12),
         "its last line is cut short;"},
        {"WithoutItsLastLineEnd", written.substr(0, written.size() - 1), "its last line is cut short;"},
    };
}

class ConfigDamageTest : public ::testing::TestWithParam<FileCase> {
protected:
    void SetUp() override { g_Log.Open("log.txt"); }
    void TearDown() override { g_Log.Release(); }

    TempDir m_Dir;
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

TEST_P(ConfigDamageTest, OnlyAFileThatLosesSettingsIsReported) {
    const FileCase& c = GetParam();
    m_Dir.Write("config.ini", c.text);
    CConfig config;
    ASSERT_TRUE(config.Load("config.ini"));
    const std::string log = m_Dir.Read("log.txt");
    if (!c.pszReason) {
        EXPECT_EQ(log.find("Couldn't"), std::string::npos) << log;
        ASSERT_TRUE(config.Save());
        EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "config.ini.bad"));
        return;
    }
    EXPECT_NE(log.find(std::string("Couldn't read the settings file config.ini: ") + c.pszReason), std::string::npos)
        << log;
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "config.ini.bad"));  // kept by the save only
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(m_Dir.Read("config.ini.bad"), c.text);
    EXPECT_EQ(m_Dir.Read("config.ini"), WrittenFile(config));

    // Read again after the save, as the display menus do: whole now.
    config.m_bCreated = 0;
    config.m_bReady = 0;
    ASSERT_TRUE(config.Load("config.ini"));
    const std::string after = m_Dir.Read("log.txt");
    EXPECT_EQ(after.find("Couldn't", log.find("Couldn't") + 1), std::string::npos) << after;
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigDamageTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
