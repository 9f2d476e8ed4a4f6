// The shipped controls page worked by mouse and keys as a player works it:
// a key row captures only when its key is clicked, and nothing else on the
// page (the arrows, Defaults, the empty page, leaving and coming back)
// starts a capture that would take the next key pressed as a binding.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Application/MainWindow.h"
#include "Core/Config.h"
#include "Display/TextMaster.h"
#include "Input/Input.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "ShippedMenusFixture.h"

namespace {

constexpr KeyBinding KEY_S = 0x100 | SCAN_S;

class ShippedControlsTest : public ShippedMenusTest {
protected:
    // Title, Options, Controls: by clicks, as the player went.
    void OpenControlsByMouse() {
        Frames(2);
        Tap(SCAN_ESC);
        ClickOn(*Object<CMenuText>("TitleTextOptions"));
        ASSERT_EQ(Current(), "options");
        ClickOn(*Object<CMenuText>("OptionsControlsText"));
        ASSERT_EQ(Current(), "options_controls");
    }

    static CConfigurationLink& KeyList() { return *Object<CConfigurationLink>("ControlsKeys"); }

    static CMenuObjectLink& Row(size_t uRow) { return *static_cast<CMenuObjectLink*>(KeyList().m_SubObjects[uRow]); }
    static CMenuText& Label(size_t uRow) { return *static_cast<CMenuText*>(Row(uRow).m_SubObjects[0]); }
    static CMenuInputConfigText& Key(size_t uRow) {
        return *static_cast<CMenuInputConfigText*>(Row(uRow).m_SubObjects[1]);
    }

    static size_t CapturingRows() {
        size_t uCount = 0;
        for (size_t uRow = 0; uRow < KeyList().m_SubObjects.size(); ++uRow) uCount += Key(uRow).m_bCapturing;
        return uCount;
    }

    // The up arrow is the down arrow's picture turned over: it reaches up
    // from its place.
    static float UpArrowY() { return Object<CMenuImage>("ControlsUp")->m_fY - 4.0f; }

    // Rows lit up as the pointer lights the one it is over.
    static size_t LitRows() {
        size_t uCount = 0;
        for (size_t uRow = 0; uRow < KeyList().m_SubObjects.size(); ++uRow) uCount += Row(uRow).IsActivated();
        return uCount;
    }

    // Points at virtual (x, y) and clicks there, then lets the page settle.
    void ClickAtPoint(float fX, float fY) {
        g_Cursor.SetPos(fX / 640.0f, fY / 480.0f);
        Frame(16);
        Keys().SetButton(0, true);
        Frame(16);
        Keys().SetButton(0, false);
        Frames(45);
    }

    // What the game, config.ini's copy in memory and every key text hold,
    // action by action.
    static std::vector<KeyBinding> Bindings() {
        std::vector<KeyBinding> bindings;
        for (size_t uRow = 0; uRow < GAME_ACTION_COUNT; ++uRow) {
            EXPECT_EQ(g_Input.m_KeyBindings[uRow], g_Config.m_KeyBindings[uRow]) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(Key(uRow).DataHigh(), g_Config.m_KeyBindings[uRow]) << GAME_ACTION_IDS[uRow];
            bindings.push_back(g_Config.m_KeyBindings[uRow]);
        }
        return bindings;
    }

    static std::vector<KeyBinding> DefaultsWith(size_t uRow, KeyBinding binding) {
        std::vector<KeyBinding> bindings(g_Config.m_DefaultKeyBindings.begin(), g_Config.m_DefaultKeyBindings.end());
        bindings[uRow] = binding;
        return bindings;
    }

    // Clicks the row's key (the list shows it) and presses the new one.
    void Rebind(size_t uRow, uint8_t u8Scan) {
        ClickOn(Key(uRow));
        ASSERT_TRUE(Key(uRow).m_bCapturing) << GAME_ACTION_IDS[uRow];
        ASSERT_EQ(Key(uRow).m_strText, "");
        MenuTest::Tap(u8Scan);
        Frames(45);
        ASSERT_FALSE(Key(uRow).m_bCapturing);
        ASSERT_EQ(g_Config.m_KeyBindings[uRow], 0x100 | u8Scan);
    }

    // A key as the window and the keyboard both meet it, then a few frames.
    void PressAsTheWindowSeesIt(uint8_t u8Scan, bool bDown, bool bAlt) {
        Keys().SetKey(u8Scan, bDown);
        plat::WindowEvent event;
        event.type = bDown ? plat::WindowEventType::KeyDown : plat::WindowEventType::KeyUp;
        event.scanCode = u8Scan;
        event.alt = bAlt;
        HandleWindowEvent(event);
        Frames(3);
    }

