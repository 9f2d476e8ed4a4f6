#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/StdInterface.h"
#include "Networking/NetClockSync.h"
#include "Networking/NetGameProtocol.h"
#include "Networking/NetMatch.h"
#include "Networking/NetPolledKeys.h"
#include "Networking/NetSocket.h"

class CDialog;
class CHUD;
class CLevel;
class CShip;

// A match's level moves in whole steps of this many milliseconds of the game
// clock, whatever the frame rate, and one frame runs at most so many of
// them: a longer stall slows the match down instead of letting it leap.
inline constexpr uint32_t LEVEL_STEP_MS = 16;
inline constexpr uint32_t LEVEL_STEPS_PER_FRAME_MAX = 15;

// Pause reasons: the game is paused while any bit is set.
inline constexpr uint8_t PAUSE_WINDOW = 1;     // focus lost, menu loop, moving or sizing, help screen
inline constexpr uint8_t PAUSE_KEY = 2;        // the Pause key
// The Pause key in a network match stops neither the match nor its clock,
// only the player's own keys: the message box says so, and when it ends.
inline constexpr const char* NET_PAUSED_LINE =
    "Paused: your ship takes no keys, while the match goes on for everyone (Pause again to play)";
inline constexpr const char* NET_RESUMED_LINE = "Pause over: your ship takes your keys again";

class CNetMessageReader;
class CPilot;

// The application object: start-up and shutdown, the frame function and the
// game-state functions it switches between as the player moves from the
// menus into a match and back.
class CGame : public CStdInterface {
public:
    using StateFunction = void (CGame::*)();

    CGame();
    ~CGame() override;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    bool Reset() override;
    // The shutdown; false when the game was not created.
    bool Release() override { return Shutdown(); }

    // Start-up in its fixed order; fatal on every failing step. False when
    // the game is already created.
    bool Init();
    bool Shutdown();
    bool PostInit();
    void LoadAssets();
    void LoadTips();
    void ShowLoadingScreen();

    // One frame: the state function, and a help screen when one is up. The
    // help screen is drawn instead of the state's frame; only a LAN match's
    // state runs under it.
    void RunFrame();
    static bool IsHelpScreenShown();

    void Pause(uint8_t u8Reasons);
    void Resume(uint8_t u8Reasons);
    void TogglePause(uint8_t u8Reasons);
    bool IsPaused() const { return m_u8PauseReasons != 0; }

    void SetDisplayMode(bool bFullScreen);
    void ToggleFullScreen();

    // Starts the game of the setup record's game mode.
    void StartGame();
    // Looks up and starts the setup record's level.
    void StartLevel();
    // Ends whatever match is running.
    void EndGame();
    // The cursor again, with the play image.
    void SetupPlayCursor();
    // Slot 0's ship of the running level, or null.
    CShip* GetPlayerShip();
    // Hosting and joining a network match; false when it cannot start.
    bool HostNetworkGame();
    bool JoinNetworkGame(const std::string& strAddress);
    // The network match's fresh start: records, timers, HUD, cursor, song.
    bool ResetNetworkGame();
    // The window was closed: the running match ends now, and the frames
    // that still run until the event loop stops do nothing.
    void OnWindowClosed();

    void UpdateFrameTime();
    // The level's steps count on from the game clock's time now (a level
    // start, a client's clock set to its host's).
    void StartLevelClock();
    // How far the picture stands between the level's last two steps: it is
    // drawn one step behind the clock, so it moves on every frame of a
    // display faster than the steps.
    float DrawBlend();
    // The clock the fight's rules read: the game clock less the time a
    // single-player level has stood held behind a menu or a dialog since it
    // started, so a pause costs the player nothing of the match.
    uint32_t FightClockMs();
    void UpdateSound();
    void DrawFPS();
    // The frame-rate text as last printed.
    const std::string& GetFpsText() const { return m_strFps; }

    // State functions.
    void NoOp() {}
    void MenuState();
    void FastActionState();
    void Mode7State();
    void CampaignState();
    void HostState();
    void ClientState();

    // End functions.
    void CleanUpFastActionGame();
    void EndMode7Game();
    void EndCampaignGame();
    void EndNetworkGame();

    // The campaign's flow between and around its stages.
    void StartStageDialog();
    void StepCampaignDialog();
    void EndStageDialog();
    void NextCampaignStage();

    // The network game's protocol (src/Networking). The id bytes and the
    // map follow the socket's local id: 0 hosts, 1 to 7 are clients.
    void ClearPlayerIdMap();
    // One whole message from the host; false for one no honest peer sends.
    bool HandleNetMessages(uint8_t u8HostId, CNetMessageReader& message);
    void SendKeepAlive();
    // A client's ping for the host's clock (CNetClockSync): unlike the
    // keep-alive it counts as no send, so the keep-alive keeps its rhythm.
    void SendClockPing();
    void SendPlayerInfo(uint8_t u8Slot, uint8_t u8HostId);
    void SendAllPlayerInfo(uint8_t u8HostId);
    void SendGameSettings(uint8_t u8HostId);
    void SendMatchResult();
    void SendChat(const std::string& strText, uint8_t u8Flag);
    // The pilot's changed actions and steering: the length sent, 0 when
    // nothing changed. A fresh target choice is applied here and its byte
    // in pu8Controls cleared.
    long SendControls(CPilot& pilot, uint8_t u8HostId, uint8_t* pu8Controls, bool bBroadcast);
    void SendShipStates(uint8_t u8HostId);
    void SendScores();
    void SendKillEvent(uint8_t u8Killer, uint8_t u8Victim, int32_t s32WeaponId, const plat::Vec3& deathVector);
    void ApplyKillEvent(uint8_t u8Killer, uint8_t u8Victim, int32_t s32WeaponId, uint8_t u8Kills, uint8_t u8Deaths);
    void RemoveNetworkPlayer(uint8_t u8Slot);
    void DisconnectFromServer(bool bNotify);
    // The local player's changed controls to the peers, at most every 21 ms.
    void PollServerInput();
    void PollClientInput();
    // Once a frame on a client: its keys and cursor, between its sends too.
    void ReadClientInput();
    // Once a frame: the keys for the chat line or the console while one of
    // them is open.
    void PollTextLine();
    void UpdateNetworkMenus();
    void UpdateChatInput();

