/*
 * Holds the backend-independent half of the device: it checks calls, records states and bindings,
 * and passes accepted work to hooks such as OnDraw, OnReset and OnLock. The draw calls differ in
 * where vertices and indices come from but meet in Draw, which checks the stride against the
 * vertex format. Resources share a slot holding the device's address, so they can outlive it, and
 * they unbind themselves when destroyed. Default-pool resources and state blocks are counted
 * together, and Reset is refused while one of them is alive or a scene is open.
 */
#include "Platform/GraphicsDevice.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/Failure.h"
#include "Platform/PlatformLog.h"

namespace plat {

namespace {
// Records a call its own rules refuse; the empty answer of a call that
// hands something back.
template <class T>
T Refused() {
    Fail(Failure::InvalidCall);
    return T{};
}
}  // namespace

// A format needs exactly one of the two position kinds; both or neither gives 0, which callers
// treat as invalid. Plain positions take 12 bytes, pre-transformed ones 16 for the extra w.
// Position, normal, diffuse and two texture sets come to 12 + 12 + 4 + 16 = 44.
uint32_t VertexStride(VertexFormat format) {
    const bool xyz = format & FVF_POSITION;
    const bool rhw = format & FVF_POSITION_RHW;
    if (xyz == rhw) return 0;
    uint32_t stride = xyz ? 12 : 16;
    if (format & FVF_NORMAL) stride += 12;
    if (format & FVF_POINT_SIZE) stride += 4;
    if (format & FVF_DIFFUSE) stride += 4;
    if (format & FVF_SPECULAR) stride += 4;
    return stride + 8 * VertexTexSets(format);
}

uint32_t VertexTexSets(VertexFormat format) {
    if (format & FVF_TEX2) return 2;
    if (format & FVF_TEX1) return 1;
    return 0;
}

// Strips and fans share vertices: 5 triangles need 7 in a strip but 15 in a list. With n = 0 the
// strip kinds still give 1 or 2, so Draw checks the primitive count itself. An unknown type gives
// 0, which the draw calls refuse.
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t n) {
    switch (type) {
        case PrimitiveType::PointList: return n;
        case PrimitiveType::LineList: return 2 * n;
        case PrimitiveType::LineStrip: return n + 1;
        case PrimitiveType::TriangleList: return 3 * n;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

DeviceStates DeviceStates::Defaults() {
    DeviceStates s{};
    auto set = [&](RenderState st, uint32_t v) { s.render[uint32_t(st)] = v; };
    set(RenderState::ZEnable, 1);  // the device always has its automatic depth buffer
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::ZFunc, uint32_t(CompareFunc::LessEqual));
    set(RenderState::AlphaBlendEnable, 0);
    set(RenderState::SrcBlend, uint32_t(Blend::One));
    set(RenderState::DestBlend, uint32_t(Blend::Zero));
    set(RenderState::AlphaTestEnable, 0);
    set(RenderState::AlphaRef, 0);
    set(RenderState::AlphaFunc, uint32_t(CompareFunc::Always));
    set(RenderState::FillMode, uint32_t(FillMode::Solid));
    set(RenderState::CullMode, uint32_t(CullMode::CounterClockwise));
    set(RenderState::Clipping, 1);
    set(RenderState::Lighting, 1);
    set(RenderState::ColorVertex, 1);
    set(RenderState::DiffuseMaterialSource, uint32_t(MaterialSource::Color1));
    set(RenderState::SpecularMaterialSource, uint32_t(MaterialSource::Color2));
    set(RenderState::AmbientMaterialSource, uint32_t(MaterialSource::Material));
    set(RenderState::EmissiveMaterialSource, uint32_t(MaterialSource::Material));
    set(RenderState::TextureFactor, 0xFFFFFFFFu);
    set(RenderState::PointSize, FloatBits(1.0f));
    set(RenderState::PointSizeMin, FloatBits(0.0f));
    set(RenderState::PointSizeMax, FloatBits(64.0f));
    set(RenderState::PointScaleA, FloatBits(1.0f));
    set(RenderState::PointScaleB, FloatBits(0.0f));
    set(RenderState::PointScaleC, FloatBits(0.0f));
    // Stage 0 multiplies texture by current colour and takes its alpha from the texture; the
    // others start disabled, which ends the chain at stage 1.
    for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i) {
        auto& st = s.stage[i];
        st[uint32_t(TextureStageState::ColorOp)] = uint32_t(i == 0 ? TextureOp::Modulate : TextureOp::Disable);
        st[uint32_t(TextureStageState::ColorArg1)] = uint32_t(TextureArg::Texture);
        st[uint32_t(TextureStageState::ColorArg2)] = uint32_t(TextureArg::Current);
        st[uint32_t(TextureStageState::AlphaOp)] = uint32_t(i == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        st[uint32_t(TextureStageState::AlphaArg1)] = uint32_t(TextureArg::Texture);
        st[uint32_t(TextureStageState::AlphaArg2)] = uint32_t(TextureArg::Current);
        st[uint32_t(TextureStageState::TexCoordIndex)] = i;
        st[uint32_t(TextureStageState::MinFilter)] = uint32_t(TextureFilter::Point);
        st[uint32_t(TextureStageState::MagFilter)] = uint32_t(TextureFilter::Point);
        st[uint32_t(TextureStageState::MipFilter)] = uint32_t(TextureFilter::None);
        st[uint32_t(TextureStageState::TextureTransformFlags)] = 0;
        st[uint32_t(TextureStageState::AddressU)] = uint32_t(TextureAddress::Wrap);
        st[uint32_t(TextureStageState::AddressV)] = uint32_t(TextureAddress::Wrap);
    }
    s.vertexFormat = 0;
    s.light0 = Light{};
    s.light0Enabled = false;
    return s;
}

// Decides which kind of state block carries a render state. States not listed count as vertex
// states, so a new pixel state has to be added here or a Pixel block will skip it.
bool IsPixelRenderState(RenderState state) {
    switch (state) {
        case RenderState::ZEnable:
        case RenderState::ZWriteEnable:
        case RenderState::ZFunc:
        case RenderState::AlphaBlendEnable:
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
        case RenderState::AlphaTestEnable:
        case RenderState::AlphaRef:
        case RenderState::AlphaFunc:
        case RenderState::FillMode:
        case RenderState::StencilEnable:
        case RenderState::EdgeAntialias:
        case RenderState::TextureFactor: return true;
        default: return false;
    }
}

bool IsPixelStageState(TextureStageState state) {
    return state != TextureStageState::TexCoordIndex && state != TextureStageState::TextureTransformFlags;
}

// ---------------------------------------------------------------------------
// Resources

Resource::Resource(GraphicsDevice& device, Pool pool) : m_owner(device.m_self), m_pool(pool) {
    if (pool == Pool::Default) device.AddDefaultPoolObject();
}

Resource::~Resource() {
    if (GraphicsDevice* device = Device()) device->ForgetResource(this);
}

// m_owner is a slot shared with the device, whose destructor sets it to null; a resource that
// outlives its device reads null here instead of a dangling address.
GraphicsDevice* Resource::Device() const { return m_owner ? *m_owner : nullptr; }

VertexBuffer::VertexBuffer(GraphicsDevice& device, uint32_t size, uint32_t usage, VertexFormat format, Pool pool)
    : Resource(device, pool), m_data(size), m_size(size), m_usage(usage), m_format(format) {}

// Size 0 means from offset to the end. The size is compared with what is left after offset, not
// added to it, so a large size cannot wrap round: with 100 bytes and offset 60, up to 40 are
// allowed. Offset 100 is accepted and gives an empty range.
void* VertexBuffer::Lock(uint32_t offset, uint32_t size, uint32_t flags) {
    if (m_locked || offset > m_size) return Refused<void*>();
    if (size == 0) size = m_size - offset;
    if (size > m_size - offset) return Refused<void*>();
    if (!OnLock()) return nullptr;  // the backend says why
    m_locked = true;
    m_readOnly = flags & LOCK_READ_ONLY;
    m_discard = flags & LOCK_DISCARD;
    m_lockOffset = offset;
    m_lockSize = size;
    return m_data.data() + offset;
}

bool VertexBuffer::Unlock() {
    if (!m_locked) return Fail(Failure::InvalidCall);
    m_locked = false;
    // The hook gets the range and discard flag that Lock saved. A read-only lock skips it, so the
    // backend would not be told of writes made under one.
    if (!m_readOnly) OnUnlock(m_lockOffset, m_lockSize, m_discard);
    return true;
}

IndexBuffer::IndexBuffer(GraphicsDevice& device, uint32_t count, Pool pool)
    : Resource(device, pool), m_indices(count) {}

uint16_t* IndexBuffer::Lock(uint32_t first, uint32_t count, uint32_t flags) {
    const uint32_t total = Count();
    if (m_locked || first > total) return Refused<uint16_t*>();
    if (count == 0) count = total - first;
    if (count > total - first) return Refused<uint16_t*>();
    if (!OnLock()) return nullptr;  // the backend says why
    m_locked = true;
    m_readOnly = flags & LOCK_READ_ONLY;
    return m_indices.data() + first;
}

bool IndexBuffer::Unlock() {
    if (!m_locked) return Fail(Failure::InvalidCall);
    m_locked = false;
    if (!m_readOnly) OnUnlock();
    return true;
}

Texture::Texture(GraphicsDevice& device, uint32_t width, uint32_t height, PixelFormat format, Pool pool)
    : Resource(device, pool), m_width(width), m_height(height), m_format(format) {
    m_texels.resize(size_t(width) * height * BytesPerTexel());
}

// Locks the whole surface; rows are packed, so the pitch is width times bytes per texel. out stays
// untouched on failure.
bool Texture::Lock(LockedRect& out, uint32_t flags) {
    if (m_locked) return Fail(Failure::InvalidCall);
    if (!OnLock()) return false;  // the backend says why
    m_locked = true;
    m_readOnly = flags & LOCK_READ_ONLY;
    out.bits = m_texels.data();
    out.pitch = int32_t(m_width * BytesPerTexel());
    return true;
}

bool Texture::Unlock() {
    if (!m_locked) return Fail(Failure::InvalidCall);
    m_locked = false;
    if (!m_readOnly) OnUnlock();
    return true;
}

// Returns the texel as 0xAARRGGBB; x and y are not checked and must lie inside the texture.
// Multiplying a 4-bit channel by 0x11 repeats its digit, so 0 stays 0 and 0xF becomes 0xFF: 0x8F3C
// gives 0x88FF33CC. memcpy reads the value without relying on alignment.
uint32_t Texture::TexelArgb(uint32_t x, uint32_t y) const {
    const size_t i = size_t(y) * m_width + x;
    if (m_format == PixelFormat::A4R4G4B4) {
        uint16_t t;
        std::memcpy(&t, m_texels.data() + 2 * i, 2);
        return ((t >> 12) & 0xF) * 0x11000000u | ((t >> 8) & 0xF) * 0x110000u | ((t >> 4) & 0xF) * 0x1100u |
               (t & 0xF) * 0x11u;
    }
    uint32_t t;
    std::memcpy(&t, m_texels.data() + 4 * i, 4);
    return t;
}

// ---------------------------------------------------------------------------
// Device

GraphicsDevice::GraphicsDevice() : m_self(std::make_shared<GraphicsDevice*>(this)) { ResetStates(); }

GraphicsDevice::~GraphicsDevice() { *m_self = nullptr; }

// Runs from the constructor and from Reset. The per-state hooks are not called, so a backend that
// keeps copies learns nothing of the change from here.
void GraphicsDevice::ResetStates() {
    m_states = DeviceStates::Defaults();
    for (auto& t : m_transforms) t = MatrixIdentity();
    m_material = Material{};
    std::fill(std::begin(m_textures), std::end(m_textures), nullptr);
    m_stream = nullptr;
    m_streamStride = 0;
    m_indices = nullptr;
    m_baseVertex = 0;
    m_lastApplied = 0;
}

// Clears the bindings that still point at the resource, so a later draw finds nothing bound
// instead of freed memory. A texture may be bound to several stages, so the search goes on after a
// match.
void GraphicsDevice::ForgetResource(Resource* resource) {
    for (auto& t : m_textures)
        if (t == resource) t = nullptr;
    if (m_stream == resource) m_stream = nullptr;
    if (m_indices == resource) m_indices = nullptr;
    if (resource->GetPool() == Pool::Default) RemoveDefaultPoolObject();
}

// Parameters and states change only after OnReset has succeeded, so a failed reset keeps the old
// ones. State blocks and default-pool resources must be released beforehand. Bindings to other
// resources are dropped and have to be set again, as do states that differ from the defaults.
bool GraphicsDevice::Reset(const PresentParams& params) {
    if (m_inScene) {
        LogLine("Graphics device: reset refused inside a scene");
        return Fail(Failure::InvalidCall);
    }
    if (m_defaultPoolObjects != 0) {
        LogLine("Graphics device: reset refused, " + std::to_string(m_defaultPoolObjects) +
                " default-pool object(s) still alive");
        return Fail(Failure::ObjectsAlive);
    }
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return Fail(Failure::InvalidCall);
    if (!OnReset(params)) return false;
    m_params = params;
    ResetStates();
    return true;
}

bool GraphicsDevice::BeginScene() {
    if (m_inScene) return Fail(Failure::InvalidCall);
    m_inScene = true;
    return true;
}

bool GraphicsDevice::EndScene() {
    if (!m_inScene) return Fail(Failure::InvalidCall);
    m_inScene = false;
    return true;
}

// The hook runs after the value is stored, so it may read the new state from m_states. Only the
// state's number is checked, not the value.
bool GraphicsDevice::SetRenderState(RenderState state, uint32_t value) {
    if (uint32_t(state) >= RENDER_STATE_COUNT) return Fail(Failure::InvalidCall);
    m_states.render[uint32_t(state)] = value;
    OnRenderState(state, value);
    return true;
}

bool GraphicsDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (stage >= TEXTURE_STAGE_COUNT || uint32_t(state) >= TEXTURE_STAGE_STATE_COUNT) return Fail(Failure::InvalidCall);
    m_states.stage[stage][uint32_t(state)] = value;
    OnStageState(stage, state, value);
    return true;
}

