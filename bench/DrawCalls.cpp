// Draw-call cost through the graphics device against the same quads drawn
// with plain GL, in one run on one hidden window: 64 small quads a call each
// with a blend change between draws (from memory and from a vertex buffer),
// and 1,000 quads in one call. Both sides draw into a framebuffer object of
// the same kind, and every path is drawn once before timing so a driver's
// first-use shader compile is not counted. At the end the device's time is
// given as a multiple of plain GL's for each pair. Without a display every
// benchmark reports that and does nothing.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GlGraphics.h"
#include "Platform/WindowSdl.h"

using namespace plat;

namespace {

// Twenty bytes: a position already in pixels, rhw, then the colour as 0xAARRGGBB. The order has to
// match both the vertex format set on the device and the offsets PlainSmallQuads and PlainBatch
// pass to GL; the plain side skips rhw.
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t color;
};

constexpr uint32_t SIZE = 256;
constexpr uint32_t SMALL_QUADS = 64;
constexpr uint32_t BATCH_QUADS = 1000;

// Appends two triangles, corners 0,1,2 and 2,1,3, which share the diagonal 1-2. Repeating those
// two corners costs six vertices a quad but needs no index buffer, so quad q starts at vertex q *
// 6.
void AddQuad(std::vector<QuadVertex>& out, float x, float y, float side, uint32_t c) {
    const QuadVertex v[4] = {
        {x, y, 0, 1, c}, {x + side, y, 0, 1, c}, {x, y + side, 0, 1, c}, {x + side, y + side, 0, 1, c}};
    for (int k : {0, 1, 2, 2, 1, 3}) out.push_back(v[k]);
}

// One window; the device's context and a second, plain one on it with a
// framebuffer like the device's back buffer.
struct Scene {
    // Members are destroyed in reverse order, so the device goes before its system and the window
    // goes last.
    SdlWindow window;
    std::unique_ptr<GlGraphicsSystem> system;
    std::unique_ptr<GraphicsDevice> device;
    SDL_GLContext deviceContext = nullptr;
    SDL_GLContext plainContext = nullptr;
    GLuint plainFbo = 0, plainColor = 0, plainDepth = 0;
    std::unique_ptr<VertexBuffer> buffer;
    std::vector<QuadVertex> quads;  // 6 vertices a quad, as two triangles
    std::vector<QuadVertex> batch;
    std::string error;

