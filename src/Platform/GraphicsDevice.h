#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Math.h"

// The fixed-function 3D device the game draws with: one device on one
// window, render and texture-stage states, transforms, one directional light,
// a material, vertex/index buffers, textures and captured state blocks.
// Two backends sit behind it: OpenGL (through SDL) and a null device that
// records every call for tests. QUORVEX_VIDEO=gl|null picks one (default gl).
namespace plat {

class Window;
class GraphicsDevice;

// ---------------------------------------------------------------------------
// Formats, modes and caps

enum class PixelFormat : uint32_t {
    Unknown = 0,
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    A2B10G10R10,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
    A8R3G3B2,
    X4R4G4B4,
    R3G3B2,
    A8,
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;  // Hz, 0 when the system does not say
    PixelFormat format = PixelFormat::Unknown;
    bool operator==(const DisplayMode&) const = default;
};

struct DeviceCaps {
    bool texturePow2 = false;        // texture sides must be powers of two
    bool textureSquareOnly = false;  // textures must be square
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    float maxPointSize = 1.0f;  // largest point sprite, in pixels
};

enum class DeviceType : uint32_t { Hardware = 1, Reference = 2 };

enum class SwapEffect : uint32_t { Copy, CopyVSync };
enum class PresentInterval : uint32_t { Default, Immediate };
enum class DepthFormat : uint32_t { None, D24S8 };

// What a device is created and reset with.
struct PresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    PixelFormat backBufferFormat = PixelFormat::Unknown;
    uint32_t backBufferCount = 0;
    bool windowed = false;
    SwapEffect swapEffect = SwapEffect::Copy;
    uint32_t fullScreenRefreshRate = 0;  // 0: the default
    PresentInterval presentInterval = PresentInterval::Default;
    bool autoDepthStencil = false;
    DepthFormat autoDepthStencilFormat = DepthFormat::None;
    Window* deviceWindow = nullptr;
};

// ---------------------------------------------------------------------------
// Vertex formats: a bit set; in a vertex the parts stand in the order of the
// bits below (position, normal, point size, diffuse, specular, tex sets).

using VertexFormat = uint32_t;
constexpr VertexFormat FVF_POSITION = 0x001;    // x, y, z
constexpr VertexFormat FVF_POSITION_RHW = 0x002;  // screen x, y, z, 1/w: no transform, no lighting
constexpr VertexFormat FVF_NORMAL = 0x004;
constexpr VertexFormat FVF_POINT_SIZE = 0x008;  // one float
constexpr VertexFormat FVF_DIFFUSE = 0x010;     // ARGB
constexpr VertexFormat FVF_SPECULAR = 0x020;    // ARGB
constexpr VertexFormat FVF_TEX1 = 0x100;        // one u, v set
constexpr VertexFormat FVF_TEX2 = 0x200;        // two u, v sets

// Bytes of one vertex of the format; 0 when it has no position or both.
uint32_t VertexStride(VertexFormat format);
// Number of u, v sets (0 to 2).
uint32_t VertexTexSets(VertexFormat format);

// ---------------------------------------------------------------------------
// Render states. Values are 32-bit; float states hold the float's bits
// (FloatBits / BitsFloat).

enum class RenderState : uint32_t {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    AlphaTestEnable,
    AlphaRef,
    AlphaFunc,
    FillMode,
    CullMode,
    StencilEnable,
    Clipping,
    EdgeAntialias,
    ClipPlaneEnable,
    VertexBlend,
    IndexedVertexBlendEnable,
    FogEnable,  // fog is never drawn; only FALSE is meaningful
    Lighting,
    Ambient,  // ARGB
    ColorVertex,
    SpecularEnable,
    DiffuseMaterialSource,
    SpecularMaterialSource,
    AmbientMaterialSource,
    EmissiveMaterialSource,
    TextureFactor,  // ARGB
    PointSize,      // float
    PointSizeMin,   // float
    PointSizeMax,   // float
    PointSpriteEnable,
    PointScaleEnable,
    PointScaleA,  // float
    PointScaleB,  // float
    PointScaleC,  // float
    Count
};
constexpr uint32_t RENDER_STATE_COUNT = uint32_t(RenderState::Count);

