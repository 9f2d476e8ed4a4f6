// The shipped campaign played headless by keys, its fights decided by hand.
#include <algorithm>
#include <array>
#include <filesystem>
#include <cctype>
#include <map>
#include <utility>
#include <regex>
#include <string>
#include <vector>

#include "Application/Campaign.h"
#include "Application/Dialog.h"
#include "Application/MainWindow.h"
#include "Application/SaveState.h"
#include "Definitions/Characters.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "Input/Input.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuFixture.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuImage.h"

namespace {

class CampaignGameTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartShippedGame();
    }
    // A won campaign's unlock stays in the progress the next start reads.
    void TearDown() override {
        MenuTest::TearDown();
        g_SaveState.Reset();
    }

    // A key tap, then long enough for any fade it started.
    void Press(uint8_t u8Scan) {
        Tap(u8Scan);
        Frames(45);
    }

    // From the title into the campaign's intro menu.
    void StartCampaign() {
        Frames(2);
        Press(SCAN_ESC);
        Press(SCAN_2);
        ASSERT_EQ(Current(), "campaign_choice");
        Press(SCAN_1);
        ASSERT_EQ(Current(), "camp_intro");
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::CampaignState);
    }

    // 1 on a stage menu: the level loads held on its intro view; a moment
    // later the opening dialog shows its first line.
    void FlyStage() {
        Tap(SCAN_1);
        ASSERT_EQ(Current(), "camp_play");
        ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD);
        EXPECT_TRUE(g_ChaseCamera.m_bLookAt);
        EXPECT_EQ(g_Game.m_pCurrentDialog, nullptr);
        Frames(100);
        ASSERT_EQ(g_Game.m_pCurrentDialog, g_Campaign.m_Stages[g_Campaign.m_u8CurrentStage].m_pIntroDialog);
    }

    // Every line of the dialog on screen, one a key press; the press after
    // the last ends it.
    void ReadDialog() {
        CDialog* pDialog = g_Game.m_pCurrentDialog;
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->m_u8LineCounter, 1);
        EXPECT_NE(Rows().find(std::string(CHARACTER_SHORT_NAMES[pDialog->m_Lines[0].m_s32Speaker]) + ":"), std::string::npos);
        EXPECT_TRUE(g_Game.m_pHUD->m_pBoxes[9] == nullptr || g_Game.m_pHUD->m_pBoxes[9]->m_bVisible);
        for (size_t i = 1; i < pDialog->m_Lines.size(); ++i) {
            Tap(SCAN_ESC);  // any key reads on; the menus do not see it
            EXPECT_EQ(Current(), "camp_play");
            EXPECT_EQ(pDialog->m_u8LineCounter, i + 1);
            EXPECT_NE(Rows().find(std::string(CHARACTER_SHORT_NAMES[pDialog->m_Lines[i].m_s32Speaker]) + ":"), std::string::npos);
            EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD);
        }
        Tap(SCAN_2);
        EXPECT_EQ(g_Game.m_pCurrentDialog, nullptr);
        EXPECT_EQ(pDialog->m_u8LineCounter, 0);
    }

    static void Decide(uint8_t u8Winner) {
        g_Game.m_pLevel->m_bDecided = 1;
        g_Game.m_pLevel->m_u8Winner = u8Winner;
    }

    static std::string Rows() {
        std::string text;
        for (const std::string& row : g_Game.m_pHUD->m_pMessageBox->m_Rows) text += row + "\n";
        return text;
    }

    static std::string StageText() { return Object<CSpecialMenuText>("CampIntroStage")->CurrentText(); }

    // What the current screen says wins, loses and is spared, in that order;
    // empty where it says nothing.
    static std::array<std::string, 3> ShownRules() {
        std::array<std::string, 3> texts;
        for (CMenuObject* pObject : g_MenuSystem.m_pCurrentMenu->m_Objects) {
            const auto* pText = dynamic_cast<const CSpecialMenuText*>(pObject);
            if (!pText || pText->IsLocked()) continue;
            const int32_t s32Kind = pText->m_s32SpecialText;
            if (s32Kind >= SPECIAL_TEXT_STAGE_WIN && s32Kind <= SPECIAL_TEXT_STAGE_SHIPS)
                texts[static_cast<size_t>(s32Kind - SPECIAL_TEXT_STAGE_WIN)] = pText->CurrentText();
        }
        return texts;
    }
};

