// Draw-call throughput through the graphics device against the same quads
// drawn with plain GL calls, in one run on one hidden window. Without a
// display every benchmark reports that and does nothing.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GlGraphics.h"
#include "Platform/WindowSdl.h"

using namespace plat;

namespace {

struct QuadVertex {
    float x, y, z, rhw;
    uint32_t color;
};

constexpr uint32_t SIZE = 256;

// One window; the device's context and a second, plain one on it.
struct Scene {
    SdlWindow window;
    std::unique_ptr<GlGraphicsSystem> system;
    std::unique_ptr<GraphicsDevice> device;
    SDL_GLContext deviceContext = nullptr;
    SDL_GLContext plainContext = nullptr;
    std::unique_ptr<VertexBuffer> buffer;
    std::vector<QuadVertex> quads;  // 6 vertices a quad, as two triangles
    std::string error;

    Scene() {
        if (!window.Create("bench", SIZE, SIZE)) {
            error = "no display to draw on";
            return;
        }
        system = std::make_unique<GlGraphicsSystem>();
        PresentParams p;
        p.backBufferWidth = p.backBufferHeight = SIZE;
        p.backBufferFormat = PixelFormat::X8R8G8B8;
        p.windowed = true;
        p.autoDepthStencil = true;
        p.autoDepthStencilFormat = DepthFormat::D24S8;
        device = system->CreateDevice(DeviceType::Hardware, window, p);
        if (!device) {
            error = "no GL device";
            return;
        }
        deviceContext = SDL_GL_GetCurrentContext();
        plainContext = SDL_GL_CreateContext(window.SdlHandle());
        SDL_GL_MakeCurrent(window.SdlHandle(), deviceContext);
        for (uint32_t i = 0; i < 64; ++i) {
            const float x = float(i % 8) * 32, y = float(i / 8) * 32;
            const uint32_t c = 0xFF000000u | (i * 0x030507u);
            const QuadVertex v[4] = {{x, y, 0, 1, c}, {x + 30, y, 0, 1, c}, {x, y + 30, 0, 1, c}, {x + 30, y + 30, 0, 1, c}};
            for (int k : {0, 1, 2, 2, 1, 3}) quads.push_back(v[k]);
        }
        buffer = device->CreateVertexBuffer(uint32_t(quads.size() * sizeof(QuadVertex)), USAGE_WRITE_ONLY, 0,
                                            Pool::Managed);
        void* data = buffer->Lock(0, 0, 0);
        std::memcpy(data, quads.data(), quads.size() * sizeof(QuadVertex));
        buffer->Unlock();
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::ZEnable, 0);
        device->SetVertexFormat(FVF_POSITION_RHW | FVF_DIFFUSE);
    }
    ~Scene() {
        buffer.reset();
        if (plainContext) SDL_GL_DeleteContext(plainContext);
        if (deviceContext) SDL_GL_MakeCurrent(window.SdlHandle(), deviceContext);
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

uint32_t QuadCount() { return uint32_t(TheScene().quads.size() / 6); }

// One draw call a quad from memory, changing a render state between draws
// as passes do.
void BM_DeviceDrawFromMemory(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.device) return state.SkipWithError(s.error.c_str());
    SDL_GL_MakeCurrent(s.window.SdlHandle(), s.deviceContext);
    for (auto _ : state) {
        for (uint32_t q = 0; q < QuadCount(); ++q) {
            s.device->SetRenderState(RenderState::AlphaBlendEnable, q & 1);
            s.device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, &s.quads[q * 6], sizeof(QuadVertex));
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * QuadCount());
}
BENCHMARK(BM_DeviceDrawFromMemory);

// One draw call a quad from a managed vertex buffer.
void BM_DeviceDrawFromBuffer(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.device) return state.SkipWithError(s.error.c_str());
    SDL_GL_MakeCurrent(s.window.SdlHandle(), s.deviceContext);
    s.device->SetStreamSource(s.buffer.get(), sizeof(QuadVertex));
    for (auto _ : state) {
        for (uint32_t q = 0; q < QuadCount(); ++q) {
            s.device->SetRenderState(RenderState::AlphaBlendEnable, q & 1);
            s.device->DrawPrimitive(PrimitiveType::TriangleList, q * 6, 2);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * QuadCount());
}
BENCHMARK(BM_DeviceDrawFromBuffer);

// The same quads with fixed-function GL and client arrays: the floor the
// device's translation is measured against.
void BM_PlainGlDraw(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.device || !s.plainContext) return state.SkipWithError(s.error.empty() ? "no GL context" : s.error.c_str());
    SDL_GL_MakeCurrent(s.window.SdlHandle(), s.plainContext);
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, SIZE, SIZE, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        for (uint32_t q = 0; q < QuadCount(); ++q) {
            if (q & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &s.quads[q * 6].x);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(QuadVertex), &s.quads[q * 6].color);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * QuadCount());
    SDL_GL_MakeCurrent(s.window.SdlHandle(), s.deviceContext);
}
BENCHMARK(BM_PlainGlDraw);

}  // namespace
