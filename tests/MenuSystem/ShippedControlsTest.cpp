// The shipped controls page worked by mouse and keys as a player works it:
// a key row captures only when its key is clicked, and nothing else on the
// page (the arrows, Defaults, the empty page, leaving and coming back)
// starts a capture that would take the next key pressed as a binding.
#include <vector>

#include "Core/Config.h"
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
};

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