TEST_F(CampaignGameTest, ThreeStagesWonThenTheEndingAndTheNextPilotStaysUnlocked) {
    g_GameSettings.m_fDifficulty = 0.75f;
    g_GameSettings.m_strPlayerName = "Ace";
    g_GameSettings.m_strServerAddress = "10.0.0.9";
    CMenuText* pChief = Object<CMenuText>("CampaignRosterChiefSixStrings");
    EXPECT_TRUE(pChief->IsLocked());
    StartCampaign();
    EXPECT_EQ(Object<CSpecialMenuText>("CampIntroTitle")->CurrentText(), "Jessica's Run");
    EXPECT_EQ(Object<CSpecialMenuText>("CampIntroAuthor")->CurrentText(), "Jessica Johnson");

    for (uint8_t u8Stage = 0; u8Stage < 3; ++u8Stage) {
        SCOPED_TRACE(u8Stage);
        const GameSettings& stage = g_Campaign.m_Stages[u8Stage].m_Settings;
        EXPECT_EQ(g_Campaign.m_u8CurrentStage, u8Stage);
        EXPECT_EQ(StageText(), std::to_string(u8Stage + 1));
        // The stage's match, with what the player chose kept.
        EXPECT_EQ(g_GameSettings.m_strLevel, stage.m_strLevel);
        EXPECT_EQ(g_GameSettings.m_s32KillLimit, stage.m_s32KillLimit);
        EXPECT_EQ(g_GameSettings.m_strOpponentShips, stage.m_strOpponentShips);
        EXPECT_FLOAT_EQ(g_GameSettings.m_fDifficulty, 0.75f);
        EXPECT_EQ(g_GameSettings.m_strPlayerName, "Ace");
        EXPECT_EQ(g_GameSettings.m_strServerAddress, "10.0.0.9");

        ASSERT_NO_FATAL_FAILURE(FlyStage());
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_RUNNING);
        EXPECT_FALSE(g_ChaseCamera.m_bLookAt);
        EXPECT_EQ(g_Game.m_s32DialogPhase, 1);
        Frames(5);
        EXPECT_EQ(Current(), "camp_play");

        Decide(0);
        Frame(16);
        ASSERT_EQ(g_Game.m_pCurrentDialog, g_Campaign.m_Stages[u8Stage].m_pOutroDialog);
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_HELD);
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        if (u8Stage < 2) {
            EXPECT_EQ(Current(), "camp_trans");
            Frames(45);
            EXPECT_EQ(Current(), "camp_trans");
        }
    }
    Frames(45);
    EXPECT_EQ(Current(), "Jessica-ending");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_Game.m_pLevel, nullptr);
    EXPECT_FALSE(pChief->IsLocked());

    ASSERT_EQ(CatchFatalError([] { g_Game.Shutdown(); }), kNoFatalError);
    EXPECT_EQ(m_Dir.Read("Quorvex.dat").substr(0, 4), "1 1 ");
}

TEST_F(CampaignGameTest, ALostStageOffersARetryThatReadsTheDialogAgainOrLeavesForTheTitle) {
    StartCampaign();
    ASSERT_NO_FATAL_FAILURE(FlyStage());
    ASSERT_NO_FATAL_FAILURE(ReadDialog());
    Decide(1);
    Frame(16);
    EXPECT_EQ(Current(), "camp_lose");
    EXPECT_EQ(g_Game.m_pCurrentDialog, nullptr) << "no closing dialog for a loss";
    Frames(5);
    EXPECT_EQ(Current(), "camp_lose");

    ASSERT_NO_FATAL_FAILURE(FlyStage());
    EXPECT_FALSE(g_Game.m_pLevel->m_bDecided);
    ASSERT_NO_FATAL_FAILURE(ReadDialog());
    Decide(1);
    Frame(16);
    Press(SCAN_ESC);
    EXPECT_EQ(Current(), "main");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_FALSE(g_SaveState.IsUnlocked(UNLOCK_CHARACTER, 1));
}