// The numbering of blend factors is the one particle scripts store (1..11).
enum class Blend : uint32_t {
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
    SrcAlphaSat,
};
enum class CompareFunc : uint32_t {
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
// Which winding is removed; on a y-down screen the default removes
// counter-clockwise triangles.
enum class CullMode : uint32_t { None = 1, Clockwise, CounterClockwise };
enum class FillMode : uint32_t { Point = 1, Wireframe, Solid };
enum class MaterialSource : uint32_t { Material = 0, Color1, Color2 };  // Color1 = diffuse, Color2 = specular

// ---------------------------------------------------------------------------
// Texture stages

constexpr uint32_t TEXTURE_STAGE_COUNT = 4;

enum class TextureStageState : uint32_t {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TexCoordIndex,
    MinFilter,
    MagFilter,
    MipFilter,
    TextureTransformFlags,  // only 0 (no texture transform) is supported
    AddressU,
    AddressV,
    Count
};
constexpr uint32_t TEXTURE_STAGE_STATE_COUNT = uint32_t(TextureStageState::Count);

// A stage without a texture leaves the texture out of its operation: it
// passes the incoming colour through (or applies its other argument).
enum class TextureOp : uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate };
enum class TextureArg : uint32_t { Diffuse = 0, Current, Texture, TFactor, Specular };
enum class TextureFilter : uint32_t { None = 0, Point, Linear };
enum class TextureAddress : uint32_t { Wrap = 1, Clamp };

// ---------------------------------------------------------------------------
// Transforms, light, material

enum class TransformType : uint32_t { World = 0, View, Projection, Count };

enum class LightType : uint32_t { Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse{0, 0, 0, 0};
    ColorValue specular{0, 0, 0, 0};
    ColorValue ambient{0, 0, 0, 0};
    Vec3 position{0, 0, 0};
    Vec3 direction{0, 0, 0};  // towards which the light shines
    float range = 0;
};

struct Material {
    ColorValue diffuse{0, 0, 0, 0};
    ColorValue ambient{0, 0, 0, 0};
    ColorValue specular{0, 0, 0, 0};
    ColorValue emissive{0, 0, 0, 0};
    float power = 0;
};

// ---------------------------------------------------------------------------
// Resources. Every resource belongs to the device that made it; destroy it
// (reset its pointer) before the device.

enum class Pool : uint32_t { Managed, Default };  // default-pool objects must go before a reset

// Buffer usage bits: hints only, kept for the record.
constexpr uint32_t USAGE_WRITE_ONLY = 0x1;
constexpr uint32_t USAGE_DYNAMIC = 0x2;
constexpr uint32_t USAGE_POINTS = 0x4;

// Lock flags.
constexpr uint32_t LOCK_DISCARD = 0x1;    // the old contents may be dropped
constexpr uint32_t LOCK_READ_ONLY = 0x2;  // nothing is written back

class Resource {
public:
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    Pool GetPool() const { return m_pool; }
    // The device that made this, or null once that device is gone.
    GraphicsDevice* Device() const;

protected:
    Resource(GraphicsDevice& device, Pool pool);

private:
    friend class GraphicsDevice;
    std::shared_ptr<GraphicsDevice*> m_owner;
    Pool m_pool;
};

