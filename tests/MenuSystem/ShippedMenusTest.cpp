// The menus of the default content pack: every menu the code opens and
// every menu the scripts name exists, and the pack plays through by keys.
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "Application/GameSetup.h"
#include "Core/Config.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextTableComponent.h"
#include "ShippedMenusFixture.h"
#include "Definitions/Abilities.h"
#include "Definitions/Combat.h"
#include "MenuSystem/ComplexText.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "MenuSystem/MenuSlider.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuTextInput.h"
#include "Ships/Ship.h"
#include "Sound/SoundSystem.h"
#include "Support/FreePort.h"
#include "Platform/ScanCodes.h"
#include "World/Level.h"

namespace {

// Two directions are checked: the ids the code opens menus by must lead to a menu that exists, and
// the names held by the loaded menu objects must be found among the menus or in the ship and level
// scripts.
TEST_F(ShippedMenusTest, EveryMenuTheCodeOrTheScriptsNameExists) {
    for (int32_t s32Id : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 17}) {
        bool bBound = false;
        for (const SpecialMenuBinding& binding : g_MenuSystem.m_SpecialMenus) {
            // The first binding with the id decides, and the loop stops there, so a later binding
            // with the same id is not looked at. An id with no binding leaves bBound false and
            // fails below with its number.
            if (binding.m_s32Id != s32Id) continue;
            bBound = true;
            EXPECT_NE(Menu(binding.m_strMenuName), nullptr) << binding.m_strMenuName;
            break;
        }
        EXPECT_TRUE(bBound) << "special menu " << s32Id;
    }
    EXPECT_NE(Menu("help-1"), nullptr);
    // The names are read from the script text and not from loaded assets, so the check compares
    // what the menus name with what the scripts declare. BlockNames gives an empty set when the
    // file can't be opened, and then a menu object that names a ship or level fails.
    const std::set<std::string> ships = BlockNames("Scripts/Ships.txt", "Ship");
    const std::set<std::string> levels = BlockNames("Scripts/Levels.txt", "Level");
    for (CMenuObject* pObject : AllObjects()) {
        const std::string& s = pObject->m_strData;
        switch (pObject->m_s32Action) {
            case BUTTON_ACTION_CHANGE_MENU:
                EXPECT_NE(Menu(s), nullptr) << pObject->m_strName << " names " << s;
                break;
            case BUTTON_ACTION_PICK_PLAYER:
            case BUTTON_ACTION_PICK_AI_PLAYER:
                // RANDOM and NONE are choices of the set-up and not ships, so they pass without a
                // block in Ships.txt.
                EXPECT_TRUE(s == "RANDOM" || s == "NONE" || ships.count(s)) << pObject->m_strName << " names " << s;
                break;
            case BUTTON_ACTION_PICK_LEVEL:
                EXPECT_TRUE(levels.count(s)) << pObject->m_strName << " names " << s;
                break;
            default:
                break;
        }
        // dynamic_cast also matches derived types, so settings and timers are taken out by name
        // and the key check is left to plain click-throughs.
        if (auto* pClick = dynamic_cast<CClickThrough*>(pObject); pClick && !dynamic_cast<CSetSetting*>(pObject) &&
                                                                  !dynamic_cast<CMenuTimer*>(pObject)) {
            EXPECT_NE(pClick->m_u32Key, static_cast<uint32_t>(GAME_ACTION_FIRE)) << pObject->m_strName;
        }
    }
}