// The opener is where a new player finds the keys: its screen says what
// wins and loses a stage, and a shot-down player flies on until the third
// ship is gone; the rival, too, must go down three times.
TEST_F(CampaignGameTest, TheOpenerSaysWhatWinsAndLosesAndGivesEveryPilotThreeShips) {
    StartCampaign();
    for (const char* rule : {"CampIntroWinRule", "CampIntroLoseRule"}) {
        const CSpecialMenuText* pRule = Object<CSpecialMenuText>(rule);
        ASSERT_NE(pRule, nullptr) << rule;
        EXPECT_FALSE(pRule->IsLocked());
        EXPECT_NE(pRule->CurrentText().find(rule == std::string("CampIntroWinRule") ? "Win:" : "Lose:"), std::string::npos);
    }
    ASSERT_NO_FATAL_FAILURE(FlyStage());
    EXPECT_NE(Rows().find("Jake:"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ReadDialog());
    CLevel& level = *g_Game.m_pLevel;
    EXPECT_EQ(g_GameSettings.m_s32RespawnLimit, 2);

    // Shot down: back in the fight after the respawn time, twice.
    const auto shootDown = [&](uint32_t u32Slot) {
        level.GetShip(u32Slot)->AdjustHull(-1.0e6f);
        // The death counts once the wreck has burnt out.
        const int32_t s32Deaths = level.m_SlotInfo[u32Slot].m_s32Deaths;
        for (int i = 0; i < 400 && level.m_SlotInfo[u32Slot].m_s32Deaths == s32Deaths; ++i) Frame(16);
        Frame(16);
    };
    const auto backAfterRespawn = [&](uint32_t u32Slot) {
        for (int i = 0; i < 400 && !level.GetShip(u32Slot)->IsActive(); ++i) Frame(16);
        return level.GetShip(u32Slot)->IsActive();
    };
    for (uint32_t g : {1u, 1u, 0u, 0u}) {
        shootDown(g);
        EXPECT_FALSE(level.m_bDecided) << g << " after " << level.m_SlotInfo[g].m_s32Deaths << " deaths";
        EXPECT_TRUE(backAfterRespawn(g)) << g;
        EXPECT_EQ(Current(), "camp_play");
    }
    // The third loss of the player's own ship loses the stage.
    shootDown(0);
    EXPECT_EQ(level.m_SlotInfo[0].m_s32Deaths, 3);
    EXPECT_TRUE(level.m_bDecided);
    EXPECT_EQ(level.m_u8Winner, 1);
    EXPECT_EQ(Current(), "camp_lose");
}

// A count as the stage screens and the dialogs write it: a number word.
int CountOf(const std::string& word) {
    static const char* const WORDS[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < std::size(WORDS); ++i)
        if (lower == WORDS[i]) return static_cast<int>(i);
    return -1;
}

// How many times a text says a pilot must go down ("once", "twice",
// "<n> times" after "down"), or how many ships it names ("<n> ship(s)").
std::vector<int> Counts(const std::string& text, const std::regex& pattern) {
    std::vector<int> counts;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::string word = (*it)[1];
        const int count = word == "once" ? 1 : word == "twice" ? 2 : CountOf(word);
        if (count >= 0) counts.push_back(count);  // "your ships", "with ships": no count
    }
    return counts;
}
const std::regex kShips(R"(\b(\w+) (?:of your )?ships?\b)", std::regex::icase);
const std::regex kTimes(R"(\bdown (once|twice|(?:\w+)(?= times))\b)", std::regex::icase);