    // A failure leaves device null and the reason in error. Ready tests only device, so each early
    // return has to keep that pairing.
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
        // Has to be read before the next call, because SDL_GL_CreateContext makes the new context
        // current.
        deviceContext = SDL_GL_GetCurrentContext();
        plainContext = SDL_GL_CreateContext(window.SdlHandle());
        if (!plainContext) {
            error = "no second GL context";
            device.reset();
            return;
        }
        MakePlainTarget();
        // MakePlainTarget leaves the plain context current, and the vertex buffer and render
        // states below belong to the device's.
        SDL_GL_MakeCurrent(window.SdlHandle(), deviceContext);
        // An 8 by 8 grid of 30-pixel quads in 32-pixel cells: quad 63 starts at (224, 224) and
        // ends at 254, inside the 256-pixel target. The largest colour step, 63 * 0x030507, stays
        // under 24 bits, so alpha remains 0xFF.
        for (uint32_t i = 0; i < SMALL_QUADS; ++i)
            AddQuad(quads, float(i % 8) * 32, float(i / 8) * 32, 30, 0xFF000000u | (i * 0x030507u));
        // Forty columns by 25 rows of 5-pixel quads, 6 pixels apart, so none overlap. From i = 254
        // the colour product carries into the top byte, which makes alpha run from 0x80 to 0x83:
        // still about half transparent.
        for (uint32_t i = 0; i < BATCH_QUADS; ++i)
            AddQuad(batch, float(i % 40) * 6, float(i / 40) * 6, 5, 0x80000000u | (i * 0x010305u));
        buffer = device->CreateVertexBuffer(uint32_t(quads.size() * sizeof(QuadVertex)), USAGE_WRITE_ONLY, 0,
                                            Pool::Managed);
        void* data = buffer->Lock(0, 0, 0);
        std::memcpy(data, quads.data(), quads.size() * sizeof(QuadVertex));
        buffer->Unlock();
        // Lighting and depth testing are off to match the plain context, where both are off by
        // GL's defaults; the blend factors match its glBlendFunc.
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::ZEnable, 0);
        device->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
        device->SetVertexFormat(FVF_POSITION_RHW | FVF_DIFFUSE);
    }
    // GL objects can only be deleted with their own context current, so the plain ones go first
    // under theirs. The device's context is then made current again for the device and system,
    // whose destructors run after this body.
    ~Scene() {
        buffer.reset();
        if (plainContext) {
            SDL_GL_MakeCurrent(window.SdlHandle(), plainContext);
            glDeleteFramebuffers(1, &plainFbo);
            glDeleteRenderbuffers(1, &plainColor);
            glDeleteRenderbuffers(1, &plainDepth);
            SDL_GL_DeleteContext(plainContext);
        }
        if (deviceContext) SDL_GL_MakeCurrent(window.SdlHandle(), deviceContext);
    }

    // Leaves the plain context current with its framebuffer bound. Nothing rebinds it later, so
    // the plain draws land there and not in the window.
    void MakePlainTarget() {
        SDL_GL_MakeCurrent(window.SdlHandle(), plainContext);
        glGenFramebuffers(1, &plainFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, plainFbo);
        glGenRenderbuffers(1, &plainColor);
        glBindRenderbuffer(GL_RENDERBUFFER, plainColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, SIZE, SIZE);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, plainColor);
        glGenRenderbuffers(1, &plainDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, plainDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, SIZE, SIZE);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, plainDepth);
        glViewport(0, 0, SIZE, SIZE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel, so the plain side can use the same vertex positions the device
        // takes as already transformed.
        glOrtho(0, SIZE, 0, SIZE, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // Each path once per blend state, then everything finished.
    void WarmUp() {
        // The small-quad passes alternate blending and so cover both states by themselves; the
        // device's batch needs a call for each. glFinish waits only for the current context, hence
        // one before each switch. Ends on the device's context.
        UseDevice();
        DeviceSmallQuads(false);
        DeviceSmallQuads(true);
        DeviceBatch(false);
        DeviceBatch(true);
        glFinish();
        UsePlain();
        PlainSmallQuads();
        PlainBatch();
        glFinish();
        UseDevice();
    }

    void UseDevice() { SDL_GL_MakeCurrent(window.SdlHandle(), deviceContext); }
    void UsePlain() { SDL_GL_MakeCurrent(window.SdlHandle(), plainContext); }

    void DeviceSmallQuads(bool fromBuffer) {
        // Bound once a pass, so its cost is spread over 64 draws.
        if (fromBuffer) device->SetStreamSource(buffer.get(), sizeof(QuadVertex));
        for (uint32_t q = 0; q < SMALL_QUADS; ++q) {
            // Odd quads blend and even ones do not. Quad 63 leaves blending on and quad 0 turns it
            // off, so the state really changes before every draw, across passes too.
            device->SetRenderState(RenderState::AlphaBlendEnable, q & 1);
            if (fromBuffer)
                device->DrawPrimitive(PrimitiveType::TriangleList, q * 6, 2);
            else
                device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, &quads[q * 6], sizeof(QuadVertex));
        }
    }
    void DeviceBatch(bool blend) {
        device->SetRenderState(RenderState::AlphaBlendEnable, blend);
        // Hands over 6,000 vertices, 120,000 bytes, from memory on each call.
        device->DrawPrimitiveUP(PrimitiveType::TriangleList, BATCH_QUADS * 2, batch.data(), sizeof(QuadVertex));
    }
    void PlainSmallQuads() {
        for (uint32_t q = 0; q < SMALL_QUADS; ++q) {
            if (q & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            // With no array buffer bound these are plain memory addresses, read when glDrawArrays
            // runs. The vectors are filled in the constructor and must not be resized afterwards
            // while a draw may use them.
            glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &quads[q * 6].x);
            // On a little-endian machine 0xAARRGGBB lies in memory as blue, green, red, alpha,
            // which is the order GL_BGRA reads.
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(QuadVertex), &quads[q * 6].color);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
    }
    void PlainBatch() {
        // Set here so the batch does not depend on what the small quads left, and to match the
        // blended batch timed on the device.
        glEnable(GL_BLEND);
        glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &batch[0].x);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(QuadVertex), &batch[0].color);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch.size()));
    }
};

