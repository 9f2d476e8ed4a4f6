#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

struct SDL_Window;

// The game's one window and its events. The SDL backend is the real one;
// the scripted backend replays events a test queued, for headless runs.
namespace plat {

enum class WindowEventType : uint32_t {
    Close,        // the user asked to close the window
    Quit,         // a quit request (RequestQuit, or the system's)
    FocusGained,
    FocusLost,
    KeyDown,
    KeyUp,
    MouseMove,
    Exposed,      // the window needs painting
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Close;
    uint8_t scanCode = 0;  // KeyDown/KeyUp: classic PC set-1 code, extended keys at 0x80+
    bool alt = false;      // KeyDown/KeyUp: an Alt key is held
    bool repeat = false;   // KeyDown: the key auto-repeats
    int32_t x = 0, y = 0;  // MouseMove: client coordinates
};

// Set-1 scan codes the window procedure itself reacts to.
constexpr uint8_t SCAN_ESCAPE = 0x01;
constexpr uint8_t SCAN_0 = 0x0B;
constexpr uint8_t SCAN_1 = 0x02;
constexpr uint8_t SCAN_9 = 0x0A;
constexpr uint8_t SCAN_F = 0x21;
constexpr uint8_t SCAN_M = 0x32;
constexpr uint8_t SCAN_S = 0x1F;
constexpr uint8_t SCAN_RETURN = 0x1C;
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_GRAVE = 0x29;
constexpr uint8_t SCAN_PAUSE = 0xC5;

enum class MessageBoxKind : uint32_t { Error, Information };

// Where a full-screen window shows a client area of the given size on its
// screen: scaled to fit with the aspect kept and centred, black bars round
// it. A client area as large as the screen fills it exactly.
struct ScreenRect {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};
ScreenRect FitOnScreen(uint32_t clientWidth, uint32_t clientHeight, uint32_t screenWidth, uint32_t screenHeight);

class Window {
public:
    virtual ~Window() = default;

    // Creates the window hidden, its client area width x height.
    virtual bool Create(const std::string& title, uint32_t width, uint32_t height) = 0;
    virtual void Destroy() = 0;
    virtual bool IsCreated() const = 0;

    virtual void SetTitle(const std::string& title) = 0;
    const std::string& Title() const { return m_title; }
    // Makes the client area exactly width x height. A window (not full
    // screen) is centred on its desktop again; one larger than the desktop
    // stands at its top-left corner.
    virtual bool SetClientSize(uint32_t width, uint32_t height) = 0;
    // Full screen covers the desktop with the window, leaving the desktop's
    // own mode alone; the client area keeps its size and is shown scaled to
    // fit (FitOnScreen). Windowed gives the window its frame back.
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual void Show() = 0;
    // The client area: the back buffer's size, in full screen too.
    virtual void GetClientSize(uint32_t& width, uint32_t& height) const = 0;
    // The pixels the window covers: the screen in full screen, the client
    // area otherwise.
    virtual void GetOutputSize(uint32_t& width, uint32_t& height) const = 0;
    // Between the window's own pixels and client coordinates, through the
    // full-screen fit. A point over a bar lies outside the client area.
    void OutputToClient(int32_t& x, int32_t& y) const;
    void ClientToOutput(int32_t& x, int32_t& y) const;
    bool IsFullScreen() const { return m_fullScreen; }
    bool HasFocus() const { return m_focus; }

    // Takes the next event; false when none is waiting. Never blocks.
    virtual bool PollEvent(WindowEvent& event) = 0;
    // Queues a Quit event behind what is waiting.
    virtual void RequestQuit() = 0;

    virtual void ShowCursor(bool show) = 0;
    bool IsCursorShown() const { return m_cursorShown; }
    // Moves the system cursor to client coordinates.
    virtual void WarpCursor(int32_t x, int32_t y) = 0;

    // A modal message box; returns when the user closed it.
    virtual void ShowMessageBox(const std::string& title, const std::string& text,
                                MessageBoxKind kind) = 0;

    // The SDL window behind it, null for the scripted backend.
    virtual SDL_Window* SdlHandle() const { return nullptr; }

private:
    // Where the client area shows in the window's pixels; false when
    // either has no size.
    bool ClientFit(ScreenRect& fit, uint32_t& clientWidth, uint32_t& clientHeight) const;

protected:
    std::string m_title;
    bool m_fullScreen = false;
    bool m_focus = false;
    bool m_cursorShown = true;
};

// A window whose events a test scripts; it records what was asked of it.
class ScriptedWindow : public Window {
public:
    bool Create(const std::string& title, uint32_t width, uint32_t height) override;
    void Destroy() override;
    bool IsCreated() const override { return m_created; }
    void SetTitle(const std::string& title) override { m_title = title; }
    bool SetClientSize(uint32_t width, uint32_t height) override;
    bool SetFullScreen(bool fullScreen) override;
    void Show() override { m_shown = true; }
    void GetClientSize(uint32_t& width, uint32_t& height) const override;
    void GetOutputSize(uint32_t& width, uint32_t& height) const override;
    bool PollEvent(WindowEvent& event) override;
    void RequestQuit() override;
    void ShowCursor(bool show) override { m_cursorShown = show; }
    void WarpCursor(int32_t x, int32_t y) override;
    void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxKind kind) override;

    // Test side. The screen a full-screen window covers (0 x 0, the
    // default: as large as the client area); mouse moves are pushed in its
    // pixels and come out in client coordinates.
    void SetScreenSize(uint32_t width, uint32_t height);
    void Push(const WindowEvent& event);
    void PushKey(uint8_t scanCode, bool down, bool alt = false);
    bool IsShown() const { return m_shown; }
    int32_t WarpX() const { return m_warpX; }
    int32_t WarpY() const { return m_warpY; }
    uint32_t WarpCount() const { return m_warpCount; }
    const std::string& LastMessageTitle() const { return m_lastMessageTitle; }
    const std::string& LastMessageText() const { return m_lastMessageText; }
    uint32_t MessageBoxCount() const { return m_messageBoxes; }

private:
    std::deque<WindowEvent> m_queue;
    bool m_created = false;
    bool m_shown = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_screenWidth = 0;
    uint32_t m_screenHeight = 0;
    int32_t m_warpX = 0;
    int32_t m_warpY = 0;
    uint32_t m_warpCount = 0;
    std::string m_lastMessageTitle;
    std::string m_lastMessageText;
    uint32_t m_messageBoxes = 0;
};

// The SDL window when QUORVEX_VIDEO is not "null", the scripted one otherwise.
std::unique_ptr<Window> CreateWindowService();

}  // namespace plat
