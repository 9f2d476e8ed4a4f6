// The shipped settings screens do what they show: the key defaults, the
// fast-action set-up's rows and the display list.
#include "Core/Config.h"
#include "Input/Input.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "ShippedMenusFixture.h"

namespace {

constexpr uint8_t SCAN_3 = 0x04;
constexpr uint8_t SCAN_Q = 0x10;
constexpr uint8_t SCAN_J = 0x24;
constexpr uint8_t SCAN_K = 0x25;

class ShippedKeysTest : public ShippedMenusTest {
protected:
    // From the title to the controls screen, by keys.
    void OpenControls() {
        Frames(2);
        Tap(SCAN_ESC);
        MenuTest::Tap(SCAN_Q);
        Frames(45);
        ASSERT_EQ(Current(), "options");
        Tap(SCAN_3);
        ASSERT_EQ(Current(), "options_controls");
    }

    static CConfigurationLink& KeyList() { return *Object<CConfigurationLink>("ControlsKeys"); }

    static CMenuInputConfigText& KeyText(size_t uRow) {
        auto* pButton = static_cast<CMenuObjectLink*>(KeyList().m_SubObjects[uRow]);
        return *static_cast<CMenuInputConfigText*>(pButton->m_SubObjects[1]);
    }

    // Scrolls the list with its arrows until the row shows, clicks its key
    // and presses the new one.
    void Rebind(size_t uRow, uint8_t u8Scan) {
        while (uRow >= KeyList().m_u32Index + KeyList().m_u32Show) ClickOn(*Object<CMenuImage>("ControlsDown"), 4.0f);
        while (uRow < KeyList().m_u32Index) ClickOn(*Object<CMenuImage>("ControlsUp"), 4.0f);
        ClickOn(KeyText(uRow));
        ASSERT_TRUE(KeyText(uRow).m_bCapturing) << uRow;
        MenuTest::Tap(u8Scan);
        ASSERT_EQ(g_Config.m_KeyBindings[uRow], 0x100 | u8Scan) << uRow;
    }

    // Every binding the game uses and config.ini holds is the default one,
    // and every key text shows it.
    void ExpectDefaultsEverywhere() {
        CConfig saved;
        saved.Load((m_Dir.Path() / "config.ini").string());
        for (size_t uRow = 0; uRow < GAME_ACTION_COUNT; ++uRow) {
            const KeyBinding expected = g_Config.m_DefaultKeyBindings[uRow];
            EXPECT_EQ(g_Input.m_KeyBindings[uRow], expected) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(g_Config.m_KeyBindings[uRow], expected) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(saved.m_KeyBindings[uRow], expected) << GAME_ACTION_IDS[uRow];
            EXPECT_EQ(KeyText(uRow).DataHigh(), expected) << GAME_ACTION_IDS[uRow];
        }
    }
};

// A row on the first page and one only a scrolled list shows, then
// "2 default keys" on the options screen, where no key row is drawn.
TEST_F(ShippedKeysTest, DefaultKeysFromTheOptionsScreenResetEveryBinding) {
    OpenControls();
    Rebind(1, SCAN_J);
    Rebind(18, SCAN_K);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "options");
    Tap(SCAN_2);
    ExpectDefaultsEverywhere();
    Tap(SCAN_3);
    ASSERT_EQ(Current(), "options_controls");
    Frames(3);
    ExpectDefaultsEverywhere();
}

// Defaults clicked while the list is scrolled to its end: the rows of the
// first page, out of sight, are reset as well.
TEST_F(ShippedKeysTest, DefaultsOnAScrolledControlsScreenResetEveryBinding) {
    OpenControls();
    Rebind(1, SCAN_J);
    Rebind(20, SCAN_K);
    ASSERT_GT(KeyList().m_u32Index, 1u) << "row 1 is out of sight";
    ClickOn(*Object<CMenuText>("ControlsDefaults"));
    Frames(3);
    ExpectDefaultsEverywhere();
}

}  // namespace
