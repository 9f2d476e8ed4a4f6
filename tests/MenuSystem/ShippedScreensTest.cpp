// The shipped screens around the fight, played the way a player meets
// them: each answers to the mouse and to its keys, training says what it
// is and ends on a screen of its own, the LAN host sets its round length,
// and the campaign's stage screens fly by a click.
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "Application/GameSetup.h"
#include "Display/DisplayObject2D.h"
#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuLinks.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuTextInput.h"
#include "Support/FreePort.h"
#include "World/Level.h"

namespace {

// What a key or a click does: the action and the operands it reads (a
// text's data string is its text unless the action names a menu).
using Deed = std::tuple<int32_t, std::string, uint32_t>;

Deed DeedOf(const CMenuObject& object) {
    const bool bList = object.m_s32Action == BUTTON_ACTION_NEXT_IN_LIST || object.m_s32Action == BUTTON_ACTION_PREV_IN_LIST;
    const bool bMenu = object.m_s32Action == BUTTON_ACTION_CHANGE_MENU;
    return {object.m_s32Action, bMenu ? object.m_strData : std::string(), bList ? object.m_u32Data : 0};
}

// The texts and images a click fires, links' parts included; a list's
// items are what it shows, not clicks.
void CollectClickables(const std::vector<CMenuObject*>& objects, std::set<Deed>& deeds) {
    for (const CMenuObject* pObject : objects) {
        const auto* pLink = dynamic_cast<const CMenuObjectLink*>(pObject);
        if (pLink && !dynamic_cast<const CListLink*>(pObject)) CollectClickables(pLink->m_SubObjects, deeds);
        const bool bClickable = dynamic_cast<const CMenuText*>(pObject) || dynamic_cast<const CMenuImage*>(pObject);
        const int32_t s32Action = pObject->m_s32Action;
        if (!bClickable || !pObject->m_bInteractive || s32Action == BUTTON_ACTION_NONE ||
            s32Action == BUTTON_ACTION_ROLL_OVER || s32Action == BUTTON_ACTION_ACTIVATE)
            continue;
        deeds.insert(DeedOf(*pObject));
    }
}

class ShippedScreensTest : public ShippedMenuTest {
protected:
    void SetUp() override {
        ShippedMenuTest::SetUp();
        Frames(2);
    }

