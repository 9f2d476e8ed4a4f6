// What menu buttons do to the rest of the game.
#include <algorithm>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Definitions/MenuTables.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "Input/Input.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "MenuSystem/MenuTextInput.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuObject.h"
#include "MenuSystem/MenuSeams.h"
#include "MenuSystem/MenuSystem.h"
#include "Platform/Window.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"

// The display mode being put together by the SET_DISP items, each of which fills only its own
// part. Nothing reaches the display until APPLY_DISPLAY_MODE. It starts as all zeros, which
// ApplyDisplayMode reads as no mode chosen.
DisplayModeRecord g_PendingDisplayMode{};

namespace {

// The cursor speed range config.ini can hold.
constexpr float MIN_CURSOR_SPEED = 0.00075f;
constexpr float MAX_CURSOR_SPEED = 0.00645f;
constexpr uint32_t LEVEL_STATE_RUNNING = 0;
constexpr uint32_t LEVEL_STATE_HELD = 2;
// What the menus' notification-waiting timers run on.
constexpr int32_t MENU_NOTIFICATION_DISPLAY_REFUSED = 2;

// Saves config.ini and reads it back, so the configuration holds what the
// game now uses.
void SaveAndReloadConfig() {
    // A copy, because Load works on the very object that holds the name.
    const std::string strFile = g_Config.m_strFileName;
    g_Config.Save();
    // Takes back the marks of a finished load before the file is read again.
    g_Config.m_bCreated = 0;
    g_Config.m_bReady = 0;
    g_Config.Load(strFile);
}

}  // namespace