    // The texts the next frame draws.
    std::vector<std::string> DrawnTexts() {
        g_TextMaster.Clear(TEXT_CLEAR_STRINGS);
        Frame(16);
        std::vector<std::string> texts;
        for (const CachedText& text : g_TextMaster.m_StringCache) texts.push_back(text.m_strText);
        return texts;
    }
};

bool ControlsTestDrew(const std::vector<std::string>& drawn, const std::string& strPart) {
    return std::any_of(drawn.begin(), drawn.end(), [&](const std::string& text) { return text.find(strPart) != std::string::npos; });
}

// The way the fault was met: Fire Bomb rebound to S, then the list's down
// arrow and Esc. Esc leaves the page instead of becoming the binding, and
// the page shows S again when it is opened anew.
TEST_F(ShippedControlsTest, AfterARebindTheArrowAndEscDoNotRebindAgain) {
    OpenControlsByMouse();
    Rebind(GAME_ACTION_WEAPON_FIRE_BOMB, SCAN_S);
    const std::string strShown = Key(GAME_ACTION_WEAPON_FIRE_BOMB).m_strText;
    ClickOn(*Object<CMenuImage>("ControlsDown"), 4.0f);
    EXPECT_EQ(KeyList().m_u32Index, 1u);
    EXPECT_EQ(CapturingRows(), 0u);
    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "options");
    Tap(SCAN_3);
    ASSERT_EQ(Current(), "options_controls");
    EXPECT_EQ(CapturingRows(), 0u);
    EXPECT_EQ(Key(GAME_ACTION_WEAPON_FIRE_BOMB).m_strText, strShown);
    EXPECT_EQ(Bindings(), DefaultsWith(GAME_ACTION_WEAPON_FIRE_BOMB, KEY_S));
}

// Fire Weapon 1 rebound from Q to K, as the player who met it did: the
// title's hint and the help page name K, K opens the options and Q no
// longer does.
TEST_F(ShippedControlsTest, AReboundMenuKeyIsNamedAsItIsBoundOnTheTitleAndTheHelpPage) {
    const std::string strTitleHint = "1 fast action   2 campaign   3 training   Q options";
    Frames(2);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "main");
    const std::vector<std::string> defaults = DrawnTexts();
    EXPECT_TRUE(ControlsTestDrew(defaults, strTitleHint));
    EXPECT_TRUE(ControlsTestDrew(defaults, "W host   E join   R credits   ESCAPE quit"));
    Tap(SCAN_Q);
    ASSERT_EQ(Current(), "options");
    Tap(SCAN_3);
    ASSERT_EQ(Current(), "options_controls");
    Rebind(GAME_ACTION_WEAPON_FIRE_1, SCAN_K);
    Tap(SCAN_ESC);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "main");
    std::string strRebound = strTitleHint;
    strRebound.replace(strRebound.find("Q options"), 1, "K");
    const std::vector<std::string> drawn = DrawnTexts();
    EXPECT_TRUE(ControlsTestDrew(drawn, strRebound)) << "the title's hint still names the key as it was bound";
    EXPECT_FALSE(ControlsTestDrew(drawn, "Q options"));
    Tap(SCAN_Q);
    EXPECT_EQ(Current(), "main");
    Tap(SCAN_K);
    EXPECT_EQ(Current(), "options");

    g_bHelpScreen[0] = 1;
    const std::vector<std::string> help = DrawnTexts();
    g_bHelpScreen[0] = 0;
    EXPECT_TRUE(ControlsTestDrew(help, "K W E")) << "the help page names the single banks' keys as they are bound";
    EXPECT_FALSE(ControlsTestDrew(help, "Q W E"));
}

// With a row waiting for its key, Alt+S saves a screenshot and Alt+M skips
// the song: the chords are the window's, so neither binds anything and the
// row still waits. Alt pressed and let go alone is a key like any other.
TEST_F(ShippedControlsTest, AnAltChordBindsNothingAndAltAloneBindsWhenLetGo) {
    OpenControlsByMouse();
    constexpr size_t uRow = GAME_ACTION_WEAPON_FIRE_1;
    const KeyBinding bound = g_Config.m_KeyBindings[uRow];
    ClickOn(Key(uRow));
    ASSERT_TRUE(Key(uRow).m_bCapturing);
    for (const uint8_t u8Chord : {SCAN_S, SCAN_M}) {
        SCOPED_TRACE(u8Chord == SCAN_S ? "Alt+S" : "Alt+M");
        PressAsTheWindowSeesIt(SCAN_LEFT_ALT, true, true);
        PressAsTheWindowSeesIt(u8Chord, true, true);
        PressAsTheWindowSeesIt(u8Chord, false, true);
        PressAsTheWindowSeesIt(SCAN_LEFT_ALT, false, false);
        Frames(45);
        EXPECT_TRUE(Key(uRow).m_bCapturing) << "the chord ended the capture";
        EXPECT_EQ(g_Config.m_KeyBindings[uRow], bound) << "the chord bound \"" << Key(uRow).m_strText << "\"";
    }
    EXPECT_TRUE(std::filesystem::exists("shot000.bmp")) << "Alt+S saved no screenshot";
    PressAsTheWindowSeesIt(SCAN_LEFT_ALT, true, true);
    EXPECT_TRUE(Key(uRow).m_bCapturing) << "Alt binds only when it is let go";
    PressAsTheWindowSeesIt(SCAN_LEFT_ALT, false, false);
    Frames(45);
    EXPECT_FALSE(Key(uRow).m_bCapturing);
    EXPECT_EQ(g_Config.m_KeyBindings[uRow], 0x100 | SCAN_LEFT_ALT);
    EXPECT_EQ(Key(uRow).m_strText, "LALT");
    EXPECT_EQ(Bindings(), DefaultsWith(uRow, 0x100 | SCAN_LEFT_ALT));
}