class VertexBuffer : public Resource {
public:
    uint32_t Size() const { return m_size; }
    VertexFormat Format() const { return m_format; }
    uint32_t Usage() const { return m_usage; }
    // A pointer to size bytes from offset (size 0: to the end); null when the
    // range is outside the buffer, the buffer is already locked, or the lock
    // fails.
    void* Lock(uint32_t offset, uint32_t size, uint32_t flags);
    bool Unlock();
    bool IsLocked() const { return m_locked; }
    // The whole contents, for the backends and for tests.
    const uint8_t* Data() const { return m_data.data(); }

protected:
    VertexBuffer(GraphicsDevice& device, uint32_t size, uint32_t usage, VertexFormat format, Pool pool);
    // Asked before every lock; false fails it.
    virtual bool OnLock() { return true; }
    // Called after an unlock that may have written the range.
    virtual void OnUnlock(uint32_t offset, uint32_t size, bool discarded) = 0;

private:
    std::vector<uint8_t> m_data;
    uint32_t m_size;
    uint32_t m_usage;
    VertexFormat m_format;
    bool m_locked = false;
    bool m_readOnly = false;
    bool m_discard = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize = 0;
};

class IndexBuffer : public Resource {
public:
    uint32_t Count() const { return uint32_t(m_indices.size()); }
    // Indices are 16-bit; same rules as VertexBuffer::Lock, in indices.
    uint16_t* Lock(uint32_t first, uint32_t count, uint32_t flags);
    bool Unlock();
    const uint16_t* Data() const { return m_indices.data(); }

protected:
    IndexBuffer(GraphicsDevice& device, uint32_t count, Pool pool);
    virtual bool OnLock() { return true; }
    virtual void OnUnlock() = 0;

private:
    std::vector<uint16_t> m_indices;
    bool m_locked = false;
    bool m_readOnly = false;
};

struct LockedRect {
    void* bits = nullptr;
    int32_t pitch = 0;  // bytes from one row to the next
};

// One-level 2D texture, A8R8G8B8 (uint32_t ARGB per texel) or A4R4G4B4
// (uint16_t per texel), rows top first.
class Texture : public Resource {
public:
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    uint32_t BytesPerTexel() const { return m_format == PixelFormat::A4R4G4B4 ? 2 : 4; }
    bool Lock(LockedRect& out, uint32_t flags = 0);
    bool Unlock();
    const uint8_t* Data() const { return m_texels.data(); }
    // The texel at (x, y) as 32-bit ARGB, whatever the format.
    uint32_t TexelArgb(uint32_t x, uint32_t y) const;

protected:
    Texture(GraphicsDevice& device, uint32_t width, uint32_t height, PixelFormat format, Pool pool);
    virtual bool OnLock() { return true; }
    virtual void OnUnlock() = 0;

private:
    std::vector<uint8_t> m_texels;
    uint32_t m_width;
    uint32_t m_height;
    PixelFormat m_format;
    bool m_locked = false;
    bool m_readOnly = false;
};

// ---------------------------------------------------------------------------
// State blocks

// Pixel blocks hold the colour, blend, depth and texture-combining states;
// vertex blocks the lighting, culling, point and vertex-format states, the
// texture coordinate indices and light 0. Neither holds transforms,
// textures, the material or the streams.
enum class StateBlockType : uint32_t { All = 1, Pixel, Vertex };

// A handle of 0 is never a block. Handles are never reused, so applying a
// deleted (stale) handle does nothing and returns false.
using StateBlockHandle = uint32_t;

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    TriangleFan
};
// Vertices used by count primitives of the type.
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount);

constexpr uint32_t CLEAR_TARGET = 0x1;
constexpr uint32_t CLEAR_ZBUFFER = 0x2;
constexpr uint32_t CLEAR_STENCIL = 0x4;

inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Everything the states blocks capture, as a value: the device's current
// state lives in one of these too.
struct DeviceStates {
    uint32_t render[RENDER_STATE_COUNT];
    uint32_t stage[TEXTURE_STAGE_COUNT][TEXTURE_STAGE_STATE_COUNT];
    VertexFormat vertexFormat;
    Light light0;
    bool light0Enabled;

    // The state of a freshly created device with an automatic depth buffer.
    static DeviceStates Defaults();
};