// What each stage's screen says it takes, read against the stage's settings
// and then against the fight itself: the player is shot down as often as
// the screen says the stage allows and loses on the last ship, not before;
// on the retry every rival goes down as often as the screen says and the
// stage is won on the last, not before. The dialogs count the same ships.
TEST_F(CampaignGameTest, EachStageScreenSaysTheRulesTheStagePlaysBy) {
    StartCampaign();
    for (uint8_t u8Stage = 0; u8Stage < 3; ++u8Stage) {
        SCOPED_TRACE(u8Stage);
        ASSERT_EQ(Current(), u8Stage == 0 ? "camp_intro" : "camp_trans");
        const std::array<std::string, 3> shown = ShownRules();
        const std::string &win = shown[0], &lose = shown[1], &ships = shown[2];
        const std::string screen = win + "\n" + lose + "\n" + ships;
        SCOPED_TRACE(screen);
        const GameSettings& stage = g_Campaign.m_Stages[u8Stage].m_Settings;
        ASSERT_EQ(win.rfind("Win: ", 0), 0u);
        ASSERT_EQ(lose.rfind("Lose: ", 0), 0u);

        // The player's ships: the one count the lose line names.
        const std::vector<int> playerShips = Counts(lose, kShips);
        ASSERT_EQ(playerShips.size(), 1u);
        const int s32Ships = playerShips[0];
        ASSERT_GT(s32Ships, 0);
        for (int count : Counts(ships, kShips)) EXPECT_EQ(count, s32Ships);
        EXPECT_EQ(ships.find("to spare") != std::string::npos, s32Ships > 1);
        // The rivals: as many as the stage sets, each down as often.
        std::vector<uint32_t> rivals;
        for (size_t i = 0; i < stage.m_strOpponentShips.size(); ++i)
            if (stage.m_strOpponentShips[i] != "NONE") rivals.push_back(static_cast<uint32_t>(i + 1));
        const std::vector<int> times = Counts(win, kTimes);
        const int s32Times = times.empty() ? 1 : times[0];
        EXPECT_EQ(s32Times, s32Ships) << "a stage's lives are every pilot's";
        std::smatch many;
        const int s32Rivals = win.find("your rival ") != std::string::npos ? 1
                              : win.find("both rivals") != std::string::npos ? 2
                              : std::regex_search(win, many, std::regex(R"((\w+) rivals)")) ? CountOf(many[1])
                                                                                             : 0;
        EXPECT_EQ(s32Rivals, static_cast<int>(rivals.size()));
        // The stage's dialogs count the same ships and the same times down.
        for (const CDialog* pDialog : {g_Campaign.m_Stages[u8Stage].m_pIntroDialog, g_Campaign.m_Stages[u8Stage].m_pOutroDialog}) {
            for (const DialogLine& line : pDialog->m_Lines) {
                for (int count : Counts(line.m_strText, kShips)) EXPECT_EQ(count, s32Ships) << line.m_strText;
                for (int count : Counts(line.m_strText, kTimes)) EXPECT_EQ(count, s32Ships) << line.m_strText;
            }
        }

        CLevel* pLevel = nullptr;
        const auto shootDown = [&](uint32_t u32Slot) {
            pLevel->GetShip(u32Slot)->AdjustHull(-1.0e6f);
            const int32_t s32Deaths = pLevel->m_SlotInfo[u32Slot].m_s32Deaths;
            for (int i = 0; i < 400 && pLevel->m_SlotInfo[u32Slot].m_s32Deaths == s32Deaths; ++i) Frame(16);
            Frame(16);
            // Back in the fight while it is undecided.
            for (int i = 0; i < 400 && !pLevel->m_bDecided && !pLevel->GetShip(u32Slot)->IsActive(); ++i) Frame(16);
        };
        // Lost on the last of the player's ships, not before.
        ASSERT_NO_FATAL_FAILURE(FlyStage());
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        pLevel = g_Game.m_pLevel;
        for (int i = 1; i <= s32Ships; ++i) {
            shootDown(0);
            EXPECT_EQ(pLevel->m_bDecided != 0, i == s32Ships) << "player down " << i;
        }
        EXPECT_EQ(Current(), "camp_lose");
        EXPECT_EQ(ShownRules(), shown) << "the retry plays by the same rules";
        // Won on the last of the rivals' ships, not before.
        ASSERT_NO_FATAL_FAILURE(FlyStage());
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        pLevel = g_Game.m_pLevel;
        for (size_t r = 0; r < rivals.size(); ++r) {
            for (int i = 1; i <= s32Times; ++i) {
                shootDown(rivals[r]);
                const bool bLast = r + 1 == rivals.size() && i == s32Times;
                EXPECT_EQ(pLevel->m_bDecided != 0, bLast) << "rival " << rivals[r] << " down " << i;
            }
        }
        ASSERT_TRUE(pLevel->m_bDecided);
        EXPECT_EQ(pLevel->m_u8Winner, 0);
        Frame(16);
        ASSERT_NO_FATAL_FAILURE(ReadDialog());
        Frames(45);
    }
    EXPECT_EQ(Current(), "Jessica-ending");
}

