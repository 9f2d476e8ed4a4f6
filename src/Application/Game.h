#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/StdInterface.h"
#include "Networking/NetSocket.h"

class CHUD;

// Pause reasons: the game is paused while any bit is set.
inline constexpr uint8_t PAUSE_WINDOW = 1;     // focus lost, menu loop, moving or sizing, help screen
inline constexpr uint8_t PAUSE_KEY = 2;        // the Pause key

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

    // One frame: a help screen when one is up, else the state function.
    void RunFrame();

    void Pause(uint8_t u8Reasons);
    void Resume(uint8_t u8Reasons);
    void TogglePause(uint8_t u8Reasons);
    bool IsPaused() const { return m_u8PauseReasons != 0; }

    void SetDisplayMode(bool bFullScreen);
    void ToggleFullScreen();

    // Starts the game of the setup record's game mode.
    void StartGame();
    // Ends whatever match is running.
    void EndGame();
    // The window was closed: the running match ends now, and the frames
    // that still run until the event loop stops do nothing.
    void OnWindowClosed();

    void UpdateFrameTime();
    void UpdateSound();
    void DrawFPS();
    // The frame-rate text as last printed.
    const std::string& GetFpsText() const { return m_strFps; }

    // State functions.
    void NoOp() {}
    void MenuState();
    void FastActionState();
    void Mode7State();

    // End functions.
    void CleanUpFastActionGame();
    void EndMode7Game();

    uint32_t m_u32LastSoundUpdate;
    uint32_t m_u32LastClockReading;
    uint32_t m_u32FrameMs;
    float m_fFrameSeconds;
    CNetSocket m_NetSocket;
    // The in-flight display, "Game_HUD"; null until start-up looks it up.
    CHUD* m_pHUD;
    uint8_t m_u8RemotePlayerMap[8];
    uint8_t m_u8PauseReasons;
    uint8_t m_bForceSoundUpdate;
    uint8_t m_bMatchOver;
    std::vector<std::string> m_Tips;
    StateFunction m_pStateFunction;

private:
    bool BeginPlayingFrame();
    bool UpdateAndDrawHUD();
    void SetUpHUDForMatch(bool bTeamGame, uint32_t u32ScoreColumns);
    void PausedFrame();
    void DrawCursor();
    void BeginScene();
    void EndSceneAndPresent();
    void StartFastAction();
    void StartMode7();

    // Frame-rate text: frames counted since the last print.
    uint32_t m_u32FpsFrames;
    uint32_t m_u32FpsLastPrint;
    std::string m_strFps;
    // Set while the shutdown runs, so a fatal error raised inside it does
    // not start it again.
    bool m_bShuttingDown;
};

extern CGame g_Game;