// A menu file read past a broken line stops quietly, so a tooltip lost
// this way only shows as a missing item in an equipment list.
TEST_F(ShippedMenusTest, EveryAbilityAndWeaponOfThePacksShipsHasATooltip) {
    // The pointer starts null, so a lookup that fills nothing in reads as a missing tooltip.
    const auto hasTip = [](const char* pszName) {
        CToolTip* pTip = nullptr;
        g_Assets.GetAsset(pszName, pTip, false);
        return pTip != nullptr;
    };
    const CAssetGroup* pShips = g_Assets.FindTypeGroup(CShip::TYPE_NAME);
    ASSERT_NE(pShips, nullptr);
    for (CAsset* pAsset : *pShips) {
        const auto* pShip = static_cast<CShip*>(pAsset);
        for (const auto& row : ABILITY_FLAGS) {
            // A row of value 0 has no bit to test in a ship's flags, so it is passed over before
            // HasAbility is asked.
            if (row.value == 0 || !pShip->HasAbility(row.value)) continue;
            EXPECT_TRUE(hasTip(row.name)) << pShip->m_strName << " " << row.name;
        }
        for (const CWeapon& weapon : pShip->m_Weapons) {
            // A ship's weapon array can have places that were never created; they hold no weapon
            // to look up.
            if (!weapon.m_bCreated) continue;
            const char* pszName = LookupNameByValue(weapon.m_s32WeaponId, WEAPON_NAMES);
            // An id that WEAPON_NAMES lacks gives a null name. The test on pszName comes first, so
            // that case fails here and the null never reaches the asset lookup.
            EXPECT_TRUE(pszName && hasTip(pszName)) << pShip->m_strName << " " << weapon.m_strName;
        }
    }
    // These names are checked once from the table itself, whether or not a ship of the pack
    // carries them.
    for (const auto& row : EXTRA_SPECIAL_NAMES) EXPECT_TRUE(hasTip(row.name)) << row.name;
}

// One run goes through the whole session in order, and each step starts on the menu the step
// before it left. An extra key or a changed start page therefore shifts the checks that follow.
TEST_F(ShippedMenusTest, AFastActionMatchByKeysFromTheIntroToQuitting) {
    EXPECT_EQ(Current(), "intro");
    Frames(2);
    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "main");
    Tap(SCAN_1);
    EXPECT_EQ(Current(), "fast_action");
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 2);
    EXPECT_EQ(g_GameSettings.m_s32RoundLength, 300000);
    Tap(SCAN_1);
    EXPECT_EQ(Current(), "playing");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);

    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "pause");
    // Fixed steering stands in for which input is active: it must be on while the pause menu is up
    // and off again once Esc returns to the fight.
    EXPECT_TRUE(g_ChaseCamera.m_bFixedSteering) << "menu input";
    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "playing");
    EXPECT_FALSE(g_ChaseCamera.m_bFixedSteering) << "game input";
    Tap(SCAN_ESC);
    Tap(SCAN_1);  // end the match
    // Ending the match must do both things: put the game back in its menu state and show the
    // result page. A menu change alone would leave the match running behind it.
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(Current(), "death_free_over");
    EXPECT_EQ(g_MenuSystem.m_Notification, 0);
    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "main");
    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "quit");
    // Quitting shows as a window event and not as a menu, so the key is set by hand, one frame is
    // run and the events are then read here. The |= keeps a Quit that is followed by other events.
    Keys().SetKey(SCAN_1, true);
    Frame(16);
    bool bQuit = false;
    plat::WindowEvent event;
    while (Window().PollEvent(event)) bQuit |= event.type == plat::WindowEventType::Quit;
    EXPECT_TRUE(bQuit);
    // The file is removed first, so finding it after Shutdown proves that Shutdown wrote it.
    std::filesystem::remove(m_Dir.Path() / "config.ini");
    EXPECT_EQ(CatchFatalError([] { g_Game.Shutdown(); }), kNoFatalError);
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path() / "config.ini"));
    // The log is released before it is read back. One "Error in" anywhere in it fails the test,
    // and the whole log is printed with the failure.
    g_Log.Release();
    EXPECT_EQ(m_Dir.Read("log.txt").find("Error in"), std::string::npos) << m_Dir.Read("log.txt");
}

// The score list follows the match: a kill shows in the next frame.
TEST_F(ShippedMenusTest, TheScoreListFollowsTheKills) {
    Frames(2);
    Tap(SCAN_ESC);
    Tap(SCAN_1);
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "playing");
    // The score is set straight on the ship in slot 1, so no fight has to be won. One frame is
    // then enough for the list to be filled again from the ships.
    CShip& rival = g_Game.m_pLevel->m_ShipSlots[1].m_Ship;
    rival.m_s32Kills = 3;
    rival.m_s32Deaths = 1;
    Frame(16);
    const auto& cells = g_Game.m_pHUD->m_pScoreList->m_Cells;
    // Row 1 is indexed below, so at least two rows must be there or the test stops.
    ASSERT_GE(cells.size(), 2u);
    EXPECT_EQ(cells[1][1], "1") << "the leader heads the list";
    EXPECT_EQ(cells[1][5], "5");
}