uint32_t GraphicsDevice::GetTextureStageState(uint32_t stage, TextureStageState state) const {
    if (stage >= TEXTURE_STAGE_COUNT || uint32_t(state) >= TEXTURE_STAGE_STATE_COUNT) return 0;
    return m_states.stage[stage][uint32_t(state)];
}

bool GraphicsDevice::SetVertexFormat(VertexFormat format) {
    if (VertexStride(format) == 0) return Fail(Failure::InvalidCall);
    m_states.vertexFormat = format;
    return true;
}

// One directional light in slot 0 is what the device accepts. Setting it does not switch it on;
// LightEnable does that separately.
bool GraphicsDevice::SetLight(uint32_t index, const Light& light) {
    if (index != 0 || light.type != LightType::Directional) return Fail(Failure::InvalidCall);
    m_states.light0 = light;
    return true;
}

bool GraphicsDevice::GetLight(uint32_t index, Light& out) const {
    if (index != 0) return Fail(Failure::InvalidCall);
    out = m_states.light0;
    return true;
}

bool GraphicsDevice::LightEnable(uint32_t index, bool enable) {
    if (index != 0) return Fail(Failure::InvalidCall);
    m_states.light0Enabled = enable;
    return true;
}

bool GraphicsDevice::SetMaterial(const Material& material) {
    m_material = material;
    return true;
}