    // A screen that covers what the fight left: a picture over the whole
    // virtual screen, drawn first.
    static bool CoversTheScreen(const std::string& strMenu) {
        const CMenu* pMenu = Menu(strMenu);
        if (!pMenu) return false;
        for (const CMenuObject* pObject : pMenu->m_Objects) {
            const auto* pImage = dynamic_cast<const CMenuImage*>(pObject);
            if (!pImage) continue;
            return pImage->m_bVisible && pImage->m_pImage && pImage->m_fX <= 0.0f && pImage->m_fY <= 0.0f &&
                   pImage->m_fScaleX * float(pImage->m_pImage->m_u32Width) >= 640.0f &&
                   pImage->m_fScaleY * float(pImage->m_pImage->m_u32Height) >= 480.0f;
        }
        return false;
    }
};

// Each key of a screen has its text or picture to click, and each click
// its key.
TEST_F(ShippedScreensTest, EveryScreenAroundTheFightAnswersToTheMouseAndToItsKeys) {
    for (const char* pszMenu :
         {"intro", "main", "quit", "credits", "training", "training_over", "campaign_choice", "camp_intro", "camp_trans",
          "camp_lose", "Jessica-ending", "death_free_over", "death_team_over", "lan_host", "lan_join", "lan_join_address",
          "network_unavailable", "network_disconnect", "client_over", "server_death_free_over",
          "server_death_team_over"}) {
        const CMenu* pMenu = Menu(pszMenu);
        ASSERT_NE(pMenu, nullptr) << pszMenu;
        std::set<Deed> keys, clicks;
        for (const CMenuObject* pObject : pMenu->m_Objects) {
            if (typeid(*pObject) == typeid(CClickThrough)) keys.insert(DeedOf(*pObject));
        }
        CollectClickables(pMenu->m_Objects, clicks);
        EXPECT_FALSE(keys.empty()) << pszMenu;
        EXPECT_FALSE(clicks.empty()) << pszMenu;
        for (const Deed& deed : keys)
            EXPECT_TRUE(clicks.count(deed)) << pszMenu << ": a key's action " << std::get<0>(deed) << " "
                                            << std::get<1>(deed) << " has nothing to click";
        for (const Deed& deed : clicks)
            EXPECT_TRUE(keys.count(deed)) << pszMenu << ": a click's action " << std::get<0>(deed) << " "
                                          << std::get<1>(deed) << " has no key";
    }
}

// The texts of a screen and its links' parts, each with what it was
// written as.
void ScreensTextsForKeyHints(const std::vector<CMenuObject*>& objects, std::vector<const CMenuText*>& texts) {
    for (const CMenuObject* pObject : objects) {
        if (const auto* pLink = dynamic_cast<const CMenuObjectLink*>(pObject))
            ScreensTextsForKeyHints(pLink->m_SubObjects, texts);
        if (const auto* pText = dynamic_cast<const CMenuText*>(pObject)) texts.push_back(pText);
    }
}

// Every key a screen's words name ("[MENU_SHOW] back") is a key that works
// on that screen, and no text shows a name between brackets that is no
// action's (it would stand on the screen as written).
TEST_F(ShippedScreensTest, EveryKeyAScreenNamesIsAKeyOfThatScreen) {
    size_t uNamed = 0;
    for (CAsset* pAsset : *g_Assets.FindTypeGroup(CMenu::TYPE_NAME)) {
        const CMenu& menu = *static_cast<CMenu*>(pAsset);
        std::set<uint32_t> keys;
        for (const CMenuObject* pObject : menu.m_Objects)
            if (const auto* pKey = dynamic_cast<const CClickThrough*>(pObject)) keys.insert(pKey->m_u32Key);
        std::vector<const CMenuText*> texts;
        ScreensTextsForKeyHints(menu.m_Objects, texts);
        for (const CMenuText* pText : texts) {
            EXPECT_EQ(pText->m_strText.find('['), std::string::npos) << menu.m_strName << ": \"" << pText->m_strText << "\"";
            for (size_t uAction = 0; uAction < GAME_ACTION_COUNT; ++uAction) {
                if (pText->m_strWithKeys.find(std::string("[") + GAME_ACTION_IDS[uAction] + "]") == std::string::npos)
                    continue;
                ++uNamed;
                EXPECT_TRUE(keys.count(uint32_t(uAction)))
                    << menu.m_strName << ": \"" << pText->m_strText << "\" names the key of " << GAME_ACTION_IDS[uAction]
                    << ", which does nothing there";
            }
        }
    }
    EXPECT_GT(uNamed, 60u);
}

TEST_F(ShippedScreensTest, TheIntroAndTheTitleShowTheGamesName) {
    EXPECT_EQ(Current(), "intro");
    EXPECT_TRUE(CoversTheScreen("intro")) << "not a blank flash";
    EXPECT_EQ(Object<CMenuText>("IntroName")->m_strText, "QUORVEX");
    ClickOn(*Object<CMenuText>("IntroLine"));
    EXPECT_EQ(Current(), "main") << "a click goes on";
    EXPECT_EQ(Object<CMenuText>("TitleName")->m_strText, "QUORVEX");
    bool bShown = false;
    for (const CMenuObject* pObject : Menu("main")->m_Objects) bShown |= pObject == Object<CMenuText>("TitleName");
    EXPECT_TRUE(bShown);
}

// Esc in the fight ends it at once on the training's end screen, which
// covers the last frame; the screen leads back to training or the title.
TEST_F(ShippedScreensTest, TrainingIsExplainedAndLeftCleanlyByKeysAndClicks) {
    g_GameSettings.m_strOpponentShips[1] = "Beth";  // a second pilot a set-up left
    Tap(SCAN_ESC);
    Tap(SCAN_3);
    ASSERT_EQ(Current(), "training");
    EXPECT_NE(Object<CMenuText>("TrainingLine1")->m_strText.find("computer pilot"), std::string::npos);
    ClickOn(*Object<CMenuText>("TrainingStartText"));
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::Mode7State);
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[1], "NONE") << "one rival only";

    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "training_over") << "one Esc";
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_Game.m_pLevel, nullptr);
    EXPECT_TRUE(CoversTheScreen("training_over"));
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "training");

    // Decided: two seconds later the same end screen.
    Tap(SCAN_1);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::Mode7State);
    g_Game.m_pLevel->m_bDecided = 1;
    Frames(200);
    EXPECT_EQ(Current(), "training_over");
    EXPECT_EQ(g_Game.m_pLevel, nullptr);
    ClickOn(*Object<CMenuText>("TrainingOverTitleText"));
    EXPECT_EQ(Current(), "main");
}

