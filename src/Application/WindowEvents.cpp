#include "Application/Game.h"
#include "Application/MainWindow.h"
#include "Core/Log.h"
#include "Display/Display.h"
#include "HUD/HUD.h"
#include "HUD/HUDTextBoxComponent.h"
#include "Input/Input.h"
#include "Platform/Window.h"
#include "Sound/Music.h"

namespace {

bool IsFullScreen() { return g_Display.GetDisplayMode().m_bFullScreen != 0; }

// F1: the first help screen, shown instead of the game, pauses it.
void ToggleHelpScreen() {
    g_bHelpScreen[0] = !g_bHelpScreen[0];
    if (g_bHelpScreen[0]) {
        g_Game.Pause(PAUSE_WINDOW);
    } else {
        g_Game.Resume(PAUSE_WINDOW);
    }
}

// The message box tells of a saved picture only once it is saved; the
// picture is the front buffer as it stood, without that line.
void SaveScreenshot() {
    if (!g_Display.SaveScreenshot()) {
        g_Log.Write("Screenshot failed");
    } else if (g_Game.m_pHUD) {
        g_Game.m_pHUD->m_pMessageBox->AddLine("Screenshot Saved");
    }
}

// The hot keys held with Alt. Auto-repeat is ignored, so holding a key
// flips its option once. The key of a chord taken here is the window's: the
// game's bindings, menus, text lines and dialogs never see that press.
void HandleAltKey(const plat::WindowEvent& event) {
    if (event.repeat) return;
    switch (event.scanCode) {
        case plat::SCAN_RETURN:
            g_Game.ToggleFullScreen();
            break;
        case plat::SCAN_F:
            g_bShowFPS = !g_bShowFPS;
            break;
        case plat::SCAN_S:
            SaveScreenshot();
            break;
        case plat::SCAN_M:
            // The next song.
            g_Music.Stop();
            g_Music.PlayRandom();
            break;
        default:
            return;
    }
    g_Input.m_Keyboard.HoldBackUntilReleased(event.scanCode);
}

// The game draws its own cursor; while the system cursor is hidden in a
// window, the pointer is held at the centre so it never leaves the window.
void HoldCursorAtCentre(const plat::WindowEvent& event) {
    if (IsFullScreen() || g_hWnd->IsCursorShown()) return;
    uint32_t u32Width = 0, u32Height = 0;
    g_hWnd->GetClientSize(u32Width, u32Height);
    const int32_t s32X = static_cast<int32_t>(u32Width / 2);
    const int32_t s32Y = static_cast<int32_t>(u32Height / 2);
    // Warping makes a move event of its own; one already at the centre
    // needs no warp, so the pair does not feed itself.
    if (event.x != s32X || event.y != s32Y) g_hWnd->WarpCursor(s32X, s32Y);
}

}  // namespace

bool HandleWindowEvent(const plat::WindowEvent& event) {
    using plat::WindowEventType;
    if (event.type == WindowEventType::Quit) return false;
    if (!g_Game.m_bReady) {
        // Nothing reaches a half-built game; a closed window still ends
        // the program, as there is nothing left to play in.
        if (event.type == WindowEventType::Close && g_hWnd) g_hWnd->RequestQuit();
        return true;
    }
    switch (event.type) {
        case WindowEventType::Close:
            g_Game.OnWindowClosed();
            g_hWnd->RequestQuit();
            break;
        case WindowEventType::FocusGained:
            if (IsFullScreen()) g_Game.SetDisplayMode(true);
            g_Game.Resume(PAUSE_WINDOW);
            break;
        case WindowEventType::FocusLost:
            g_Game.Pause(PAUSE_WINDOW);
            break;
        case WindowEventType::Exposed:
            if (g_Display.m_bReady) g_Display.Present();
            break;
        case WindowEventType::KeyDown:
            if (event.alt) {
                HandleAltKey(event);
            } else if (event.scanCode == plat::SCAN_F1 && !event.repeat) {
                ToggleHelpScreen();
            }
            break;
        case WindowEventType::KeyUp:
            if (!event.alt && event.scanCode == plat::SCAN_PAUSE) g_Game.TogglePause(PAUSE_KEY);
            break;
        case WindowEventType::MouseMove:
            HoldCursorAtCentre(event);
            break;
        case WindowEventType::Quit:
            break;
    }
    return true;
}