bool GraphicsDevice::SetTransform(TransformType type, const Matrix& m) {
    if (uint32_t(type) >= uint32_t(TransformType::Count)) return Fail(Failure::InvalidCall);
    m_transforms[uint32_t(type)] = m;
    OnTransform(type);
    return true;
}

bool GraphicsDevice::GetTransform(TransformType type, Matrix& out) const {
    if (uint32_t(type) >= uint32_t(TransformType::Count)) return Fail(Failure::InvalidCall);
    out = m_transforms[uint32_t(type)];
    return true;
}

bool GraphicsDevice::SetTexture(uint32_t stage, Texture* texture) {
    if (stage >= TEXTURE_STAGE_COUNT) return Fail(Failure::InvalidCall);
    // Also refuses a texture whose device is gone, since Device() then gives null. A null texture
    // is allowed and unbinds the stage. The binding does not own the texture; ForgetResource
    // clears it.
    if (texture && texture->Device() != this) return Fail(Failure::InvalidCall);
    m_textures[stage] = texture;
    return true;
}

std::unique_ptr<VertexBuffer> GraphicsDevice::CreateVertexBuffer(uint32_t size, uint32_t usage,
                                                                 VertexFormat format, Pool pool) {
    if (size == 0) return Refused<std::unique_ptr<VertexBuffer>>();
    return NewVertexBuffer(size, usage, format, pool);
}