    uint32_t m_u32LastSoundUpdate;
    uint32_t m_u32LastClockReading;
    uint32_t m_u32FrameMs;
    float m_fFrameSeconds;
    // The fight-clock time the running level's steps have reached.
    uint32_t m_u32LevelClockMs = 0;
    // The game-clock time the running single-player level has stood held,
    // and the game clock when that was last counted.
    uint32_t m_u32LevelHeldMs = 0;
    uint32_t m_u32LastHeldReading = 0;
    // The steps run and the processor time they took, counted over the
    // whole run, for the tests and benchmarks that play a match through the
    // game's own frame.
    uint64_t m_u64LevelSteps = 0;
    uint64_t m_u64LevelStepCpuNs = 0;
    CGameNetProtocol m_NetProtocol;
    CNetSocket m_NetSocket;
    // The in-flight display, "Game_HUD"; null until start-up looks it up.
    CHUD* m_pHUD;
    uint8_t m_u8RemotePlayerMap[8];
    NetPlayerRecord m_PlayerRecords[NET_PLAYER_SLOTS];
    // A client has entered the map; a client may send its changed controls;
    // the network match is decided.
    uint8_t m_bClientReady = 0;
    uint8_t m_bResendControls = 0;
    uint8_t m_bNetMatchOver = 0;
    uint32_t m_u32LastInputSendMs = 0;
    // A client's clock kept on its host's.
    CNetClockSync m_ClockSync;
    // Fresh presses a poll read that the menus have not seen yet: a bit
    // per game action, and the left button's, which the menus click with.
    uint32_t m_u32MenuPressesWaiting = 0;
    uint8_t m_bMenuClickWaiting = 0;
    // What a client's polls report of its keys.
    CNetPolledKeys m_PolledKeys;
    // Set while a LAN match's state runs under the help screen, which is
    // drawn in place of the match and its menus.
    uint8_t m_bHelpCoversMatch = 0;
    // The level, HUD and menus as the protocol sees them.
    INetMatch* m_pNetMatch;
    uint8_t m_u8PauseReasons;
    uint8_t m_bForceSoundUpdate;
    uint8_t m_bMatchOver;
    std::vector<std::string> m_Tips;
    StateFunction m_pStateFunction;
    CLevel* m_pLevel = nullptr;
    // The campaign dialog on screen, or null; its phase (0 the stage's intro,
    // 1 its outro, 2 both done); the lose menu is up; the HUD's focus
    // information shows.
    CDialog* m_pCurrentDialog = nullptr;
    int32_t m_s32DialogPhase = 0;
    uint8_t m_bLoseMenuShown = 0;
    uint8_t m_bHudPrompt = 0;

private:
    bool BeginPlayingFrame();
    void SetUpHUDForMatch(bool bTeamGame, uint32_t u32ScoreColumns);
    void PausedFrame();
    void DrawCursor();
    void ReleaseCameraHold();
    void BeginScene();
    void EndSceneAndPresent();
    void StartFastAction();
    void StartMode7();
    // The player's ship at half its top speed, as every life starts.
    void StartPlayerAtHalfThrottle();
    void StartCampaign();
    // The level of a campaign stage, held on its intro camera.
    void HoldCampaignLevel();
    // What follows the last line of a dialog, or a phase without one.
    void FinishStageDialog();
    // The current stage's settings, keeping what the player chose.
    void ApplyStageSettings();
    // Modes 5 and 8 host, 6 and 9 join.
    void StartNetworkGame();
    void BeginNetworkFrame();
    void CorrectNetworkShips();
    void FollowNetworkMatch();
    void DrawNetworkFrame();
    void EndNetworkFrame();
    void UnloadLevel();
    bool RunLevelFrame();
    // The level's whole steps the game clock has passed since the last one,
    // each run by pfnStep with the step's length as the frame time and the
    // step's moment on the clock; afterwards the frame's own time again.
    void StepLevel(void (CGame::*pfnStep)());
    // Counts the game-clock time since the last count as held when the
    // single-player level stands held now; true then.
    bool CountHeldTime();
    void LocalLevelStep();
    void HostLevelStep();
    void ClientLevelStep();
    // A match state: a match whose ship 0 has an engine voice.
    bool IsMatchState() const;
    // Hosting or joined: a LAN match of modes 5, 6, 8 or 9.
    bool IsNetworkState() const;
    void DrawHelpScreen();

    // Frame-rate text: frames counted since the last print.
    uint32_t m_u32FpsFrames;
    uint32_t m_u32FpsLastPrint;
    std::string m_strFps;
    // Set while the shutdown runs, so a fatal error raised inside it does
    // not start it again.
    bool m_bShuttingDown;
};

extern CGame g_Game;