// After a rebind, and with the pointer having passed over another row's
// key, every click that is not on a key is followed by a key press: none
// of them starts a capture, and no binding but the clicked one changes.
TEST_F(ShippedControlsTest, ClicksBesideTheKeysNeverStartACapture) {
    OpenControlsByMouse();
    Rebind(GAME_ACTION_WEAPON_FIRE_BOMB, SCAN_S);
    const std::vector<KeyBinding> expected = DefaultsWith(GAME_ACTION_WEAPON_FIRE_BOMB, KEY_S);

    struct Click {
        const char* pszWhat;
        float fX, fY;
        uint32_t u32IndexAfter;
    };
    const CMenuImage& down = *Object<CMenuImage>("ControlsDown");
    const CMenuImage& up = *Object<CMenuImage>("ControlsUp");
    const std::vector<Click> clicks = {
        {"the down arrow", down.m_fX + 4.0f, down.m_fY + 4.0f, 1},
        {"the down arrow again", down.m_fX + 4.0f, down.m_fY + 4.0f, 2},
        {"the up arrow", up.m_fX + 4.0f, UpArrowY(), 1},
        {"the empty page", 600.0f, 400.0f, 1},
        {"the heading", 320.0f, 50.0f, 1},
        {"the label of the rebound row", Label(GAME_ACTION_WEAPON_FIRE_BOMB).m_fX + 3.0f,
         Label(GAME_ACTION_WEAPON_FIRE_BOMB).m_fY + 4.0f, 1},
    };
    for (const Click& click : clicks) {
        // Over a key first, then away to the click.
        const CMenuInputConfigText& hovered = Key(KeyList().m_u32Index + 2);
        g_Cursor.SetPos((hovered.m_fX + 3.0f) / 640.0f, (hovered.m_fY + 4.0f) / 480.0f);
        Frames(3);
        ClickAtPoint(click.fX, click.fY);
        EXPECT_EQ(KeyList().m_u32Index, click.u32IndexAfter) << click.pszWhat;
        EXPECT_EQ(CapturingRows(), 0u) << click.pszWhat;
        EXPECT_EQ(LitRows(), 0u) << click.pszWhat;
        MenuTest::Tap(SCAN_M);
        MenuTest::Tap(SCAN_H);
        Frames(3);
        EXPECT_EQ(Bindings(), expected) << click.pszWhat;
        EXPECT_EQ(Current(), "options_controls") << click.pszWhat;
    }
}

// Defaults by mouse, after a rebind and with the list scrolled, takes
// effect at once, and again after leaving the page and coming back.
TEST_F(ShippedControlsTest, DefaultsByMouseResetEveryBindingBeforeAndAfterLeaving) {
    OpenControlsByMouse();
    for (int iRound = 0; iRound < 2; ++iRound) {
        Rebind(GAME_ACTION_WEAPON_FIRE_BOMB, SCAN_S);
        ClickOn(*Object<CMenuImage>("ControlsDown"), 4.0f);
        ClickOn(*Object<CMenuText>("ControlsDefaults"));
        EXPECT_EQ(CapturingRows(), 0u) << iRound;
        EXPECT_EQ(Bindings(), DefaultsWith(0, g_Config.m_DefaultKeyBindings[0])) << iRound;
        MenuTest::Tap(SCAN_M);
        Frames(3);
        EXPECT_EQ(Bindings(), DefaultsWith(0, g_Config.m_DefaultKeyBindings[0])) << iRound;
        ClickAtPoint(Object<CMenuImage>("ControlsUp")->m_fX + 4.0f, UpArrowY());
        ASSERT_EQ(KeyList().m_u32Index, 0u);
        Tap(SCAN_ESC);
        ASSERT_EQ(Current(), "options");
        ClickOn(*Object<CMenuText>("OptionsControlsText"));
        ASSERT_EQ(Current(), "options_controls");
    }
}

}  // namespace