std::unique_ptr<IndexBuffer> GraphicsDevice::CreateIndexBuffer(uint32_t count, Pool pool) {
    if (count == 0) return Refused<std::unique_ptr<IndexBuffer>>();
    return NewIndexBuffer(count, pool);
}

std::unique_ptr<Texture> GraphicsDevice::CreateTexture(uint32_t width, uint32_t height, PixelFormat format,
                                                       Pool pool) {
    // Other formats and sizes over the device limits are reported as NotSupported, whereas an
    // empty size is the caller's mistake and an InvalidCall.
    if (format != PixelFormat::A8R8G8B8 && format != PixelFormat::A4R4G4B4) {
        Fail(Failure::NotSupported);
        return nullptr;
    }
    const DeviceCaps caps = GetCaps();
    if (width == 0 || height == 0) return Refused<std::unique_ptr<Texture>>();
    if (width > caps.maxTextureWidth || height > caps.maxTextureHeight) {
        Fail(Failure::NotSupported);
        return nullptr;
    }
    return NewTexture(width, height, format, pool);
}

// Copies the current render, stage, vertex format and light states; transforms, material, textures
// and buffers are not part of a block. The full set is stored whatever the type, which
// ApplyStateBlock uses as a filter. The block counts as a default-pool object, so it must be
// deleted before Reset.
StateBlockHandle GraphicsDevice::CreateStateBlock(StateBlockType type) {
    if (type != StateBlockType::All && type != StateBlockType::Pixel && type != StateBlockType::Vertex)
        return Refused<StateBlockHandle>();
    const StateBlockHandle handle = m_nextBlock++;
    m_blocks.push_back({handle, type, m_states});
    AddDefaultPoolObject();
    return handle;
}

