#pragma once
#include <memory>

#include "Platform/GraphicsDevice.h"

// The OpenGL backend: a 2.1 compatibility context on the SDL window. It draws
// into a framebuffer object of the back buffer's size (colour without alpha,
// depth 24 + stencil 8) that keeps its contents between frames; Present
// copies it to a second framebuffer (the front buffer that screenshots read)
// and to the window. Both hold the picture top row first, as the old device's
// screen coordinates run, and the window copy turns it upright.
namespace plat {

class GlGraphicsSystem : public GraphicsSystem {
public:
    GlGraphicsSystem();
    ~GlGraphicsSystem() override;
    bool GetAdapterModes(std::vector<DisplayMode>& modes) override;
    bool GetAdapterDisplayMode(DisplayMode& mode) override;
    std::unique_ptr<GraphicsDevice> CreateDevice(DeviceType type, Window& window,
                                                 const PresentParams& params) override;

private:
    bool m_videoInit = false;
};

// The pixel format of an SDL display mode format.
PixelFormat PixelFormatFromSdl(uint32_t sdlFormat);

}  // namespace plat