// Each set-up flies the pilots it shows and no others, whatever an earlier
// set-up left in the computer slots it does not use (here a pilot in every
// one, as the match hook leaves them).
TEST_F(ShippedMenusTest, EachSetUpFliesItsOwnPilotsAndNoneLeftFromAnEarlierOne) {
    // The LAN route opens a port, and a free one keeps it from clashing with another process. The
    // variable belongs to the whole process, so it is unset at the end.
    setenv("QUORVEX_NET_PORT", std::to_string(FreePort()).c_str(), 1);
    constexpr uint8_t SCAN_3 = 0x04, SCAN_R = 0x13;
    const struct {
        const char* pszRoute;
        uint8_t u8TitleKey;
        const char* pszSetUp;
        std::vector<uint8_t> setUpKeys;
        size_t uComputerPilots;
    } routes[] = {{"training", SCAN_3, "training", {}, 1},
                  {"fast action, other pilot NONE", SCAN_1, "fast_action", {}, 1},
                  {"fast action, other pilot RANDOM", SCAN_1, "fast_action", {SCAN_R}, 2},
                  {"LAN host, second pilot NONE", SCAN_W, "lan_host", {}, 1}};
    Frames(2);
    Tap(SCAN_ESC);
    for (const auto& route : routes) {
        SCOPED_TRACE(route.pszRoute);
        ASSERT_EQ(Current(), "main");
        // The leftovers are put back before each route, since the route before it changed them. A
        // set-up that fails to clear a slot it doesn't use would then fly one pilot too many, such
        // as 2 in training where 1 is expected.
        for (std::string& strShip : g_GameSettings.m_strOpponentShips) strShip = "RANDOM";
        Tap(route.u8TitleKey);
        ASSERT_EQ(Current(), route.pszSetUp);
        for (const uint8_t u8Key : route.setUpKeys) Tap(u8Key);
        if (route.u8TitleKey == SCAN_W) {
            ClickOn(*Object<CMenuText>("HostStartText"));
        } else {
            Tap(SCAN_1);
        }
        ASSERT_TRUE(g_Game.m_pLevel && g_Game.m_pLevel->m_bReady);
        size_t uFlying = 0;
        // Slot 0 is the player's own ship, so the count starts at 1. Each slot that isn't free
        // adds one: fast action with R pressed must reach 2, and without it 1.
        for (uint32_t g = 1; g < LEVEL_SHIP_SLOTS; ++g) uFlying += !g_Game.m_pLevel->m_ShipSlots[g].m_bFree;
        EXPECT_EQ(uFlying, route.uComputerPilots) << "computer pilots in the match";
        g_Game.EndGame();
        Frames(45);
        // The way back differs by route, so Esc is pressed only until the title shows. The limit
        // of three keeps a page that never leads there from looping; the ASSERT at the head of the
        // next route then reports it.
        for (int i = 0; i < 3 && Current() != "main"; ++i) Tap(SCAN_ESC);
    }
    unsetenv("QUORVEX_NET_PORT");
}

TEST_F(ShippedMenusTest, JoiningWithoutAServerAndHosting) {
    // Nobody listens on the port, so the join fails; then this game hosts on it.
    const uint16_t u16Port = FreePort();
    setenv("QUORVEX_NET_PORT", std::to_string(u16Port).c_str(), 1);
    Frames(2);
    Tap(SCAN_ESC);
    // The base class's Tap is named outright here, and the 45 frames after it let the change of
    // page finish before the menu is read.
    MenuTest::Tap(SCAN_E);
    Frames(45);
    EXPECT_EQ(Current(), "lan_join");
    ClickOn(*Object<CMenuText>("JoinNextText"));
    EXPECT_EQ(Current(), "lan_join_address");
    ClickOn(*Object<CMenuText>("JoinStartText"));
    EXPECT_EQ(Current(), "network_unavailable");
    // A failed join must leave the game in its menu state, or the hosting below would start on top
    // of a half-open join.
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    Tap(SCAN_ESC);
    MenuTest::Tap(SCAN_W);
    Frames(45);
    EXPECT_EQ(Current(), "lan_host");
    ClickOn(*Object<CMenuText>("HostStartText"));
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::HostState);
    EXPECT_EQ(Current(), "lan_playing") << "the host plays while it waits";

    // A player who joins is taken in the running match.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(u16Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes a connect as soon as the port listens, before the game has looked at
    // it. That is why frames are run afterwards and the host's slots are read, instead of trusting
    // the connect alone.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    Frames(5);
    bool bTaken = false;
    for (const NetHostSlot& slot : g_Game.m_NetSocket.m_Slots) bTaken |= slot.m_bConnected != 0;
    EXPECT_TRUE(bTaken);
    ::close(fd);

    g_Game.EndGame();
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    Frames(45);
    // The match's end leads to the server's own result page, unlike the death_free_over page of a
    // single player's match.
    EXPECT_EQ(Current(), "server_death_free_over");
    unsetenv("QUORVEX_NET_PORT");
}