bool GraphicsDevice::ApplyStateBlock(StateBlockHandle handle) {
    auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const StoredBlock& b) { return b.handle == handle; });
    if (it == m_blocks.end()) return Fail(Failure::InvalidCall);
    // Type All sets both flags, so both halves are copied. A Pixel block restores ZEnable but
    // leaves Lighting as it is; a Vertex block does the reverse.
    const bool pixel = it->type != StateBlockType::Vertex;
    const bool vertex = it->type != StateBlockType::Pixel;
    for (uint32_t i = 0; i < RENDER_STATE_COUNT; ++i) {
        const bool isPixel = IsPixelRenderState(RenderState(i));
        if (isPixel ? pixel : vertex) m_states.render[i] = it->states.render[i];
    }
    for (uint32_t s = 0; s < TEXTURE_STAGE_COUNT; ++s)
        for (uint32_t i = 0; i < TEXTURE_STAGE_STATE_COUNT; ++i) {
            const bool isPixel = IsPixelStageState(TextureStageState(i));
            if (isPixel ? pixel : vertex) m_states.stage[s][i] = it->states.stage[s][i];
        }
    if (vertex) {
        m_states.vertexFormat = it->states.vertexFormat;
        m_states.light0 = it->states.light0;
        m_states.light0Enabled = it->states.light0Enabled;
    }
    m_lastApplied = handle;
    // The backend gets one call for the whole block; OnRenderState and OnStageState are not called
    // for the copied values.
    OnStateBlockApplied(handle);
    return true;
}

bool GraphicsDevice::DeleteStateBlock(StateBlockHandle handle) {
    auto it = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const StoredBlock& b) { return b.handle == handle; });
    if (it == m_blocks.end()) return Fail(Failure::InvalidCall);
    m_blocks.erase(it);
    RemoveDefaultPoolObject();
    if (m_lastApplied == handle) m_lastApplied = 0;
    return true;
}

bool GraphicsDevice::SetStreamSource(VertexBuffer* buffer, uint32_t stride) {
    // A bound buffer needs a stride, since the draw calls multiply by it; a null buffer unbinds
    // whatever stride comes with it.
    if (buffer && (buffer->Device() != this || stride == 0)) return Fail(Failure::InvalidCall);
    m_stream = buffer;
    m_streamStride = buffer ? stride : 0;
    return true;
}

bool GraphicsDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertex) {
    if (buffer && buffer->Device() != this) return Fail(Failure::InvalidCall);
    m_indices = buffer;
    m_baseVertex = baseVertex;
    return true;
}

// The common end of the four draw calls. The stride may exceed the format's size, as with vertices
// that carry extra data, but a smaller one would make vertices overlap. For a 44-byte format 48
// passes and 40 is refused.
bool GraphicsDevice::Draw(const DrawCall& call) {
    if (call.primitiveCount == 0) return Fail(Failure::InvalidCall);
    const uint32_t need = VertexStride(m_states.vertexFormat);
    if (need == 0 || call.stride < need) return Fail(Failure::InvalidCall);
    return OnDraw(call);
}

bool GraphicsDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!m_stream || m_stream->IsLocked()) return Fail(Failure::InvalidCall);
    const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    // In 64 bits a start vertex near the 32-bit limit fails the size check instead of wrapping to
    // a small number. Start 10 with 3 triangles of a list at stride 32 ends at (10 + 9) * 32 =
    // 608, which the buffer must hold.
    const uint64_t end = (uint64_t(startVertex) + count) * m_streamStride;
    if (count == 0 || end > m_stream->Size()) return Fail(Failure::InvalidCall);
    const uint32_t offset = startVertex * m_streamStride;
    return Draw({type, primitiveCount, uint32_t(count), m_stream->Data() + offset, m_streamStride, nullptr, 0,
                 m_stream, offset});
}

