/*
 * Wraps one SDL window that can carry an OpenGL context, and turns SDL's event queue into
 * WindowEvent values. Create starts SDL video on first use and makes the window hidden, so Show
 * has to follow; Destroy undoes both. Two sizes run through the code: the client size last asked
 * for and the output size the window really has, which may differ in full screen. Mouse positions
 * are converted from output to client on the way in, and from client to output when the cursor is
 * warped. The focus flag follows events, so it is only as fresh as the last PollEvent call.
 */
#include "Platform/WindowSdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "Platform/DisplayLoss.h"
#include "Platform/Failure.h"
#include "Platform/PlatformLog.h"
#include "Platform/ScanCodes.h"
#include "Platform/SdlVideo.h"

namespace plat {

SdlWindow::~SdlWindow() { Destroy(); }

bool SdlWindow::Create(const std::string& title, uint32_t width, uint32_t height) {
    // A second Create without a Destroy is refused: m_window would be overwritten and the first
    // window could no longer be destroyed.
    if (m_window) return false;
    // The flag stays true when the window itself cannot be made, so another Create does not start
    // video twice and Destroy still stops it once.
    if (!m_videoInit) {
        if (!StartSdlVideo()) return false;
        m_videoInit = true;
    }
    // The device draws into a framebuffer object of its own, so the window's
    // surface needs neither depth nor alpha.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    // SDL reads these attributes when it makes the window, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    HoldUntilDisplayLostAt("window");
    {
        // The inner block ends the guard's lifetime right after this one SDL call.
        const DisplayCrashGuard guard;
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    int(width ? width : 1), int(height ? height : 1),
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    if (!m_window) return Fail(Failure::OutOfResources, std::string("SDL_CreateWindow failed: ") + SDL_GetError());
    m_title = title;
    // Focus is learned from an event, so it counts as absent until PollEvent sees one.
    m_focus = false;
    m_clientWidth = width;
    m_clientHeight = height;
    PlaceOnDesktop();
    return true;
}

void SdlWindow::Destroy() {
    // The window goes before video stops. Clearing the pointer and the flag makes a further call,
    // such as the destructor's, do nothing.
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_videoInit) StopSdlVideo();
    m_videoInit = false;
}

void SdlWindow::SetTitle(const std::string& title) {
    m_title = title;
    if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
}

bool SdlWindow::SetClientSize(uint32_t width, uint32_t height) {
    if (!m_window || width == 0 || height == 0) return false;
    // In full screen this is the size the window gets back when it leaves.
    SDL_SetWindowSize(m_window, int(width), int(height));
    m_clientWidth = width;
    m_clientHeight = height;
    // In full screen the window has to stay over the display; SetFullScreen places it on the way
    // out.
    if (!m_fullScreen) PlaceOnDesktop();
    return true;
}

void SdlWindow::PlaceOnDesktop() {
    // SDL's own centring keeps the position a smaller window had, and would
    // push a window larger than the desktop off its top-left corner, where
    // the title bar can no longer be reached.
    SDL_Rect desk{};
    const int display = SDL_GetWindowDisplayIndex(m_window);
    // A negative index, meaning the display is unknown, falls back to display 0. Without usable
    // bounds the window stays where it is.
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &desk) != 0 || desk.w <= 0 || desk.h <= 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const int outerWidth = int(m_clientWidth) + left + right;
    const int outerHeight = int(m_clientHeight) + top + bottom;
    // With a usable area of 1920 by 1040 at (0, 0), an 800 by 600 client and borders of 8 left, 8
    // right, 31 top and 8 bottom, the frame is 816 by 639 and its corner lands at (552, 200). A
    // frame wider than the desktop gives a negative half, which the maximum turns into 0.
    const int x = desk.x + std::max(0, (desk.w - outerWidth) / 2);
    const int y = desk.y + std::max(0, (desk.h - outerHeight) / 2);
    // SDL positions the client area, not the frame, so the left and top borders are added: (560,
    // 231) in the example.
    SDL_SetWindowPosition(m_window, x + left, y + top);
}

