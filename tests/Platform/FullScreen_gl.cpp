// Full screen on a real (virtual) display: a desktop-sized window showing the
// back buffer scaled to fit with black bars, the mouse mapped through the
// same fit, and the way back to a window of the exact size.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GlGraphics.h"
#include "Platform/WindowSdl.h"

using namespace plat;

namespace {

constexpr uint32_t W = 160, H = 120;

PresentParams Params(Window& window, bool windowed) {
    PresentParams p;
    p.backBufferWidth = W;
    p.backBufferHeight = H;
    p.backBufferFormat = PixelFormat::X8R8G8B8;
    p.backBufferCount = 1;
    p.windowed = windowed;
    p.autoDepthStencil = true;
    p.autoDepthStencilFormat = DepthFormat::D24S8;
    p.deviceWindow = &window;
    return p;
}

// Lets the display carry out a size change; a virtual display without a
// window manager does so within a few round trips.
void SettleAt(SdlWindow& window, uint32_t width, uint32_t height) {
    for (int i = 0; i < 200; ++i) {
        WindowEvent e;
        while (window.PollEvent(e)) {
        }
        uint32_t w = 0, h = 0;
        window.GetOutputSize(w, h);
        if (w == width && h == height) return;
        SDL_Delay(10);
    }
}

// The window's own pixels as last presented, bottom row first as GL reads.
// Software GL swaps by copying, so the window's back buffer still holds the
// frame (its front buffer cannot be read back there).
std::vector<uint32_t> ReadWindow(uint32_t width, uint32_t height) {
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint32_t> pixels(size_t(width) * height);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(fbo));
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

TEST(GlFullScreen, ShowsTheBackBufferScaledWithBarsAndMapsTheMouseThroughTheFit) {
    SdlWindow window;
    if (!window.Create("full screen", W, H)) GTEST_SKIP() << "no display";
    GlGraphicsSystem system;
    DisplayMode desktop;
    ASSERT_TRUE(system.GetAdapterDisplayMode(desktop));
    std::vector<DisplayMode> modes;
    ASSERT_TRUE(system.GetAdapterModes(modes));
    EXPECT_EQ(modes, StandardDisplayModes(desktop));

    auto device = system.CreateDevice(DeviceType::Hardware, window, Params(window, false));
    ASSERT_TRUE(device);
    ASSERT_TRUE(window.SetFullScreen(true));
    window.Show();
    SettleAt(window, desktop.width, desktop.height);
    uint32_t ow = 0, oh = 0, cw = 0, ch = 0;
    window.GetOutputSize(ow, oh);
    window.GetClientSize(cw, ch);
    ASSERT_EQ(ow, desktop.width);
    ASSERT_EQ(oh, desktop.height);
    EXPECT_EQ(cw, W);
    EXPECT_EQ(ch, H);
    ASSERT_TRUE(device->Reset(Params(window, true)));

    // Red left half, green right half.
    struct V {
        float x, y, z, rhw;
        uint32_t c;
    };
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetVertexFormat(FVF_POSITION_RHW | FVF_DIFFUSE);
    for (auto [x0, color] : {std::pair{0.0f, 0xFFFF0000u}, {W / 2.0f, 0xFF00FF00u}}) {
        const V v[4] = {{x0, 0, 0, 1, color}, {x0 + W / 2.0f, 0, 0, 1, color}, {x0, H, 0, 1, color},
                        {x0 + W / 2.0f, H, 0, 1, color}};
        ASSERT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(V)));
    }
    ASSERT_TRUE(device->Present());

    const ScreenRect r = FitOnScreen(W, H, ow, oh);
    const std::vector<uint32_t> shown = ReadWindow(ow, oh);
    auto at = [&](int32_t x, int32_t y) { return shown[size_t(int32_t(oh) - 1 - y) * ow + size_t(x)]; };
    const int32_t midY = r.y + int32_t(r.height) / 2;
    EXPECT_EQ(at(r.x + int32_t(r.width) / 4, midY), 0xFF0000u);
    EXPECT_EQ(at(r.x + int32_t(r.width) * 3 / 4, midY), 0x00FF00u);
    if (r.x > 0) {
        EXPECT_EQ(at(r.x - 1, midY), 0u);
        EXPECT_EQ(at(int32_t(ow) - 1, midY), 0u);
    }
    if (r.y > 0) {
        EXPECT_EQ(at(r.x + int32_t(r.width) / 4, r.y - 1), 0u);
        EXPECT_EQ(at(r.x + int32_t(r.width) / 4, int32_t(oh) - 1), 0u);
    }

    // Screenshots keep the back buffer's size.
    std::vector<uint32_t> shot;
    uint32_t sw = 0, sh = 0;
    ASSERT_TRUE(device->ReadFrontBuffer(shot, sw, sh));
    EXPECT_EQ(sw, W);
    EXPECT_EQ(sh, H);

    // A move over the picture's centre arrives in client pixels. The X
    // server's own moves of the shared pointer (other programs on the
    // display warp it) may arrive beside it, at other places.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window.SdlHandle());
    motion.motion.x = r.x + int32_t(r.width) / 2;
    motion.motion.y = r.y + int32_t(r.height) / 2;
    SDL_PushEvent(&motion);
    WindowEvent e;
    std::vector<std::pair<int32_t, int32_t>> moves;
    bool atCentre = false;
    while (window.PollEvent(e))
        if (e.type == WindowEventType::MouseMove) {
            moves.emplace_back(e.x, e.y);
            atCentre = atCentre || (std::abs(e.x - int32_t(W / 2)) <= 1 && std::abs(e.y - int32_t(H / 2)) <= 1);
        }
    EXPECT_TRUE(atCentre) << "no move arrived at the client area's centre (" << W / 2 << ", " << H / 2 << "); "
                          << moves.size() << " moves, the first at "
                          << (moves.empty() ? std::string("none")
                                            : std::to_string(moves[0].first) + ", " + std::to_string(moves[0].second));

    // Back to a window of exactly the client size.
    ASSERT_TRUE(window.SetFullScreen(false));
    ASSERT_TRUE(window.SetClientSize(W, H));
    ASSERT_TRUE(device->Reset(Params(window, true)));
    SettleAt(window, W, H);
    window.GetOutputSize(ow, oh);
    window.GetClientSize(cw, ch);
    EXPECT_EQ(ow, W);
    EXPECT_EQ(oh, H);
    EXPECT_EQ(cw, W);
    EXPECT_EQ(ch, H);
}

}  // namespace
