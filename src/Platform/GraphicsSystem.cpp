/*
 * Picks the graphics backend at startup: the null one when requested, otherwise OpenGL.
 */
#include "Platform/GlGraphics.h"
#include "Platform/NullGraphics.h"

namespace plat {

std::unique_ptr<GraphicsSystem> CreateGraphicsSystem() {
    if (NullVideoRequested()) return std::make_unique<NullGraphicsSystem>();
    return std::make_unique<GlGraphicsSystem>();
}

}  // namespace plat
