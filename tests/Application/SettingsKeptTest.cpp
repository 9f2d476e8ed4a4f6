// Every setting the shipped options pages change, changed there by mouse
// and keys as a player does, is in config.ini after each way a session
// ends: a quit by the menu, a closed window, SIGTERM and SIGHUP, each taken
// by the game's own main loop.
#include <csignal>
#include <ostream>
#include <string>

#include "Application/GameSetup.h"
#include "Application/MessageLoop.h"
#include "Core/Config.h"
#include "Display/Display.h"
#include "MenuSystem/MenuFixture.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "MenuSystem/MenuSlider.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuTextInput.h"
#include "MenuSystem/ConfigurationLink.h"
#include "Platform/StopSignals.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"

namespace {

enum class End { MenuQuit, WindowClosed, Sigterm, Sighup };

struct EndCase {
    const char* pszName;
    End end;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.pszName; }

// What the options pages were left holding.
struct Changed {
    float fMusic, fSound, fCursorSpeed;
    std::string strName;
};

class SettingsKeptTest : public ShippedMenuTest, public ::testing::WithParamInterface<EndCase> {
protected:
    void TearDown() override {
        // Installing clears a request a case left; the defaults then stand
        // for the tests after it.
        plat::InstallStopSignals();
        plat::RestoreDefaultStopSignals();
        ShippedMenuTest::TearDown();
    }

    // Grabs the knob and lets it go fDx menu points to the right.
    void Drag(const char* pszSlider, float fDx) {
        auto* pKnob = Object<CMenuSlider>(pszSlider);
        ASSERT_NE(pKnob, nullptr) << pszSlider;
        const float fY = (pKnob->m_fY + 4.0f) / 480.0f;
        const float fX = pKnob->m_fX + 2.0f;
        g_Cursor.SetPos(fX / 640.0f, fY);
        Frame(16);
        Keys().SetButton(0, true);
        Frame(16);
        for (float fStep : {fDx / 2, fDx}) {
            g_Cursor.SetPos((fX + fStep) / 640.0f, fY);
            Frame(16);
        }
        Keys().SetButton(0, false);
        Frames(2);
    }

    // Both volumes, the mouse speed, a key, the name and the display mode,
    // each away from what a first start has.
    Changed ChangeEverySetting() {
        Frames(2);
        Tap(SCAN_ESC);
        ClickOn(*Object<CMenuText>("TitleTextOptions"));
        EXPECT_EQ(Current(), "options");
        // First the display and the name: each saves the file and reads it
        // back, which would keep what was changed before it.
        Tap(SCAN_1);
        EXPECT_EQ(Current(), "options_display");
        Tap(SCAN_3);
        Tap(SCAN_Z);
        Tap(SCAN_1);
        Tap(SCAN_ESC);
        EXPECT_EQ(Current(), "options");
        ClickOn(*Object<CMenuText>("OptionsNameText"));
        EXPECT_EQ(Current(), "options_name");
        MenuTest::Tap(SCAN_Q);
        Tap(SCAN_ESC);

        ClickOn(*Object<CMenuText>("OptionsControlsText"));
        EXPECT_EQ(Current(), "options_controls");
        auto* pKeys = Object<CConfigurationLink>("ControlsKeys");
        auto* pKey =
            static_cast<CMenuInputConfigText*>(static_cast<CMenuObjectLink*>(pKeys->m_SubObjects[0])->m_SubObjects[1]);
        ClickOn(*pKey);
        MenuTest::Tap(SCAN_X);
        Tap(SCAN_ESC);
        EXPECT_EQ(Current(), "options");
        // The sliders last: nothing reads the file back after them.
        Drag("OptionsMusicSlider", -40.0f);
        Drag("OptionsEffectsSlider", -60.0f);
        Drag("OptionsMouseSlider", 50.0f);
        Tap(SCAN_ESC);
        EXPECT_EQ(Current(), "main");
        return {g_Music.m_fVolume, g_Sound.m_fMasterVolume, g_Cursor.m_fSpeed, g_GameSettings.m_strPlayerName};
    }

    void EndTheSession(End end) {
        switch (end) {
            case End::MenuQuit:
                Tap(SCAN_ESC);
                ASSERT_EQ(Current(), "quit") << "the title offers no quit";
                ClickOn(*Object<CMenuText>("QuitYesText"));
                break;
            case End::WindowClosed: {
                plat::WindowEvent close;
                close.type = plat::WindowEventType::Close;
                Window().Push(close);
                break;
            }
            case End::Sigterm:
            case End::Sighup:
                plat::InstallStopSignals();
                std::raise(end == End::Sigterm ? SIGTERM : SIGHUP);
                break;
        }
        RunMessageLoop();
        ASSERT_TRUE(g_Game.Shutdown());
    }
};

TEST_P(SettingsKeptTest, EverySettingTheOptionsChangeIsSaved) {
    const CConfig first;
    const Changed changed = ChangeEverySetting();
    ASSERT_NE(changed.fMusic, first.m_fMusicVolume);
    ASSERT_NE(changed.fSound, first.m_fSoundVolume);
    ASSERT_NE(changed.fCursorSpeed, first.m_fMouseSensitivity * 0.003f);
    ASSERT_NE(changed.strName, first.m_strPlayerName);

    EndTheSession(GetParam().end);

    CConfig saved;
    ASSERT_TRUE(saved.Load((m_Dir.Path() / "config.ini").string()));
    const std::string file = m_Dir.Read("config.ini");
    EXPECT_NEAR(saved.m_fMusicVolume, changed.fMusic, 1e-3f) << "the music volume was lost:\n" << file;
    EXPECT_NEAR(saved.m_fSoundVolume, changed.fSound, 1e-3f) << "the effects volume was lost:\n" << file;
    EXPECT_NEAR(saved.m_fMouseSensitivity * 0.003f, changed.fCursorSpeed, 1e-5f)
        << "the mouse speed was lost:\n" << file;
    EXPECT_EQ(saved.m_KeyBindings[0], 0x100 | SCAN_X) << "the rebound key was lost:\n" << file;
    EXPECT_EQ(saved.m_strPlayerName, changed.strName) << "the name was lost:\n" << file;
    EXPECT_EQ(saved.m_bStartWindowed, 1) << "the display mode was lost:\n" << file;
    EXPECT_EQ(saved.GetDisplayMode(1, false).m_u16Width, 1024) << "the display mode was lost:\n" << file;
    EXPECT_EQ(m_Dir.Read("log.txt").find("Couldn't"), std::string::npos) << m_Dir.Read("log.txt");
}

INSTANTIATE_TEST_SUITE_P(Ends, SettingsKeptTest,
                         ::testing::Values(EndCase{"AQuitByTheMenu", End::MenuQuit},
                                           EndCase{"AClosedWindow", End::WindowClosed},
                                           EndCase{"Sigterm", End::Sigterm}, EndCase{"Sighup", End::Sighup}),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
