// One representative frame on the GL device at 1024x768: a lit, textured
// ship mesh drawn 50 times with different world matrices, 200 alpha-blended
// sprites through the sprite service and 60 lines of text through the text
// master, then presented. Reports frames per second and the share of a
// 60 Hz frame that one frame takes. Without a display it reports that and
// does nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../tools/ContentBuilder/MeshGenerator.h"
#include "Display/Display.h"
#include "Display/TextMaster.h"
#include "Platform/GlGraphics.h"
#include "Platform/Sprite.h"
#include "Platform/WindowSdl.h"
#include "Platform/XMesh.h"

using namespace plat;

namespace {

constexpr uint32_t WIDTH = 1024;
constexpr uint32_t HEIGHT = 768;
constexpr int MESHES = 50;
constexpr int SPRITES = 200;
constexpr int TEXT_LINES = 60;

// Returns null if the texture cannot be created or locked; the Frame constructor turns that into
// an error.
std::unique_ptr<Texture> MakeTexture(GraphicsDevice& device, uint32_t side, bool soft) {
    auto texture = device.CreateTexture(side, side, PixelFormat::A8R8G8B8, Pool::Managed);
    LockedRect locked;
    if (!texture || !texture->Lock(locked)) return nullptr;
    for (uint32_t y = 0; y < side; ++y) {
        // Rows are found by the pitch in bytes, which may be larger than side * 4.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
        for (uint32_t x = 0; x < side; ++x) {
            if (soft) {
                // A round glow fading to transparent at its edge.
                const float dx = (float(x) + 0.5f) / float(side) - 0.5f, dy = (float(y) + 0.5f) / float(side) - 0.5f;
                // For side 32 a texel next to the centre is 0.022 away, giving 0.956 and alpha
                // 243. Corners come out negative, and the clamp matters because converting a
                // negative float to unsigned is undefined.
                const float a = std::fmax(0.0f, 1.0f - 2.0f * std::sqrt(dx * dx + dy * dy));
                row[x] = (uint32_t(a * 255.0f) << 24) | 0xFFE0A0;
            } else {
                row[x] = ((x / 8 + y / 8) & 1) ? 0xFF8090A0 : 0xFF404858;
            }
        }
    }
    texture->Unlock();
    return texture;
}

// Sets up the global display and text master and releases them again, so only one may exist at a
// time. A non-null mesh is the sign that everything was made.
struct Frame {
    SdlWindow window;
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<XMesh> mesh;
    std::unique_ptr<Texture> hull;
    std::unique_ptr<Texture> glow;
    std::vector<std::string> lines;
    std::string error;

    Frame() {
        if (!window.Create("bench", WIDTH, HEIGHT)) {
            error = "no display to draw on";
            return;
        }
        g_Display.UseGraphicsSystem(std::make_unique<GlGraphicsSystem>());
        g_Display.SetWindow(&window);
        DisplayModeRecord mode;
        mode.m_u16Width = WIDTH;
        mode.m_u16Height = HEIGHT;
        mode.m_u8BitsPerPixel = 32;
        mode.m_bFullScreen = 0;
        // Each step runs only if the one before succeeded.
        if (!g_Display.Create() || !g_Display.SetDisplayMode(mode) || !g_TextMaster.Create()) {
            error = "no GL display";
            return;
        }
        GraphicsDevice& device = *g_Display.GetD3DDevice();
        const std::string source = MakeFighterMesh();
        mesh = XMesh::Load(device, source.data(), source.size(), "fighter.x", error);
        sprite = Sprite::Create(device);
        hull = MakeTexture(device, 64, false);
        glow = MakeTexture(device, 32, true);
        if (!mesh || !sprite || !hull || !glow) {
            if (error.empty()) error = "the frame's resources could not be made";
            // The benchmark checks only mesh, so it is dropped even if another resource was the
            // one that failed.
            mesh.reset();
            return;
        }
        for (int i = 0; i < TEXT_LINES; ++i)
            lines.push_back("Pilot " + std::to_string(i) + "  kills " + std::to_string(i * 3 % 17) + "  hull 100%");
    }
    // The resources made on the device go before the display that owns it. The window pointer is
    // cleared last, because the window member is destroyed after this body and the global would
    // otherwise keep pointing to it.
    ~Frame() {
        sprite.reset();
        mesh.reset();
        hull.reset();
        glow.reset();
        g_TextMaster.Release();
        g_Display.Release();
        g_Display.SetWindow(nullptr);
    }