// Whether a state belongs in pixel or in vertex blocks.
bool IsPixelRenderState(RenderState state);
bool IsPixelStageState(TextureStageState state);

// ---------------------------------------------------------------------------
// The device

class GraphicsDevice {
public:
    GraphicsDevice();
    virtual ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    const PresentParams& Params() const { return m_params; }
    virtual DeviceCaps GetCaps() const = 0;

    // Resizes the back buffer (and switches full screen) with new parameters.
    // Refused while a default-pool object is alive; the device is then as it
    // was before. States and transforms go back to their defaults.
    bool Reset(const PresentParams& params);
    // Default-pool objects alive now (buffers, state blocks, sprites).
    uint32_t DefaultPoolObjects() const { return m_defaultPoolObjects; }

    virtual bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual bool BeginScene();
    virtual bool EndScene();
    bool InScene() const { return m_inScene; }
    // Shows the back buffer; its contents stay as they were.
    virtual bool Present() = 0;
    // Saves the last presented frame as a 24-bit BMP.
    virtual bool SaveFrontBuffer(const std::string& path) = 0;
    // The last presented frame, ARGB with alpha 255, rows top first.
    virtual bool ReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) = 0;

    // States
    bool SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const { return m_states.render[uint32_t(state)]; }
    bool SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, TextureStageState state) const;
    bool SetVertexFormat(VertexFormat format);
    VertexFormat GetVertexFormat() const { return m_states.vertexFormat; }
    bool SetLight(uint32_t index, const Light& light);  // only light 0
    bool GetLight(uint32_t index, Light& out) const;
    bool LightEnable(uint32_t index, bool enable);
    bool SetMaterial(const Material& material);
    const Material& GetMaterial() const { return m_material; }
    const DeviceStates& States() const { return m_states; }
    // Puts every state back to a snapshot taken with States() (no block is
    // applied, so LastAppliedBlock stays as it was).
    void RestoreStates(const DeviceStates& states) { m_states = states; }

    bool SetTransform(TransformType type, const Matrix& m);
    bool GetTransform(TransformType type, Matrix& out) const;
    const Matrix& Transform(TransformType type) const { return m_transforms[uint32_t(type)]; }

    bool SetTexture(uint32_t stage, Texture* texture);
    Texture* GetTexture(uint32_t stage) const { return stage < TEXTURE_STAGE_COUNT ? m_textures[stage] : nullptr; }

    // Resources; null on failure.
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t size, uint32_t usage, VertexFormat format, Pool pool);
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t count, Pool pool);
    // Only A8R8G8B8 and A4R4G4B4, sides within the caps.
    std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, PixelFormat format, Pool pool);

    // State blocks (default-pool objects: delete them before a reset).
    StateBlockHandle CreateStateBlock(StateBlockType type);
    bool ApplyStateBlock(StateBlockHandle handle);
    bool DeleteStateBlock(StateBlockHandle handle);

    // Drawing. Stream 0 with its stride feeds DrawPrimitive; the index
    // buffer with its base vertex feeds DrawIndexedPrimitive. The vertex
    // format is the one set with SetVertexFormat.
    bool SetStreamSource(VertexBuffer* buffer, uint32_t stride);
    bool SetIndices(IndexBuffer* buffer, uint32_t baseVertex);
    VertexBuffer* GetStreamSource(uint32_t& stride) const {
        stride = m_streamStride;
        return m_stream;
    }
    bool DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    bool DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    bool DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount);
    bool DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const uint16_t* indices, const void* vertices,
                                uint32_t stride);

    // Used by resources and by sprites to keep the default-pool count.
    void AddDefaultPoolObject() { ++m_defaultPoolObjects; }
    void RemoveDefaultPoolObject() { --m_defaultPoolObjects; }