// The action number picks the case and the object's own data is the operand: m_strData for names
// and typed text, m_u32Data for numbers, read whole, as halves, as bytes or as a float.
void CMenuObject::DoAction(bool bSettingsOnly) {
    // Timers and settings fire from their own Update, also in the middle of a fade. CSetSetting
    // marks itself as fired right after this call, so an action dropped here would be lost until
    // its menu is entered again.
    const bool bRunsDuringFade =
        dynamic_cast<CMenuTimer*>(this) != nullptr || dynamic_cast<CSetSetting*>(this) != nullptr;
    if (g_MenuSystem.IsFading() && !bRunsDuringFade && m_s32Action != BUTTON_ACTION_ACTIVATE) return;
    // The number of an action thus decides whether CMenu::ApplySettings runs it when a menu is
    // loaded; keep this in mind when adding or renumbering actions.
    if (bSettingsOnly && m_s32Action < 16) return;

    GameSettings& settings = g_GameSettings;
    switch (m_s32Action) {
        case BUTTON_ACTION_CHANGE_MENU: {
            CMenu* pMenu = nullptr;
            g_Assets.GetAsset(m_strData, pMenu);
            g_MenuSystem.ChangeMenu(pMenu, DataByte(0) != 0);
            break;
        }
        case BUTTON_ACTION_GO_BACK:
            g_MenuSystem.GoBack(DataByte(0) != 0);
            break;
        case BUTTON_ACTION_NEXT_IN_LIST:
        case BUTTON_ACTION_PREV_IN_LIST:
            // A button without a linked list does nothing. Next and Prev are virtual, so a list
            // class can step in its own way.
            if (m_pListLink && m_s32Action == BUTTON_ACTION_NEXT_IN_LIST) m_pListLink->Next();
            if (m_pListLink && m_s32Action == BUTTON_ACTION_PREV_IN_LIST) m_pListLink->Prev();
            break;
        case BUTTON_ACTION_ACTIVATE:
            m_bActivated = 1;
            break;
        case BUTTON_ACTION_SET_NOTIFICATION:
            g_MenuSystem.m_Notification = static_cast<int32_t>(m_u32Data);
            break;
        case BUTTON_ACTION_START_GAME:
            g_Game.StartGame();
            break;
        case BUTTON_ACTION_LOAD_LEVEL:
            g_MenuSeams.StartLevel();
            break;
        case BUTTON_ACTION_QUIT_GAME:
            if (g_hWnd) g_hWnd->RequestQuit();
            break;
        case BUTTON_ACTION_END_GAME:
            g_Game.EndGame();
            break;
        case BUTTON_ACTION_SET_DEFUALT_INPUT:
            ResetKeyBindings();
            break;
        case BUTTON_ACTION_TOGGLE_GAME_INPUT:
            ToggleGameInput();
            break;
        case BUTTON_ACTION_APPLY_DISPLAY_MODE:
            ApplyDisplayMode();
            break;
        case BUTTON_ACTION_PICK_PLAYER:
            settings.m_strPlayerShip = m_strData;
            break;
        case BUTTON_ACTION_PICK_AI_PLAYER:
            // Opponents count from 1 here: data 1 writes element 0, and 0 or a number above
            // GAME_SETTINGS_SLOTS is ignored. The rank and team cases below count from 0.
            if (m_u32Data >= 1 && m_u32Data <= GAME_SETTINGS_SLOTS) settings.m_strOpponentShips[m_u32Data - 1] = m_strData;
            break;
        case BUTTON_ACTION_PICK_LEVEL:
            settings.m_strLevel = m_strData;
            break;
        case BUTTON_ACTION_SET_DIFFICULTY:
            settings.m_fDifficulty = DataFloat();
            break;
        case BUTTON_ACTION_SET_GAME_LENGTH:
            // Scaled by 60000, the milliseconds in a minute, so "5" is stored as 300000. The
            // respawn time below is scaled by 1000 instead.
            settings.m_s32RoundLength = MenuDecimalTimes(m_strData, 60000);
            break;
        case BUTTON_ACTION_SET_GAME_MODE:
            settings.m_s32GameMode = static_cast<int32_t>(m_u32Data);
            break;
        case BUTTON_ACTION_SET_NUM_KILLS:
            settings.m_s32KillLimit = MenuDecimal(m_strData);
            break;
        case BUTTON_ACTION_SET_NUM_RESPAWNS:
            settings.m_s32RespawnLimit = MenuDecimal(m_strData);
            break;
        case BUTTON_ACTION_SET_RESPAWN_TIME:
            settings.m_s32RespawnTime = MenuDecimalTimes(m_strData, 1000);
            break;
        case BUTTON_ACTION_SET_AI_PLAYERS:
            settings.m_s32NumAIPlayers = MenuDecimal(m_strData);
            break;
        case BUTTON_ACTION_SET_AI_RANK:
            // Byte 0 is the slot and byte 1 the rank: data 0x0302 gives slot 2 the rank 3.
            if (DataByte(0) < GAME_SETTINGS_SLOTS) settings.m_s32AISkill[DataByte(0)] = DataByte(1);
            break;
        case BUTTON_ACTION_SET_TEAM:
            // The comparison is exact, so any text other than "BLUE" means team 0.
            if (m_u32Data < GAME_SETTINGS_SLOTS) settings.m_u8Team[m_u32Data] = m_strData == "BLUE" ? 1 : 0;
            break;
        case BUTTON_ACTION_SET_SERVER_IP:
            // Text that the configuration cannot store is ignored and the previous address stays.
            if (CConfig::IsStorableText(m_strData)) settings.m_strServerAddress = m_strData;
            break;
        case BUTTON_ACTION_SET_PLAYER_NAME:
            SetPlayerName();
            break;
        case BUTTON_ACTION_SET_KEY:
            SetKey();
            break;
        case BUTTON_ACTION_SET_MOUSE_SENSITIVITY:
            // The data is a factor on the base speed. The clamp means that a factor of 0 still
            // leaves a cursor that moves, at 0.00075.
            g_Cursor.m_fSpeed = std::clamp(DataFloat() * CURSOR_BASE_SPEED, MIN_CURSOR_SPEED, MAX_CURSOR_SPEED);
            break;
        case BUTTON_ACTION_SET_DISP_RESOLUTION:
            g_PendingDisplayMode.m_u16Width = DataLow();
            g_PendingDisplayMode.m_u16Height = DataHigh();
            break;
        case BUTTON_ACTION_SET_DISP_BBP:
            g_PendingDisplayMode.m_u8BitsPerPixel = DataByte(0);
            break;
        case BUTTON_ACTION_SET_DISP_VSYNC:
            g_PendingDisplayMode.m_bVSync = m_u32Data != 0 ? 1 : 0;
            break;
        case BUTTON_ACTION_SET_DISP_FULL:
            g_PendingDisplayMode.m_bFullScreen = m_u32Data != 0 ? 1 : 0;
            break;
        case BUTTON_ACTION_SET_MUSIC_VOLUME:
            g_Music.SetVolume(DataFloat());
            break;
        case BUTTON_ACTION_SET_SFX_VOLUME:
            g_Sound.SetMasterVolume(DataFloat());
            break;
        default:
            // ROLL_OVER, CONTINUE_GAME, NONE and SET_USE_3D_SOUND do nothing here.
            break;
    }
}