// A dialog waiting for a key says so: at every size the prompt is drawn
// whole and flat, on screen, beside the message box's lower right corner
// and clear of the box, for as long as the line waits; it goes with the
// dialog.
class CampaignPromptTest : public CampaignGameTest,
                           public ::testing::WithParamInterface<std::pair<uint16_t, uint16_t>> {
protected:
    // The game started in a window of the size under test, as config.ini
    // asks for it.
    void SetUp() override {
        MenuTest::SetUp();
        m_Dir.Write("config.ini", "[Startup_Mode]\nStart_Full_Screen: 0\n\n[Display_Windowed]\nVSync: 0\nWidth: " +
                                      std::to_string(GetParam().first) + "\nHeight: " + std::to_string(GetParam().second) +
                                      "\nBits_Per_Pixel: 32\nRefresh_Rate: 0\n");
        StartShippedGame();
    }
};

TEST_P(CampaignPromptTest, AWaitingDialogShowsItsPromptWholeBesideTheMessageBox) {
    const auto [u16Width, u16Height] = GetParam();
    ASSERT_EQ(g_Display.GetDisplayMode().m_u16Width, u16Width);
    ASSERT_EQ(g_Display.GetDisplayMode().m_u16Height, u16Height);
    StartCampaign();
    ASSERT_NO_FATAL_FAILURE(FlyStage());
    CHUD& hud = *g_Game.m_pHUD;
    CHUDComponent* pPrompt = hud.m_pBoxes[9];
    ASSERT_NE(pPrompt, nullptr);
    ASSERT_NE(pPrompt->m_pImage, nullptr);
    const auto rect = [](const CHUDComponent& c) {
        const float x = float(c.m_s32ScreenX), y = float(c.m_s32ScreenY);
        return std::array<float, 4>{x, y, x + float(c.m_pImage->m_u32Width) * CHUDComponent::m_fScaleX,
                                    y + float(c.m_pImage->m_u32Height) * CHUDComponent::m_fScaleY};
    };
    for (int i = 0; i < 8; ++i) {
        Frame(250);  // a line waits as long as it likes
        ASSERT_TRUE(pPrompt->m_bVisible);
        EXPECT_FLOAT_EQ(pPrompt->m_pImage->m_VectScale.x, CHUDComponent::m_fScaleX);
        EXPECT_FLOAT_EQ(pPrompt->m_pImage->m_VectScale.y, CHUDComponent::m_fScaleY);
        const auto prompt = rect(*pPrompt), box = rect(*hud.m_pMessageBox),
                   portrait = rect(*hud.m_pPortraits.at(hud.m_u32PortraitIndex));
        EXPECT_GE(prompt[0], 0.0f);
        EXPECT_LE(prompt[2], float(u16Width));
        EXPECT_GE(prompt[0], box[2]) << "right of the box";
        EXPECT_LE(prompt[0] - box[2], 0.02f * float(u16Width)) << "near it";
        EXPECT_LE(prompt[3], box[3]) << "not below the box";
        EXPECT_GE(prompt[3], box[3] - 0.02f * float(u16Height)) << "level with its bottom";
        EXPECT_GE(prompt[0], portrait[2]) << "clear of the portrait";
    }
    ASSERT_NO_FATAL_FAILURE(ReadDialog());
    EXPECT_FALSE(pPrompt->m_bVisible);
}