protected:
    // A draw that passed every check, with its vertices in memory.
    struct DrawCall {
        PrimitiveType type;
        uint32_t primitiveCount;
        uint32_t vertexCount;      // vertices read (non-indexed) or spanned (indexed)
        const uint8_t* vertices;   // first vertex (the one index 0 refers to when indexed)
        uint32_t stride;
        const uint16_t* indices;   // null when not indexed
        uint32_t indexCount;
        VertexBuffer* buffer;      // the stream the vertices came from, null for memory
        uint32_t bufferOffset;     // byte offset of vertices within buffer
    };

    void SetParams(const PresentParams& params) { m_params = params; }
    void ResetStates();

    // Backend hooks.
    virtual bool OnReset(const PresentParams& params) = 0;
    virtual bool OnDraw(const DrawCall& call) = 0;
    virtual std::unique_ptr<VertexBuffer> NewVertexBuffer(uint32_t size, uint32_t usage, VertexFormat format,
                                                          Pool pool) = 0;
    virtual std::unique_ptr<IndexBuffer> NewIndexBuffer(uint32_t count, Pool pool) = 0;
    virtual std::unique_ptr<Texture> NewTexture(uint32_t width, uint32_t height, PixelFormat format,
                                                Pool pool) = 0;
    // Told of every accepted call, so the null device can record it.
    virtual void OnRenderState(RenderState, uint32_t) {}
    virtual void OnStageState(uint32_t, TextureStageState, uint32_t) {}
    virtual void OnTransform(TransformType) {}
    virtual void OnStateBlockApplied(StateBlockHandle) {}

public:
    // The block applied last since the device was made or reset (0: none).
    StateBlockHandle LastAppliedBlock() const { return m_lastApplied; }

private:
    friend class Resource;
    void ForgetResource(Resource* resource);
    bool Draw(const DrawCall& call);

    struct StoredBlock {
        StateBlockHandle handle;
        StateBlockType type;
        DeviceStates states;
    };

    std::shared_ptr<GraphicsDevice*> m_self;
    PresentParams m_params;
    DeviceStates m_states;
    Matrix m_transforms[uint32_t(TransformType::Count)];
    Material m_material;
    Texture* m_textures[TEXTURE_STAGE_COUNT] = {};
    VertexBuffer* m_stream = nullptr;
    uint32_t m_streamStride = 0;
    IndexBuffer* m_indices = nullptr;
    uint32_t m_baseVertex = 0;
    std::vector<StoredBlock> m_blocks;
    StateBlockHandle m_nextBlock = 1;
    StateBlockHandle m_lastApplied = 0;
    uint32_t m_defaultPoolObjects = 0;
    bool m_inScene = false;
};

// ---------------------------------------------------------------------------
// The adapter: display modes, the desktop, caps and device creation.

class GraphicsSystem {
public:
    virtual ~GraphicsSystem() = default;
    // The full-screen modes of the default adapter, in a fixed order.
    virtual bool GetAdapterModes(std::vector<DisplayMode>& modes) = 0;
    // The desktop's current mode.
    virtual bool GetAdapterDisplayMode(DisplayMode& mode) = 0;
    virtual std::unique_ptr<GraphicsDevice> CreateDevice(DeviceType type, Window& window,
                                                         const PresentParams& params) = 0;
};

// The full-screen modes of a desktop: the standard sizes that fit it and
// its own size, each at 16 bits (R5G6B5) and 32 bits (X8R8G8B8), 16-bit
// modes first, each depth by size. Full screen never changes the desktop's
// own mode: a full-screen window covers it and shows the back buffer
// scaled to fit, so any of these works on any desktop.
std::vector<DisplayMode> StandardDisplayModes(const DisplayMode& desktop);

// The backend QUORVEX_VIDEO asks for ("null", otherwise GL).
std::unique_ptr<GraphicsSystem> CreateGraphicsSystem();
// True when QUORVEX_VIDEO asks for the null backends.
bool NullVideoRequested();

}  // namespace plat