// Built on the first call and shared by all benchmarks, so there is one window and one warm-up.
// When setup failed the warm-up is skipped, since it would draw through a null device.
Scene& TheScene() {
    static Scene scene;
    static bool warm = false;
    if (scene.device && !warm) {
        scene.WarmUp();
        warm = true;
    }
    return scene;
}

// On failure the benchmark is marked as skipped with the scene's error, and the caller has to
// return before touching a context.
bool Ready(benchmark::State& state, Scene& s) {
    if (s.device) return true;
    state.SkipWithError(s.error.c_str());
    return false;
}

// glFinish inside the loop makes each iteration include the drawing itself and not only the
// queuing of commands. Items are quads, so the reported rate is quads per second.
void BM_DeviceDrawFromMemory(benchmark::State& state) {
    Scene& s = TheScene();
    if (!Ready(state, s)) return;
    s.UseDevice();
    for (auto _ : state) {
        s.DeviceSmallQuads(false);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * SMALL_QUADS);
}
BENCHMARK(BM_DeviceDrawFromMemory);

// Differs from the memory run only in where the vertices come from, so the gap between the two is
// the cost of passing them with each call.
void BM_DeviceDrawFromBuffer(benchmark::State& state) {
    Scene& s = TheScene();
    if (!Ready(state, s)) return;
    s.UseDevice();
    for (auto _ : state) {
        s.DeviceSmallQuads(true);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * SMALL_QUADS);
}
BENCHMARK(BM_DeviceDrawFromBuffer);

// The same quads with fixed-function GL and client arrays: the floor the
// device's translation is measured against.
void BM_PlainGlDraw(benchmark::State& state) {
    Scene& s = TheScene();
    if (!Ready(state, s)) return;
    s.UsePlain();
    for (auto _ : state) {
        s.PlainSmallQuads();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * SMALL_QUADS);
    // The device's context is current again for whatever runs next, including the scene's
    // destructor.
    s.UseDevice();
}
BENCHMARK(BM_PlainGlDraw);

// One call carries all 1,000 quads, so per-call overhead nearly vanishes and the cost of moving
// and drawing vertices remains.
void BM_DeviceBatch(benchmark::State& state) {
    Scene& s = TheScene();
    if (!Ready(state, s)) return;
    s.UseDevice();
    for (auto _ : state) {
        s.DeviceBatch(true);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * BATCH_QUADS);
}
BENCHMARK(BM_DeviceBatch);

void BM_PlainGlBatch(benchmark::State& state) {
    Scene& s = TheScene();
    if (!Ready(state, s)) return;
    s.UsePlain();
    for (auto _ : state) {
        s.PlainBatch();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * BATCH_QUADS);
    s.UseDevice();
}
BENCHMARK(BM_PlainGlBatch);

// Prints the runs as usual and keeps each one's time per iteration, so the
// device-to-plain ratios can be given at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // real_accumulated_time is the total over all iterations, so it is divided to get one. Skipped
    // runs are left out, and a later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    // Prints nothing when either run is missing, as when a filter left it out or there was no
    // display. A device time of 3 ms against 2 ms plain prints 1.50x.
    void PrintRatio(const char* label, const std::string& device, const std::string& plain) const {
        const auto d = m_seconds.find(device), p = m_seconds.find(plain);
        if (d == m_seconds.end() || p == m_seconds.end() || p->second <= 0) return;
        std::printf("%-36s %.2fx plain GL\n", label, d->second / p->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

}  // namespace

// Written out instead of using the library's stock main so that the reporter can be passed in and
// asked for ratios after the last run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings have to equal the registered benchmark names, or the line silently disappears.
    // Both small-quad rows are divided by the same plain run.
    reporter.PrintRatio("device, one quad a call, from memory:", "BM_DeviceDrawFromMemory", "BM_PlainGlDraw");
    reporter.PrintRatio("device, one quad a call, from buffer:", "BM_DeviceDrawFromBuffer", "BM_PlainGlDraw");
    reporter.PrintRatio("device, 1000 quads in one call:", "BM_DeviceBatch", "BM_PlainGlBatch");
    benchmark::Shutdown();
    return 0;
}