TEST_F(ShippedMenusTest, HelpShowsItsMenuAndAltEnterRefreshesEveryMenu) {
    plat::WindowEvent f1;
    f1.type = plat::WindowEventType::KeyDown;
    f1.scanCode = plat::SCAN_F1;
    HandleWindowEvent(f1);
    Frames(3);
    EXPECT_TRUE(g_Game.IsPaused());
    HandleWindowEvent(f1);
    // The setting is changed behind the menus' back. The text box can show the new address only if
    // Alt+Enter makes the menus read their settings again, even a menu that isn't open.
    g_GameSettings.m_strServerAddress = "10.0.0.7";
    plat::WindowEvent altEnter;
    altEnter.type = plat::WindowEventType::KeyDown;
    altEnter.scanCode = plat::SCAN_RETURN;
    altEnter.alt = true;
    HandleWindowEvent(altEnter);
    EXPECT_EQ(Object<CMenuTextInput>("JoinAddress")->m_Component.m_strText, "10.0.0.7");
}

}  // namespace

namespace {

// The set-up by mouse: the arrows step the ship and the rival, Start starts.
TEST_F(ShippedMenusTest, TheFastActionSetUpByMouse) {
    Frames(2);
    Tap(SCAN_ESC);
    // The number is how far from the object's x the click lands, so that it falls inside the text
    // or arrow and not on its edge.
    ClickOn(*Object<CMenuText>("TitleTextFastAction"), 3.0f);
    ASSERT_EQ(Current(), "fast_action");
    EXPECT_EQ(g_GameSettings.m_strPlayerShip, "Beth");
    ClickOn(*Object<CMenuImage>("FastActionShipsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_strPlayerShip, "Jessica") << "Chief waits for Jessica's campaign";
    // The previous arrows are clicked to the left of their x, hence the minus. Two steps back from
    // Jessica pass Beth, where the list began, and wrap to Razor.
    ClickOn(*Object<CMenuImage>("FastActionShipsPrev"), -4.0f);
    ClickOn(*Object<CMenuImage>("FastActionShipsPrev"), -4.0f);
    EXPECT_EQ(g_GameSettings.m_strPlayerShip, "Razor") << "the list wraps to the last pilot";
    // Fast action keeps its rival in entry 1 of the opponents, and entry 0 isn't touched by this
    // list. Two steps go from Maelcum to RANDOM and on to Beth.
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[1], "Maelcum") << "the rival a new player meets";
    ClickOn(*Object<CMenuImage>("FastActionRivalsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[1], "RANDOM");
    ClickOn(*Object<CMenuImage>("FastActionRivalsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[1], "Beth");
    ClickOn(*Object<CMenuText>("FastActionStartText"), 3.0f);
    EXPECT_EQ(Current(), "playing");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
}

// The options by mouse: drag the effects slider, rebind a key, type a name;
// config.ini then holds all three.
TEST_F(ShippedMenusTest, OptionsByMouseReachConfigIni) {
    const auto clickOn = [this](const CMenuObject& object, float fDx = 3.0f, float fDy = 3.0f) {
        // Menu objects are placed on a 640 by 480 page while the cursor runs from 0 to 1, so x 320
        // becomes 0.5. A frame passes before the press so that the menu has seen the cursor over
        // the object.
        g_Cursor.SetPos((object.m_fX + fDx) / 640.0f, (object.m_fY + fDy) / 480.0f);
        Frame(16);
        Keys().SetButton(0, true);
        Frame(16);
        Keys().SetButton(0, false);
        Frames(45);
    };
    Frames(2);
    Tap(SCAN_ESC);
    clickOn(*Object<CMenuText>("TitleTextOptions"));
    ASSERT_EQ(Current(), "options");

    auto* pKnob = Object<CMenuSlider>("OptionsEffectsSlider");
    g_Cursor.SetPos((pKnob->m_fX + 2.0f) / 640.0f, (pKnob->m_fY + 4.0f) / 480.0f);
    Frame(16);
    Keys().SetButton(0, true);
    Frame(16);
    // The button stays down while the cursor moves in two steps, a frame for each, so the slider
    // sees a drag and not a jump. The steps are at 350 / 640 = 0.547 and 400 / 640 = 0.625 of the
    // width.
    for (float fX : {350.0f, 400.0f}) {
        g_Cursor.SetPos(fX / 640.0f, pKnob->m_fY / 480.0f);
        Frame(16);
    }
    Keys().SetButton(0, false);
    Frames(2);
    const float fVolume = g_Sound.m_fMasterVolume;
    // The drag must reach the sound system at once, so its live volume is compared with the
    // slider's value. The same volume is looked for in the saved file at the end.
    EXPECT_NEAR(fVolume, pKnob->DataFloat(), 1e-4f);

    clickOn(*Object<CMenuText>("OptionsControlsText"));
    ASSERT_EQ(Current(), "options_controls");
    auto* pKeys = Object<CConfigurationLink>("ControlsKeys");
    ASSERT_EQ(pKeys->m_SubObjects.size(), GAME_ACTION_COUNT);
    // Each row of the key list is a link whose second object holds the key's text, and row 0 is
    // the first action. The casts aren't checked at run time, so a change to the row's layout must
    // be followed here.
    auto* pKey = static_cast<CMenuInputConfigText*>(static_cast<CMenuObjectLink*>(pKeys->m_SubObjects[0])->m_SubObjects[1]);
    clickOn(*pKey);
    EXPECT_TRUE(pKey->m_bCapturing);
    MenuTest::Tap(0x2D);  // x
    // The binding is stored as the scan code plus 0x100: 0x2D for x becomes 0x12D. The saved file
    // must give back the same number.
    EXPECT_EQ(g_Config.m_KeyBindings[0], 0x12D);
    Tap(SCAN_ESC);

    clickOn(*Object<CMenuText>("OptionsNameText"));
    ASSERT_EQ(Current(), "options_name");
    auto* pBox = Object<CMenuTextInput>("NameBox");
    EXPECT_TRUE(pBox->IsActivated()) << "the box opens on entry";
    // The expected name is built from what the box holds, so the test doesn't depend on the
    // default name. The typed letter reaches the setting without Enter.
    const std::string strName = pBox->m_Component.m_strText + "q";
    MenuTest::Tap(0x10);  // q
    EXPECT_EQ(g_GameSettings.m_strPlayerName, strName);
    Tap(SCAN_ESC);

    EXPECT_EQ(CatchFatalError([] { g_Game.Shutdown(); }), kNoFatalError);
    // A fresh CConfig reads the file, so the values compared come from disk and not from the
    // running game's g_Config.
    CConfig saved;
    saved.Load((m_Dir.Path() / "config.ini").string());
    EXPECT_EQ(saved.m_strPlayerName, strName);
    EXPECT_EQ(saved.m_KeyBindings[0], 0x12D);
    EXPECT_NEAR(saved.m_fSoundVolume, fVolume, 1e-3f);
}

// The display lists show the configured mode on entry (full screen at
// 800 x 600 on a first start); Apply switches to what they show and keeps
// it in config.ini.
TEST_F(ShippedMenusTest, TheDisplayModeByKeys) {
    Frames(2);
    Tap(SCAN_ESC);
    MenuTest::Tap(0x10);  // q: options
    Frames(45);
    Tap(SCAN_1);
    ASSERT_EQ(Current(), "options_display");
    // Index 1 is the second entry of each list. Both lists must open there, because the keys below
    // step from the shown entry and Apply takes what is shown.
    EXPECT_EQ(Object<CListLink>("DisplayResolutions")->m_u32Index, 1u);
    EXPECT_EQ(Object<CListLink>("DisplayFulls")->m_u32Index, 1u);

    Tap(0x04);  // 3: the next resolution
    Tap(0x2C);  // z: full screen off
    Tap(SCAN_1);
    const DisplayModeRecord mode = g_Display.GetDisplayMode();
    EXPECT_EQ(mode.m_u16Width, 1024);
    EXPECT_EQ(mode.m_u16Height, 768);
    EXPECT_EQ(mode.m_bFullScreen, 0);
    EXPECT_EQ(mode.m_bVSync, 0);
    // The file is read while the game still runs, so it is Apply and not Shutdown that must have
    // written the mode.
    CConfig saved;
    saved.Load((m_Dir.Path() / "config.ini").string());
    // The file keeps the choice the other way round: full screen 0 in the display mode is start
    // windowed 1 here.
    EXPECT_EQ(saved.m_bStartWindowed, 1);
    EXPECT_EQ(saved.GetDisplayMode(1, false).m_u16Width, 1024);
    EXPECT_EQ(saved.GetDisplayMode(1, false).m_u16Height, 768);
    Tap(SCAN_ESC);
    EXPECT_EQ(Current(), "options");
}

}  // namespace

namespace {

// The LAN screens by mouse: the lists set the mode, level, ship, team and
// computer pilots; a click on the name's value opens the name page, and
// the join's address is typed on a page of its own.
TEST_F(ShippedMenusTest, TheLanSetUpByMouse) {
    Frames(2);
    Tap(SCAN_ESC);
    ClickOn(*Object<CMenuText>("TitleTextHost"));
    ASSERT_EQ(Current(), "lan_host");
    // Hosting and joining number their modes apart: the host's list goes from 5 to 8, and the
    // join's list further down from 6 to 9.
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 5);
    EXPECT_EQ(g_GameSettings.m_strLevel, "End of Space");
    // A LAN host has two computer pilots, in entries 0 and 1, where fast action uses entry 1
    // alone.
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[0], "RANDOM");
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[1], "NONE");
    ClickOn(*Object<CMenuImage>("HostModesNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 8);
    ClickOn(*Object<CMenuImage>("HostLevelsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_strLevel, "Broken Moon");
    // HostSeconds is the list of second pilots and not a time: its arrow turns entry 1 from NONE
    // to RANDOM.
    ClickOn(*Object<CMenuImage>("HostSecondsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_strOpponentShips[1], "RANDOM");
    ClickOn(*Object<CMenuImage>("HostTeamsNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_u8Team[0], 0) << "red";

    // The value's place on the row, right of the label.
    ClickOn(*Object<CMenuImage>("HostNameRow"), 240.0f);
    ASSERT_EQ(Current(), "options_name");
    auto* pBox = Object<CMenuTextInput>("NameBox");
    EXPECT_TRUE(pBox->IsActivated());
    const std::string strName = pBox->m_Component.m_strText + "q";
    MenuTest::Tap(0x10);  // q
    EXPECT_EQ(g_GameSettings.m_strPlayerName, strName);
    Tap(SCAN_ESC);
    ASSERT_EQ(Current(), "lan_host");
    // The host page was left and entered again in between, so its row must take the name from the
    // settings and not keep the text it had before.
    EXPECT_EQ(Object<CMenuTextInput>("HostName")->m_Component.m_strText, strName) << "the row shows the new name";
    ClickOn(*Object<CMenuText>("HostBackText"));

    ClickOn(*Object<CMenuText>("TitleTextJoin"));
    ASSERT_EQ(Current(), "lan_join");
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 6);
    ClickOn(*Object<CMenuImage>("JoinModesNext"), 4.0f);
    EXPECT_EQ(g_GameSettings.m_s32GameMode, 9);
    ClickOn(*Object<CMenuText>("JoinNextText"));
    ASSERT_EQ(Current(), "lan_join_address");
    auto* pAddress = Object<CMenuTextInput>("JoinAddress");
    EXPECT_TRUE(pAddress->IsActivated()) << "the box opens on entry";
    const std::string strAddress = pAddress->m_Component.m_strText + "1";
    // The same key starts a match on other pages. While the box is active it must go into the text
    // alone, so both the address and the page are checked after it.
    MenuTest::Tap(SCAN_1);
    EXPECT_EQ(g_GameSettings.m_strServerAddress, strAddress);
    EXPECT_EQ(Current(), "lan_join_address") << "a digit typed is no key of the page";
    ClickOn(*Object<CMenuText>("JoinStartText"));
    EXPECT_EQ(Current(), "network_unavailable");
}

}  // namespace