bool SdlWindow::SetFullScreen(bool fullScreen) {
    if (!m_window) return false;
    // A desktop-sized window rather than a mode switch: the desktop keeps
    // its resolution however the game ends. The window is made borderless
    // and as large as the display first, so it covers the screen where no
    // window manager acts on the full-screen request (a virtual display).
    if (fullScreen) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &bounds) == 0) {
            SDL_SetWindowBordered(m_window, SDL_FALSE);
            SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
            SDL_SetWindowSize(m_window, bounds.w, bounds.h);
        }
    }
    if (SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogLine(std::string("SDL_SetWindowFullscreen failed: ") + SDL_GetError());
        return false;
    }
    if (!fullScreen) {
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        // Entering full screen leaves m_clientWidth and m_clientHeight alone, so they still hold
        // the size to return to.
        SDL_SetWindowSize(m_window, int(m_clientWidth), int(m_clientHeight));
    }
    m_fullScreen = fullScreen;
    // Comes after the border and size are restored, because the placement measures the frame.
    if (!fullScreen) PlaceOnDesktop();
    return true;
}

void SdlWindow::Show() {
    if (m_window) SDL_ShowWindow(m_window);
}

void SdlWindow::GetClientSize(uint32_t& width, uint32_t& height) const {
    // Callers keep working in the size they asked for: an 800 by 600 window made full screen on a
    // 1920 by 1080 display still reports 800 by 600 here, while GetOutputSize asks SDL for the
    // real size.
    if (m_fullScreen) {
        width = m_clientWidth;
        height = m_clientHeight;
        return;
    }
    GetOutputSize(width, height);
}

void SdlWindow::GetOutputSize(uint32_t& width, uint32_t& height) const {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    width = uint32_t(w);
    height = uint32_t(h);
}

bool SdlWindow::PollEvent(WindowEvent& event) {
    if (!m_videoInit) return false;
    SDL_Event e;
    // Returns at the first event that has a translation. The others are taken off the queue and
    // dropped, since their break leaves only the switch and the loop goes on; false therefore
    // means the queue is empty.
    while (SDL_PollEvent(&e)) {
        event = WindowEvent{};
        switch (e.type) {
            case SDL_QUIT: event.type = WindowEventType::Quit; return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: event.type = WindowEventType::Close; return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        m_focus = true;
                        event.type = WindowEventType::FocusGained;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        m_focus = false;
                        event.type = WindowEventType::FocusLost;
                        return true;
                    case SDL_WINDOWEVENT_EXPOSED: event.type = WindowEventType::Exposed; return true;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const uint8_t code = KeyCodeOfSdlScancode(e.key.keysym.scancode);
                // Code 0 marks a key without a scan code here, and such a key is dropped for both
                // press and release.
                if (code == 0) break;
                event.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
                event.scanCode = code;
                event.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                // Holding a key makes SDL send further key-down events; this flag tells them from
                // the first press.
                event.repeat = e.key.repeat != 0;
                return true;
            }
            case SDL_MOUSEMOTION:
                event.type = WindowEventType::MouseMove;
                event.x = e.motion.x;
                event.y = e.motion.y;
                OutputToClient(event.x, event.y);
                return true;
            default: break;
        }
    }
    return false;
}

void SdlWindow::RequestQuit() {
    SDL_Event e{};
    // The request joins the queue behind the events already waiting, and PollEvent later hands it
    // out as Quit.
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void SdlWindow::ShowCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    m_cursorShown = show;
}

void SdlWindow::WarpCursor(int32_t x, int32_t y) {
    if (!m_window) return;
    // Works on the parameters' own copies; SDL expects window coordinates, the reverse of what
    // PollEvent does for mouse moves.
    ClientToOutput(x, y);
    SDL_WarpMouseInWindow(m_window, x, y);
}

void SdlWindow::ShowMessageBox(const std::string& title, const std::string& text, MessageBoxKind kind) {
    // SDL accepts a null parent window, so a message can also be shown before Create or after
    // Destroy.
    const Uint32 flags = kind == MessageBoxKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Without a display there is nobody to click the box; the text still
    // reaches whoever reads standard error.
    if (SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), m_window) != 0)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

}  // namespace plat