    // Sets every state it relies on each frame, since sprites and text are drawn between one call
    // and the next.
    void DrawMeshes(GraphicsDevice& device, uint32_t frame) {
        device.SetRenderState(RenderState::ZEnable, 1);
        device.SetRenderState(RenderState::ZWriteEnable, 1);
        device.SetRenderState(RenderState::AlphaBlendEnable, 0);
        device.SetRenderState(RenderState::Lighting, 1);
        device.SetRenderState(RenderState::Ambient, 0xFF303030);
        Light light;
        light.diffuse = {1, 1, 1, 1};
        light.direction = {0.3f, -0.8f, 0.5f};
        device.SetLight(0, light);
        device.LightEnable(0, true);
        device.SetTransform(TransformType::View,
                            MatrixLookAtLH({0, 4, -30}, {0, 0, 0}, {0, 1, 0}));
        device.SetTransform(TransformType::Projection,
                            MatrixPerspectiveFovLH(0.8f, float(WIDTH) / float(HEIGHT), 1.0f, 500.0f));
        device.SetTexture(0, hull.get());
        for (int i = 0; i < MESHES; ++i) {
            const float angle = float(frame) * 0.01f + float(i) * 0.37f;
            // Rotation comes first in the product, so each ship turns about its own centre and is
            // then moved. The grid is 10 by 5: x from -22.5 to 22.5, y from -8 to 8, at depths 0,
            // 6 and 12.
            const Matrix world = MatrixRotationY(angle) *
                                 MatrixTranslation(float(i % 10) * 5 - 22.5f, float(i / 10) * 4 - 8, float(i % 3) * 6);
            device.SetTransform(TransformType::World, world);
            // One draw per material, so a frame makes 50 times the material count in mesh draws.
            for (uint32_t m = 0; m < mesh->MaterialCount(); ++m) {
                const MeshMaterial& mm = mesh->Data().materials[m];
                Material material;
                material.diffuse = mm.diffuse;
                material.ambient = mm.diffuse;
                material.emissive = mm.emissive;
                device.SetMaterial(material);
                mesh->DrawSubset(m);
            }
        }
        device.SetTexture(0, nullptr);
    }

    void DrawSprites(uint32_t frame) {
        for (int i = 0; i < SPRITES; ++i) {
            // The multipliers scatter the sprites and each moves a pixel right per frame, wrapping
            // at the edge: at frame 0 sprite 11 is at x = 1067 % 1024 = 43, y = 671.
            const Vec2 at{float((i * 97 + frame) % WIDTH), float((i * 61) % HEIGHT)};
            const Vec2 scale{1.0f + float(i % 4) * 0.5f, 1.0f + float(i % 4) * 0.5f};
            sprite->Draw(glow.get(), nullptr, &scale, nullptr, 0.0f, &at, 0xC0FFFFFF);
        }
    }

    void DrawText() {
        for (int i = 0; i < TEXT_LINES; ++i)
            g_TextMaster.TextOut(lines[i].c_str(), float(8 + (i / 30) * 500), float(15 * (i % 30) + 300), 0xFFFFFFFF);
        g_TextMaster.Flush();
    }

    // Depth-tested opaque ships go first, so the blended sprites mix with a finished picture and
    // the text ends up on top.
    void Draw(uint32_t frame) {
        GraphicsDevice& device = *g_Display.GetD3DDevice();
        device.Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000010, 1.0f, 0);
        device.BeginScene();
        DrawMeshes(device, frame);
        DrawSprites(frame);
        DrawText();
        device.EndScene();
        device.Present();
    }
};

void BM_RepresentativeFrame(benchmark::State& state) {
    Frame frame;
    if (!frame.mesh) return state.SkipWithError(frame.error.c_str());
    // Every program variant and glyph cache the frame needs, before timing.
    frame.Draw(0);
    frame.Draw(1);
    // Continues after the two warm-up frames so the animation does not repeat them.
    uint32_t n = 2;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame.Draw(n++);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = seconds / double(state.iterations());
    state.counters["frames/s"] = 1.0 / perFrame;
    // Frame time over 1/60 s: 4 ms gives 0.24, and above 1 the frame does not fit at 60 Hz.
    state.counters["share of 60Hz frame"] = perFrame * 60.0;
}
// Real time is used because waiting for the graphics card or the display takes wall time without
// using the processor.
BENCHMARK(BM_RepresentativeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