// The host's set-up by keys: its lists step as the fast-action set-up's
// do, the round length is the player's, Space opens the name page; the
// end line says what happened.
TEST_F(ShippedScreensTest, TheLanHostByKeysSetsItsRoundLength) {
    const uint16_t u16Port = FreePort();
    setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1);
    Tap(SCAN_ESC);
    Tap(SCAN_W);
    ASSERT_EQ(Current(), "lan_host");
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 300000);
    Tap(SCAN_3);
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 8);
    Tap(SCAN_W);
    EXPECT_EQ(g_GameSettings.m_strLevel, "Broken Moon");
    Tap(SCAN_N);
    EXPECT_EQ(g_GameSettings.m_u8Team[0], 0) << "red";
    Tap(SCAN_C);
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 600000);
    ClickOn(*Object<CMenuImage>("HostLengthsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 1200000);
    const std::string strName = g_GameSettings.m_strPlayerName;
    Keys().SetKey(SCAN_SPACE, true);
    Frames(20);
    Keys().SetKey(SCAN_SPACE, false);
    Frames(30);
    EXPECT_EQ(Current(), "options_name");
    EXPECT_EQ(g_GameSettings.m_strPlayerName, strName) << "the Space that opened the page is no blank typed";
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "lan_host");

    Tap(SCAN_1);
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 1200000);
    g_Game.EndGame();
    Frames(45);
    ASSERT_EQ(Current(), "server_death_team_over");
    EXPECT_EQ(Object<CMenuText>("ServerTeamOverLine")->m_strText.find("left"), std::string::npos);
    EXPECT_EQ(Object<CMenuText>("ServerFreeOverLine")->m_strText.find("left"), std::string::npos);
    ClickOn(*Object<CMenuText>("ServerTeamOverContinueText"));
    EXPECT_EQ(Current(), "main");
    unsetenv("QUORVEX_NET_PORT");
}

// The join by keys: 1 leads to the address page, where digits type and
// Tab joins.
TEST_F(ShippedScreensTest, TheLanJoinByKeys) {
    setenv("QUORVEX_NET_PORT", std::to_string(FreePort()).c_str(), 1);
    Tap(SCAN_ESC);
    Tap(SCAN_E);
    ASSERT_EQ(Current(), "lan_join");
    Tap(SCAN_3);
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 9);
    // 1 held as a player holds it, past the page's fade-in: it opens the
    // page and types nothing there.
    const std::string strShown = Object<CMenuTextInput>("JoinAddress")->m_Component.m_strText;
    Keys().SetKey(SCAN_1, true);
    Frames(20);
    Keys().SetKey(SCAN_1, false);
    Frames(30);
    ASSERT_EQ(Current(), "lan_join_address");
    EXPECT_TRUE(Object<CMenuTextInput>("JoinAddress")->IsActivated());
    EXPECT_EQ(Object<CMenuTextInput>("JoinAddress")->m_Component.m_strText, strShown);
    const std::string strAddress = strShown + "3";
    Tap(SCAN_3);
    EXPECT_EQ(g_GameSettings.m_strServerAddress, strAddress);
    EXPECT_EQ(Current(), "lan_join_address");
    Tap(SCAN_TAB);
    EXPECT_EQ(Current(), "network_unavailable");
    unsetenv("QUORVEX_NET_PORT");
}

// The campaign from its choice to the first stage's flight by clicks.
TEST_F(ShippedScreensTest, TheCampaignsStageScreensFlyByAClick) {
    Tap(SCAN_ESC);
    Tap(SCAN_2);
    ASSERT_EQ(Current(), "campaign_choice");
    ClickOn(*Object<CMenuText>("CampaignStartText"));
    ASSERT_EQ(Current(), "camp_intro");
    ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::CampaignState);
    ClickOn(*Object<CMenuText>("CampIntroFlyText"));
    EXPECT_EQ(Current(), "camp_play");
    ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
    EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD) << "held on its intro view for the dialog";
}

}  // namespace