INSTANTIATE_TEST_SUITE_P(Screens, CampaignPromptTest,
                         ::testing::Values(std::pair<uint16_t, uint16_t>{640, 480}, std::pair<uint16_t, uint16_t>{800, 600},
                                           std::pair<uint16_t, uint16_t>{1024, 768},
                                           std::pair<uint16_t, uint16_t>{1280, 1024}));

// The window's chords worked as a player works them, Alt first and let go
// last, while a line waits for a key: the line stays (a screenshot of it
// shows it), and the next key alone reads on.
TEST_F(CampaignGameTest, AltChordsLeaveAWaitingDialogLineWhereItIs) {
    StartCampaign();
    ASSERT_NO_FATAL_FAILURE(FlyStage());
    CDialog* pDialog = g_Game.m_pCurrentDialog;
    ASSERT_GE(pDialog->m_Lines.size(), 2u);
    const auto key = [&](uint8_t u8Scan, bool bDown, bool bAlt) {
        Keys().SetKey(u8Scan, bDown);
        Window().PushKey(u8Scan, bDown, bAlt);
        for (plat::WindowEvent event; Window().PollEvent(event);) HandleWindowEvent(event);
        Frames(3);
    };
    const struct {
        const char* pszChord;
        uint8_t u8Key;
    } chords[] = {{"Alt+S", plat::SCAN_S}, {"Alt+Enter", plat::SCAN_RETURN}, {"Alt+M", plat::SCAN_M}};
    for (const uint8_t u8Alt : {KEY_LEFT_ALT, KEY_RIGHT_ALT}) {
        for (const auto& chord : chords) {
            key(u8Alt, true, true);
            key(chord.u8Key, true, true);
            key(chord.u8Key, false, true);
            key(u8Alt, false, false);
            EXPECT_EQ(pDialog->m_u8LineCounter, 1) << chord.pszChord << " read on the waiting line";
            EXPECT_EQ(g_Game.m_pCurrentDialog, pDialog);
        }
    }
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "shot000.bmp"));
    Tap(SCAN_ESC);
    EXPECT_EQ(pDialog->m_u8LineCounter, 2) << "a key alone reads on";
}

// Without dialogs each stage runs as soon as it starts and ends on its
// decision; leaving at the last stage's menu, before its fight, is no win.
TEST_F(CampaignGameTest, StagesWithoutDialogsGoStraightOnAndLeavingBeforeTheLastFightUnlocksNothing) {
    StartCampaign();
    for (CampaignStage& stage : g_Campaign.m_Stages) stage.m_pIntroDialog = stage.m_pOutroDialog = nullptr;
    for (uint8_t u8Next : {1, 2}) {
        Tap(SCAN_1);
        Frames(100);
        EXPECT_EQ(g_Game.m_pLevel->m_s32State, LEVEL_STATE_RUNNING);
        EXPECT_EQ(g_Game.m_s32DialogPhase, 1);
        Decide(0);
        Frame(16);
        EXPECT_EQ(Current(), "camp_trans");
        EXPECT_EQ(g_Campaign.m_u8CurrentStage, u8Next);
        Frames(45);
    }
    Press(SCAN_ESC);
    EXPECT_EQ(Current(), "main");
    EXPECT_FALSE(g_SaveState.IsUnlocked(UNLOCK_CHARACTER, 1));
}

// The lists where the player picks a pilot.
const char* const kPilotLists[] = {"FastActionShips", "HostShips"};

// The pilot an item of a pilot list picks: its text, or its first text.
std::string PilotOf(CMenuObject* pItem) {
    if (auto* pText = dynamic_cast<CMenuText*>(pItem)) return pText->m_strText;
    auto* pLink = dynamic_cast<CMenuObjectLink*>(pItem);
    if (!pLink || pLink->m_SubObjects.empty()) return {};
    return PilotOf(pLink->m_SubObjects[0]);
}

// Place in the unlock order of a pilot, by the keyword its ship is named by.
int UnlockPlace(const std::string& pilot) {
    const int32_t s32Character = LookupNameValue(pilot, CHARACTER_KEYWORDS);
    for (size_t i = 0; i < CHARACTER_UNLOCK_ORDER.size(); ++i)
        if (CHARACTER_UNLOCK_ORDER[i] == s32Character) return static_cast<int>(i);
    return -1;
}

