#include "Platform/Window.h"

#include "Platform/GraphicsDevice.h"
#include "Platform/WindowSdl.h"

namespace plat {

bool ScriptedWindow::Create(const std::string& title, uint32_t width, uint32_t height) {
    if (m_created) return false;
    m_created = true;
    m_title = title;
    m_width = width;
    m_height = height;
    m_focus = true;
    return true;
}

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

bool ScriptedWindow::PollEvent(WindowEvent& event) {
    if (m_queue.empty()) return false;
    event = m_queue.front();
    m_queue.pop_front();
    if (event.type == WindowEventType::FocusGained) m_focus = true;
    if (event.type == WindowEventType::FocusLost) m_focus = false;
    return true;
}

void ScriptedWindow::RequestQuit() { Push({WindowEventType::Quit}); }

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
