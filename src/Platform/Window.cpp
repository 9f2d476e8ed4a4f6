/*
 * Maps points between the window's pixels and the client area, and implements the scripted window.
 * Both directions of the mapping take their rectangle from FitOnScreen through ClientFit, which
 * asks the virtual size getters and so works for either backend. In the scripted window, pushed
 * events wait in a queue until PollEvent hands them out in order, translating mouse moves and
 * updating the focus on the way.
 */
#include "Platform/Window.h"

#include "Platform/GraphicsDevice.h"
#include "Platform/WindowSdl.h"

#include <cmath>

namespace plat {

// Compares the aspects by cross-multiplying in 64 bits, then fills one side and rounds the other
// to the nearest pixel. A 640 x 480 client on a 1280 x 800 screen gets height 800 and width
// 1066.67, rounded to 1067; x is (1280 - 1067) / 2 = 106, so the odd pixel goes to the right bar.
ScreenRect FitOnScreen(uint32_t clientWidth, uint32_t clientHeight, uint32_t screenWidth, uint32_t screenHeight) {
    // Keeps a zero size away from the divisions below.
    if (!clientWidth || !clientHeight || !screenWidth || !screenHeight) return {0, 0, screenWidth, screenHeight};
    ScreenRect r;
    if (uint64_t(screenWidth) * clientHeight >= uint64_t(screenHeight) * clientWidth) {
        // The screen is wider: bars left and right.
        r.height = screenHeight;
        r.width = uint32_t((uint64_t(clientWidth) * screenHeight * 2 + clientHeight) / (uint64_t(clientHeight) * 2));
    } else {
        r.width = screenWidth;
        r.height = uint32_t((uint64_t(clientHeight) * screenWidth * 2 + clientWidth) / (uint64_t(clientWidth) * 2));
    }
    r.x = int32_t((screenWidth - r.width) / 2);
    r.y = int32_t((screenHeight - r.height) / 2);
    return r;
}

namespace {
// Pixel centres map to pixel centres, so a point taken there and back
// comes back to the same pixel.
int32_t Scale(int32_t v, uint32_t from, uint32_t to) {
    // Floor, not truncation, keeps points over the left or top bar outside: going from 1440 to
    // 640, -1 gives -0.22, which floors to -1 where a cast alone would give 0, inside the client.
    return int32_t(std::floor((double(v) + 0.5) * double(to) / double(from)));
}
}  // namespace

// On false the callers leave the point as it was, which also keeps Scale from dividing by zero.
bool Window::ClientFit(ScreenRect& fit, uint32_t& clientWidth, uint32_t& clientHeight) const {
    uint32_t ow = 0, oh = 0;
    GetClientSize(clientWidth, clientHeight);
    GetOutputSize(ow, oh);
    fit = FitOnScreen(clientWidth, clientHeight, ow, oh);
    return clientWidth && clientHeight && fit.width && fit.height;
}

void Window::OutputToClient(int32_t& x, int32_t& y) const {
    ScreenRect r;
    uint32_t cw = 0, ch = 0;
    if (!ClientFit(r, cw, ch)) return;
    x = Scale(x - r.x, r.width, cw);
    y = Scale(y - r.y, r.height, ch);
}

void Window::ClientToOutput(int32_t& x, int32_t& y) const {
    ScreenRect r;
    uint32_t cw = 0, ch = 0;
    if (!ClientFit(r, cw, ch)) return;
    x = r.x + Scale(x, cw, r.width);
    y = r.y + Scale(y, ch, r.height);
}

bool ScriptedWindow::Create(const std::string& title, uint32_t width, uint32_t height) {
    if (m_created) return false;
    m_created = true;
    m_title = title;
    m_width = width;
    m_height = height;
    m_focus = true;
    return true;
}

// Drops events not yet polled, so none reach a window created later; title, size and full-screen
// flag stay.
void ScriptedWindow::Destroy() {
    m_created = false;
    m_shown = false;
    m_queue.clear();
}

bool ScriptedWindow::SetClientSize(uint32_t width, uint32_t height) {
    if (!m_created) return false;
    m_width = width;
    m_height = height;
    return true;
}

bool ScriptedWindow::SetFullScreen(bool fullScreen) {
    if (!m_created) return false;
    m_fullScreen = fullScreen;
    return true;
}

void ScriptedWindow::GetClientSize(uint32_t& width, uint32_t& height) const {
    width = m_width;
    height = m_height;
}

// A screen with either side 0 counts as unset, and the client size stands in for it.
void ScriptedWindow::GetOutputSize(uint32_t& width, uint32_t& height) const {
    const bool screen = m_fullScreen && m_screenWidth && m_screenHeight;
    width = screen ? m_screenWidth : m_width;
    height = screen ? m_screenHeight : m_height;
}

void ScriptedWindow::SetScreenSize(uint32_t width, uint32_t height) {
    m_screenWidth = width;
    m_screenHeight = height;
}

// Effects apply when an event is taken, not when it is pushed: HasFocus changes only here after
// Create, and a mouse move is mapped with the sizes and full-screen state of that moment.
bool ScriptedWindow::PollEvent(WindowEvent& event) {
    if (m_queue.empty()) return false;
    event = m_queue.front();
    m_queue.pop_front();
    if (event.type == WindowEventType::MouseMove) OutputToClient(event.x, event.y);
    if (event.type == WindowEventType::FocusGained) m_focus = true;
    if (event.type == WindowEventType::FocusLost) m_focus = false;
    return true;
}

void ScriptedWindow::RequestQuit() { Push({WindowEventType::Quit}); }

// Only records the request; no MouseMove is queued for it.
void ScriptedWindow::WarpCursor(int32_t x, int32_t y) {
    m_warpX = x;
    m_warpY = y;
    ++m_warpCount;
}

void ScriptedWindow::ShowMessageBox(const std::string& title, const std::string& text, MessageBoxKind) {
    m_lastMessageTitle = title;
    m_lastMessageText = text;
    ++m_messageBoxes;
}

void ScriptedWindow::Push(const WindowEvent& event) { m_queue.push_back(event); }

void ScriptedWindow::PushKey(uint8_t scanCode, bool down, bool alt) {
    WindowEvent e;
    e.type = down ? WindowEventType::KeyDown : WindowEventType::KeyUp;
    e.scanCode = scanCode;
    e.alt = alt;
    Push(e);
}

std::unique_ptr<Window> CreateWindowService() {
    if (NullVideoRequested()) return std::make_unique<ScriptedWindow>();
    return std::make_unique<SdlWindow>();
}

}  // namespace plat
