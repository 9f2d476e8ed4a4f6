#pragma once
#include <cstdint>
#include <vector>

#include "Platform/GraphicsDevice.h"

// The headless graphics backend. It draws nothing; it keeps resources on the
// CPU where tests read them, remembers every call, and can be told which
// modes, desktop and caps to report and which calls to fail.
namespace plat {

struct NullGraphicsSettings {
    std::vector<DisplayMode> modes;  // the adapter's full-screen modes, in order
    DisplayMode desktop;
    DeviceCaps caps;
    // Failure injection.
    bool failModeList = false;
    bool failDesktopMode = false;
    bool failCreateHardware = false;
    bool failCreateReference = false;
    uint32_t failResets = 0;  // this many coming resets fail
    bool failLocks = false;
    bool failPresent = false;
    bool failScreenshot = false;
    bool failBeginScene = false;
    // Whether devices remember their calls. Off unless a test that reads
    // them asks: a long headless run would only grow by them.
    bool record = false;

    // A 1024x768 32-bit desktop and its standard modes (640x480, 800x600
    // and 1024x768 at 16 and 32 bits), no texture restrictions, 2048 texels
    // and 64-pixel points.
    static NullGraphicsSettings Defaults();
};

// The settings every null system made from now on starts from; tests change
// them before the display is created.
NullGraphicsSettings& NullGraphicsDefaults();

enum class NullCallKind : uint32_t {
    Clear,
    BeginScene,
    EndScene,
    Present,
    Reset,
    RenderState,
    StageState,
    Transform,
    ApplyStateBlock,
    Draw,
};

// Where a draw lands. Vertices given in screen pixels stay in back-buffer
// pixels, counted from the pixels' edges (a sprite drawn at x starts at x);
// others are placed by the world, view and projection and kept in clip
// space, -1 to 1 across and up, whatever the screen's size.
struct NullDrawBounds {
    bool screenPixels = false;
    bool any = false;  // a vertex in front of the eye
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

struct NullCall {
    NullCallKind kind;
    uint32_t a = 0;  // state / transform type / flags / handle
    uint32_t b = 0;  // value / stage / colour
    uint32_t c = 0;  // stage-state value
    // Draws.
    PrimitiveType primitive = PrimitiveType::PointList;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;
    bool indexed = false;
    bool fromBuffer = false;
    Texture* texture = nullptr;        // stage 0
    StateBlockHandle stateBlock = 0;   // the block applied last (0: none since the reset)
    DeviceStates states{};             // every state at the time of the draw
    Matrix world{};
    NullDrawBounds bounds{};
};

class NullGraphicsDevice : public GraphicsDevice {
public:
    NullGraphicsDevice(const PresentParams& params, NullGraphicsSettings& settings);

    DeviceCaps GetCaps() const override { return m_settings.caps; }
    bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    bool SaveFrontBuffer(const std::string& path) override;
    bool ReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override;

    const std::vector<NullCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // Calls of one kind, in order.
    std::vector<NullCall> CallsOf(NullCallKind kind) const;
    // Stop or resume recording (long headless runs).
    void SetRecording(bool on) { m_recording = on; }
    // Forgets what was recorded and records from here on: what a test that
    // reads the calls of what it does next asks for.
    void StartRecording() {
        m_calls.clear();
        m_recording = true;
    }
    uint32_t PresentCount() const { return m_presents; }
    NullGraphicsSettings& Settings() { return m_settings; }

protected:
    bool OnReset(const PresentParams& params) override;
    bool OnDraw(const DrawCall& call) override;
    std::unique_ptr<VertexBuffer> NewVertexBuffer(uint32_t size, uint32_t usage, VertexFormat format,
                                                  Pool pool) override;
    std::unique_ptr<IndexBuffer> NewIndexBuffer(uint32_t count, Pool pool) override;
    std::unique_ptr<Texture> NewTexture(uint32_t width, uint32_t height, PixelFormat format, Pool pool) override;
    void OnRenderState(RenderState state, uint32_t value) override;
    void OnStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    void OnTransform(TransformType type) override;
    void OnStateBlockApplied(StateBlockHandle handle) override;

private:
    void Record(const NullCall& call);
    NullGraphicsSettings& m_settings;
    std::vector<NullCall> m_calls;
    // Nothing is drawn into the buffers, only cleared: each is one colour,
    // and the front's pixels are made only when someone reads them.
    uint32_t m_backColour = 0xFF000000u;
    uint32_t m_frontColour = 0xFF000000u;
    uint32_t m_frontWidth = 0;
    uint32_t m_frontHeight = 0;
    uint32_t m_presents = 0;
    bool m_recording = false;
};

class NullGraphicsSystem : public GraphicsSystem {
public:
    NullGraphicsSystem();
    explicit NullGraphicsSystem(const NullGraphicsSettings& settings);

    bool GetAdapterModes(std::vector<DisplayMode>& modes) override;
    bool GetAdapterDisplayMode(DisplayMode& mode) override;
    std::unique_ptr<GraphicsDevice> CreateDevice(DeviceType type, Window& window,
                                                 const PresentParams& params) override;

    // Shared with the devices it makes, so a test can change failures later.
    NullGraphicsSettings& Settings() { return m_settings; }
    uint32_t CreateAttempts() const { return m_createAttempts; }
    const PresentParams& LastCreateParams() const { return m_lastCreateParams; }

private:
    NullGraphicsSettings m_settings;
    uint32_t m_createAttempts = 0;
    PresentParams m_lastCreateParams;
};

}  // namespace plat