// Hands the input between the in-game menu and the fight. Byte 0 is the
// input mode (0 menu, 1 game, 2 back to the mode before the last change),
// byte 1 the cursor mode (0 menu cursor, 1 play cursor).
void CMenuObject::ToggleGameInput() {
    // Every network mode: a held level on one peer would stop all of them.
    switch (g_GameSettings.m_s32GameMode) {
        // Returns before the cursor part as well, so in these modes neither byte has an effect.
        case 5:
        case 6:
        case 8:
        case 9:
            return;
        default:
            break;
    }
    uint32_t u32State = 0;
    uint32_t u32Saved = 0;
    const bool bLevel = g_MenuSeams.GetLevelState(u32State, u32Saved);
    const uint8_t u8InputMode = DataByte(0);
    // Mode 2 looks at the state saved by the last change. After a running level was held for the
    // menu, the saved state is 0, so mode 2 gives the input back to the game; that change saves 2,
    // and the next mode 2 returns to the menu. Without a level, mode 2 changes no input.
    const bool bMenuInput = u8InputMode == 0 || (u8InputMode == 2 && bLevel && u32Saved == LEVEL_STATE_HELD);
    const bool bGameInput = u8InputMode == 1 || (u8InputMode == 2 && bLevel && u32Saved != LEVEL_STATE_HELD);
    if (bMenuInput) {
        // The steering point is taken once, while the cursor still stands where the player
        // steered. Without the check, a second switch to the menu would replace it with the
        // position of the menu cursor.
        if (!g_ChaseCamera.m_bFixedSteering) g_ChaseCamera.SetFixedSteering(g_Cursor.m_fX, g_Cursor.m_fY);
        // The present state goes along as the one to save, which is what a later mode 2 reads.
        if (bLevel) g_MenuSeams.SetLevelState(LEVEL_STATE_HELD, u32State);
    } else if (bGameInput) {
        g_ChaseCamera.m_bFixedSteering = 0;
        if (bLevel) g_MenuSeams.SetLevelState(LEVEL_STATE_RUNNING, u32State);
    }
    // The cursor byte works apart from the input byte; values other than 0 and 1 leave the cursor
    // as it is.
    switch (DataByte(1)) {
        case 0:
            g_MenuSystem.ApplyCursor();
            g_MenuSeams.SetFocusInfoVisible(false);
            break;
        case 1:
            g_Game.SetupPlayCursor();
            g_MenuSeams.SetFocusInfoVisible(true);
            break;
        default:
            break;
    }
}

void CMenuObject::ApplyDisplayMode() {
    const DisplayModeRecord& pending = g_PendingDisplayMode;
    // Vertical sync and full screen are not checked, since 0 is a valid choice for both.
    if (pending.m_u16Width == 0 || pending.m_u16Height == 0 || pending.m_u8BitsPerPixel == 0) {
        g_Log.Write("The display menu asked for no mode (a width, height or colour depth of 0); nothing changed");
        return;
    }
    // Read before the attempt, because this is the mode a refusal goes back to.
    const DisplayModeRecord previous = g_Display.GetDisplayMode();
    const bool bRefused = !g_Display.SetDisplayMode(pending);
    if (bRefused) {
        g_Log.Write("The display mode the menu asked for was refused; the previous one is back");
        g_Display.SetDisplayMode(previous);
    }
    // Also runs after a refusal, when the previous mode has already been asked for again, so the
    // rejected one is not what gets saved.
    SaveAndReloadConfig();
    if (!bRefused) return;
    // The lists show the mode in effect again, and the menu's waiting
    // timer tells the player.
    if (CMenu* pMenu = g_MenuSystem.m_pCurrentMenu) pMenu->RefreshFromSettings();
    // CMenuTimer::Update compares the notification with a literal 2, so the constant and that test
    // must change together.
    g_MenuSystem.m_Notification = MENU_NOTIFICATION_DISPLAY_REFUSED;
}

void CMenuObject::SetPlayerName() {
    // An unchanged name returns early too, which spares config.ini a needless save and reload.
    if (m_strData == g_GameSettings.m_strPlayerName || !CConfig::IsStorableText(m_strData)) return;
    g_GameSettings.m_strPlayerName = m_strData;
    SaveAndReloadConfig();
    RefreshTextBoxes(this);
}

// Every binding, not only the rows a key list shows: the texts' own SET_KEY
// pass reaches only the rows on screen, and none at all from a screen
// without the list.
void CMenuObject::ResetKeyBindings() {
    ResetKeyTextsToDefaults();
    // The defaults go into the configuration first and from there to the input, so both hold the
    // same bindings before the file is written.
    g_Config.m_KeyBindings = g_Config.m_DefaultKeyBindings;
    g_Input.m_KeyBindings = g_Config.m_KeyBindings;
    SaveAndReloadConfig();
}

void CMenuObject::SetKey() {
    const int32_t s32Action = GetKeyActionIndex();
    // Objects with no valid action index are turned away, which keeps the array access below in
    // range.
    if (s32Action < 0 || s32Action >= static_cast<int32_t>(GAME_ACTION_COUNT)) return;
    g_Config.m_KeyBindings[static_cast<size_t>(s32Action)] = DataHigh();
    // The input gets the whole table, so the new key works at once. Nothing is saved here: unlike
    // ResetKeyBindings, this leaves config.ini untouched.
    g_Input.m_KeyBindings = g_Config.m_KeyBindings;
    ShowKeyOnKeyTexts(static_cast<uint32_t>(s32Action), m_u32Data);
}