// What a win gives is there to fly: every pilot a shipped campaign unlocks
// is locked at its place in the unlock order wherever pilots are offered,
// every other pilot is free, and every lock in the menus opens by some
// shipped campaign.
TEST_F(CampaignGameTest, ThePilotsACampaignUnlocksAreLockedUntilThenAndEveryLockOpens) {
    std::map<uint32_t, std::string> unlocks;  // unlock value -> the campaign that sets it
    const CAssetGroup* pCampaigns = g_Assets.FindTypeGroup(CCampaign::TYPE_NAME);
    ASSERT_NE(pCampaigns, nullptr);
    for (CAsset* pAsset : *pCampaigns) {
        const auto& campaign = *static_cast<CCampaign*>(pAsset);
        ASSERT_FALSE(campaign.m_Stages.empty()) << campaign.m_strName;
        const int place = UnlockPlace(campaign.m_Stages.back().m_Settings.m_strPlayerShip);
        if (place >= 0 && place + 1 < static_cast<int>(CHARACTER_UNLOCK_ORDER.size()))
            unlocks[static_cast<uint32_t>(place + 1)] = campaign.m_strName;
    }
    ASSERT_FALSE(unlocks.empty());

    for (const char* list : kPilotLists) {
        CListLink* pList = Object<CListLink>(list);
        ASSERT_NE(pList, nullptr) << list;
        for (CMenuObject* pItem : pList->m_SubObjects) {
            const std::string pilot = PilotOf(pItem);
            const int place = UnlockPlace(pilot);
            const bool bUnlockedByACampaign = place > 0 && unlocks.count(static_cast<uint32_t>(place));
            EXPECT_EQ(pItem->m_u32UnlockType, bUnlockedByACampaign ? UNLOCK_CHARACTER : 0u) << list << " " << pilot;
            if (bUnlockedByACampaign) {
                EXPECT_EQ(pItem->m_u32UnlockValue, static_cast<uint32_t>(place)) << list << " " << pilot;
            }
        }
    }
    for (const char* type : {CMenuText::TYPE_NAME, CMenuImage::TYPE_NAME, CMenuObjectLink::TYPE_NAME, CListLink::TYPE_NAME}) {
        const CAssetGroup* pGroup = g_Assets.FindTypeGroup(type);
        if (!pGroup) continue;
        for (CAsset* pAsset : *pGroup) {
            const auto& object = *static_cast<CMenuObject*>(pAsset);
            if (object.m_u32UnlockType == 0 || object.m_u32UnlockValue == 0) continue;
            EXPECT_EQ(object.m_u32UnlockType, UNLOCK_CHARACTER) << object.m_strName;
            EXPECT_TRUE(unlocks.count(object.m_u32UnlockValue)) << object.m_strName << " waits for value "
                                                                << object.m_u32UnlockValue << ", which no campaign sets";
        }
    }

    // Played: a first run's lists step past the locked pilots; Jessica's win
    // puts Chief in every list.
    const auto reachable = [](const char* list) {
        CListLink* pList = Object<CListLink>(list);
        std::vector<std::string> seen;
        for (size_t i = 0; i < pList->m_SubObjects.size() * 2; ++i) {
            pList->Next();
            seen.push_back(PilotOf(pList->Current()));
        }
        return seen;
    };
    const auto has = [](const std::vector<std::string>& seen, const std::string& pilot) {
        return std::find(seen.begin(), seen.end(), pilot) != seen.end();
    };
    for (const char* list : kPilotLists) {
        EXPECT_FALSE(has(reachable(list), "Chief")) << list;
        EXPECT_TRUE(has(reachable(list), "Razor")) << list;
    }
    g_GameSettings.m_strPlayerShip = "Jessica";
    g_SaveState.UnlockCharacter();
    for (const char* list : kPilotLists) EXPECT_TRUE(has(reachable(list), "Chief")) << list;
}

}  // namespace
