#pragma once
#include "Platform/Window.h"

// The real window: an SDL window able to carry an OpenGL context.
namespace plat {

class SdlWindow : public Window {
public:
    ~SdlWindow() override;
    bool Create(const std::string& title, uint32_t width, uint32_t height) override;
    void Destroy() override;
    bool IsCreated() const override { return m_window != nullptr; }
    void SetTitle(const std::string& title) override;
    bool SetClientSize(uint32_t width, uint32_t height) override;
    bool SetFullScreen(bool fullScreen) override;
    void Show() override;
    void GetClientSize(uint32_t& width, uint32_t& height) const override;
    void GetOutputSize(uint32_t& width, uint32_t& height) const override;
    bool PollEvent(WindowEvent& event) override;
    void RequestQuit() override;
    void ShowCursor(bool show) override;
    void WarpCursor(int32_t x, int32_t y) override;
    void ShowMessageBox(const std::string& title, const std::string& text, MessageBoxKind kind) override;
    SDL_Window* SdlHandle() const override { return m_window; }

private:
    // Centres the window, frame included, on the usable part of its desktop.
    void PlaceOnDesktop();

    SDL_Window* m_window = nullptr;
    bool m_videoInit = false;
    // The client size last asked for, which full screen keeps.
    uint32_t m_clientWidth = 0;
    uint32_t m_clientHeight = 0;
};

}  // namespace plat