bool GraphicsDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                     uint32_t stride) {
    const uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!vertices || count == 0) return Fail(Failure::InvalidCall);
    return Draw({type, primitiveCount, count, static_cast<const uint8_t*>(vertices), stride, nullptr, 0, nullptr, 0});
}

namespace {
// The top of the range is summed in 64 bits so it cannot wrap. With minIndex 4 and numVertices 3
// the indices 4, 5 and 6 pass.
bool IndicesInRange(const uint16_t* indices, uint32_t count, uint32_t minIndex, uint32_t numVertices) {
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] < minIndex || indices[i] >= uint64_t(minIndex) + numVertices) return false;
    return true;
}
}  // namespace

bool GraphicsDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                          uint32_t startIndex, uint32_t primitiveCount) {
    if (!m_stream || !m_indices || m_stream->IsLocked()) return Fail(Failure::InvalidCall);
    const uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (count == 0 || uint64_t(startIndex) + count > m_indices->Count()) return Fail(Failure::InvalidCall);
    const uint16_t* indices = m_indices->Data() + startIndex;
    if (!IndicesInRange(indices, count, minIndex, numVertices)) return Fail(Failure::InvalidCall);
    // The range includes the base vertex, as the backend receives a pointer already moved on by
    // it. Base 100, minIndex 4 and 20 vertices at stride 32 need (100 + 4 + 20) * 32 = 3968 bytes.
    const uint64_t end = (uint64_t(m_baseVertex) + minIndex + numVertices) * m_streamStride;
    if (end > m_stream->Size()) return Fail(Failure::InvalidCall);
    const uint32_t offset = m_baseVertex * m_streamStride;
    // The vertex count runs from index 0, not from minIndex, because the indices are passed on
    // unchanged: with minIndex 4 and 20 vertices it is 24.
    return Draw({type, primitiveCount, minIndex + numVertices, m_stream->Data() + offset, m_streamStride, indices,
                 count, m_stream, offset});
}

// Both arrays belong to the caller. vertices stands for index 0, not for minIndex, so it must
// reach minIndex + numVertices vertices.
bool GraphicsDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                            uint32_t primitiveCount, const uint16_t* indices,
                                            const void* vertices, uint32_t stride) {
    const uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!indices || !vertices || count == 0) return Fail(Failure::InvalidCall);
    if (!IndicesInRange(indices, count, minIndex, numVertices)) return Fail(Failure::InvalidCall);
    return Draw({type, primitiveCount, minIndex + numVertices, static_cast<const uint8_t*>(vertices), stride,
                 indices, count, nullptr, 0});
}

// Offers the listed sizes that fit the desktop plus the desktop's own, first at 16 bits and then
// at 32. A 1366x768 desktop gives 640x480, 800x600, 1024x768, 1280x720 and 1366x768, so ten modes.
// A desktop of zero size gives an empty list.
std::vector<DisplayMode> StandardDisplayModes(const DisplayMode& desktop) {
    static constexpr std::pair<uint32_t, uint32_t> SIZES[] = {{640, 480},   {800, 600},   {1024, 768}, {1280, 720},
                                                              {1280, 1024}, {1600, 900}, {1920, 1080}};
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (auto [w, h] : SIZES)
        if (w <= desktop.width && h <= desktop.height) sizes.push_back({w, h});
    if (desktop.width && desktop.height &&
        std::find(sizes.begin(), sizes.end(), std::pair{desktop.width, desktop.height}) == sizes.end()) {
        sizes.push_back({desktop.width, desktop.height});
        std::sort(sizes.begin(), sizes.end());
    }
    std::vector<DisplayMode> modes;
    for (PixelFormat format : {PixelFormat::R5G6B5, PixelFormat::X8R8G8B8})
        for (auto [w, h] : sizes) modes.push_back({w, h, desktop.refreshRate, format});
    return modes;
}

// True just for the exact lower-case word; an unset variable gives a null pointer, which must be
// tested before the string is built.
bool NullVideoRequested() {
    const char* v = std::getenv("QUORVEX_VIDEO");
    return v && std::string(v) == "null";
}

}  // namespace plat
