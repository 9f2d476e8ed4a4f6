/*
 * Stands in for a graphics device without drawing: it keeps one colour for the back buffer and one
 * for the front, and appends a record of each call while recording is on. A system holds the
 * settings, and the devices and resources it leads to refer to that same object, so a failure
 * switched on later reaches those already made. The system must therefore outlive them. Clear sets
 * the back colour, Present copies it to the front, and only after a Present can the front be read
 * or saved. Draws are reduced to a snapshot of state and a bounding box.
 */
#include "Platform/NullGraphics.h"

#include <algorithm>

#include "Platform/Bmp.h"
#include "Platform/Failure.h"

namespace plat {

namespace {

// Each vertex must begin with its position as floats, since the first two or three floats at every
// stride are read as such. Without vertices or a position format the box comes back with any false
// and zero edges.
NullDrawBounds BoundsOf(const uint8_t* vertices, uint32_t u32Count, uint32_t u32Stride, VertexFormat format,
                        const Matrix& toClip) {
    NullDrawBounds bounds;
    bounds.screenPixels = (format & FVF_POSITION_RHW) != 0;
    if (!vertices || !(format & (FVF_POSITION | FVF_POSITION_RHW))) return bounds;
    for (uint32_t i = 0; i < u32Count; ++i) {
        const auto* p = reinterpret_cast<const float*>(vertices + size_t(i) * u32Stride);
        // Pixel centres lie on whole coordinates here, so half a pixel is added to count from
        // pixel edges: a corner given at -0.5 comes out as 0, one at 99.5 as 100.
        float x = p[0] + 0.5f, y = p[1] + 0.5f;
        if (!bounds.screenPixels) {
            const Vec4 clip = Vec3Transform({p[0], p[1], p[2]}, toClip);
            // A point level with or behind the eye has no usable projection: dividing by w would
            // mirror it or divide by zero. It is left out rather than clipped, so a triangle
            // crossing the eye plane is bounded by its front vertices alone.
            if (clip.w <= 0.0f) continue;
            x = clip.x / clip.w;
            y = clip.y / clip.w;
        }
        // The first vertex kept sets all four edges. Starting from the zero defaults would stretch
        // the box to the origin: a lone point at (100, 50) would get left 0 instead of 100.
        if (!bounds.any) bounds = {bounds.screenPixels, true, x, y, x, y};
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x);
        // In clip space up is up: the top is the larger y.
        if (bounds.screenPixels) {
            bounds.top = std::min(bounds.top, y);
            bounds.bottom = std::max(bounds.bottom, y);
        } else {
            bounds.top = std::max(bounds.top, y);
            bounds.bottom = std::min(bounds.bottom, y);
        }
    }
    return bounds;
}

}  // namespace

NullGraphicsSettings NullGraphicsSettings::Defaults() {
    NullGraphicsSettings s;
    s.desktop = {1024, 768, 60, PixelFormat::X8R8G8B8};
    // The mode list is derived from the desktop, so the desktop has to be filled in first.
    s.modes = StandardDisplayModes(s.desktop);
    s.caps.maxTextureWidth = 2048;
    s.caps.maxTextureHeight = 2048;
    s.caps.maxPointSize = 64.0f;
    return s;
}

// Built on the first call and handed out by reference, so changes last for the whole process. A
// system copies these values when constructed and doesn't see later edits.
NullGraphicsSettings& NullGraphicsDefaults() {
    static NullGraphicsSettings settings = NullGraphicsSettings::Defaults();
    return settings;
}

namespace {

class NullVertexBuffer : public VertexBuffer {
public:
    NullVertexBuffer(GraphicsDevice& d, uint32_t size, uint32_t usage, VertexFormat format, Pool pool,
                     const NullGraphicsSettings& s)
        : VertexBuffer(d, size, usage, format, pool), m_settings(s) {}

protected:
    // Fail is reached only while failLocks is set. The flag is read at every lock, so it also
    // affects buffers created before it was changed.
    bool OnLock() override { return !m_settings.failLocks || Fail(Failure::Injected); }
    void OnUnlock(uint32_t, uint32_t, bool) override {}

private:
    const NullGraphicsSettings& m_settings;
};

class NullIndexBuffer : public IndexBuffer {
public:
    NullIndexBuffer(GraphicsDevice& d, uint32_t count, Pool pool, const NullGraphicsSettings& s)
        : IndexBuffer(d, count, pool), m_settings(s) {}

protected:
    bool OnLock() override { return !m_settings.failLocks || Fail(Failure::Injected); }
    void OnUnlock() override {}

private:
    const NullGraphicsSettings& m_settings;
};

class NullTexture : public Texture {
public:
    NullTexture(GraphicsDevice& d, uint32_t w, uint32_t h, PixelFormat f, Pool pool, const NullGraphicsSettings& s)
        : Texture(d, w, h, f, pool), m_settings(s) {}

protected:
    bool OnLock() override { return !m_settings.failLocks || Fail(Failure::Injected); }
    void OnUnlock() override {}

private:
    const NullGraphicsSettings& m_settings;
};

}  // namespace

// The record setting is read once, here. Changing it afterwards has no effect on this device,
// whereas the failure settings are looked up on each call.
NullGraphicsDevice::NullGraphicsDevice(const PresentParams& params, NullGraphicsSettings& settings)
    : m_settings(settings), m_recording(settings.record) {
    SetParams(params);
}

void NullGraphicsDevice::Record(const NullCall& call) {
    if (m_recording) m_calls.push_back(call);
}

std::vector<NullCall> NullGraphicsDevice::CallsOf(NullCallKind kind) const {
    std::vector<NullCall> out;
    for (const auto& c : m_calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

bool NullGraphicsDevice::Clear(uint32_t flags, uint32_t color, float, uint32_t) {
    // Alpha is forced to opaque, so 0x00102030 is kept as 0xFF102030, while the recorded call
    // holds the colour as passed. Clearing without the target flag leaves the back colour alone.
    if (flags & CLEAR_TARGET) m_backColour = color | 0xFF000000u;
    if (!m_recording) return true;
    NullCall c{NullCallKind::Clear};
    c.a = flags;
    c.b = color;
    Record(c);
    return true;
}

bool NullGraphicsDevice::BeginScene() {
    // An injected failure returns before the base class is called, so no scene is opened and
    // nothing is recorded.
    if (m_settings.failBeginScene) return Fail(Failure::Injected);
    if (!GraphicsDevice::BeginScene()) return false;
    Record({NullCallKind::BeginScene});
    return true;
}

bool NullGraphicsDevice::EndScene() {
    if (!GraphicsDevice::EndScene()) return false;
    Record({NullCallKind::EndScene});
    return true;
}

bool NullGraphicsDevice::Present() {
    if (m_settings.failPresent) return Fail(Failure::Injected);
    // Presenting inside an open scene is refused, and a refused call changes neither the front
    // image nor the count.
    if (InScene()) return Fail(Failure::InvalidCall);
    m_frontColour = m_backColour;
    // The size is copied along with the colour, so a later reset to another size doesn't alter
    // what the front buffer reports.
    m_frontWidth = Params().backBufferWidth;
    m_frontHeight = Params().backBufferHeight;
    ++m_presents;
    Record({NullCallKind::Present});
    return true;
}

bool NullGraphicsDevice::ReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    if (m_presents == 0) return Fail(Failure::InvalidCall);
    // One factor is widened first so that the product is not computed in 32 bits.
    pixels.assign(size_t(m_frontWidth) * m_frontHeight, m_frontColour);
    width = m_frontWidth;
    height = m_frontHeight;
    return true;
}

bool NullGraphicsDevice::SaveFrontBuffer(const std::string& path) {
    if (m_settings.failScreenshot) return Fail(Failure::Injected);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    if (!ReadFrontBuffer(pixels, width, height)) return false;
    // The last argument is the row length in bytes at four bytes a pixel: 1024 pixels give 4096.
    return WriteBmp(path, width, height, pixels.data(), width * 4);
}

bool NullGraphicsDevice::OnReset(const PresentParams& params) {
    NullCall c{NullCallKind::Reset};
    c.a = params.backBufferWidth;
    c.b = params.backBufferHeight;
    // Recorded ahead of the failure check, so resets that fail show up among the calls too.
    Record(c);
    if (m_settings.failResets > 0) {
        // Counts down to recovery: with failResets at 2, two resets fail and the third succeeds.
        --m_settings.failResets;
        return Fail(Failure::Injected);
    }
    m_backColour = 0xFF000000u;
    return true;
}

bool NullGraphicsDevice::OnDraw(const DrawCall& call) {
    if (!m_recording) return true;
    NullCall c{NullCallKind::Draw};
    c.primitive = call.type;
    c.primitiveCount = call.primitiveCount;
    // For an indexed draw this is the number of indices, not of vertices: a quad of 4 vertices and
    // 6 indices is recorded as 6.
    c.vertexCount = call.indices ? call.indexCount : call.vertexCount;
    c.indexed = call.indices != nullptr;
    c.fromBuffer = call.buffer != nullptr;
    c.texture = GetTexture(0);
    c.stateBlock = LastAppliedBlock();
    c.states = States();
    c.world = Transform(TransformType::World);
    // The world matrix comes first in the product and so applies to the vertices first. The
    // indices are not consulted, so a vertex that none of them uses still widens the box.
    c.bounds = BoundsOf(call.vertices, call.vertexCount, call.stride, GetVertexFormat(),
                        c.world * Transform(TransformType::View) * Transform(TransformType::Projection));
    Record(c);
    return true;
}

std::unique_ptr<VertexBuffer> NullGraphicsDevice::NewVertexBuffer(uint32_t size, uint32_t usage,
                                                                  VertexFormat format, Pool pool) {
    return std::make_unique<NullVertexBuffer>(*this, size, usage, format, pool, m_settings);
}

std::unique_ptr<IndexBuffer> NullGraphicsDevice::NewIndexBuffer(uint32_t count, Pool pool) {
    return std::make_unique<NullIndexBuffer>(*this, count, pool, m_settings);
}

std::unique_ptr<Texture> NullGraphicsDevice::NewTexture(uint32_t width, uint32_t height, PixelFormat format,
                                                        Pool pool) {
    return std::make_unique<NullTexture>(*this, width, height, format, pool, m_settings);
}

void NullGraphicsDevice::OnRenderState(RenderState state, uint32_t value) {
    if (!m_recording) return;
    NullCall c{NullCallKind::RenderState};
    c.a = uint32_t(state);
    c.b = value;
    Record(c);
}

void NullGraphicsDevice::OnStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (!m_recording) return;
    NullCall c{NullCallKind::StageState};
    c.a = uint32_t(state);
    // The stage takes the second slot and the value moves to the third, unlike a render state,
    // whose value is in the second.
    c.b = stage;
    c.c = value;
    Record(c);
}

void NullGraphicsDevice::OnTransform(TransformType type) {
    if (!m_recording) return;
    NullCall c{NullCallKind::Transform};
    // Only the kind of transform is noted, not its matrix; a later draw record carries the world
    // matrix then in force.
    c.a = uint32_t(type);
    Record(c);
}

void NullGraphicsDevice::OnStateBlockApplied(StateBlockHandle handle) {
    if (!m_recording) return;
    NullCall c{NullCallKind::ApplyStateBlock};
    c.a = handle;
    Record(c);
}

// ---------------------------------------------------------------------------

NullGraphicsSystem::NullGraphicsSystem() : m_settings(NullGraphicsDefaults()) {}
NullGraphicsSystem::NullGraphicsSystem(const NullGraphicsSettings& settings) : m_settings(settings) {}

bool NullGraphicsSystem::GetAdapterModes(std::vector<DisplayMode>& modes) {
    if (m_settings.failModeList) return Fail(Failure::Injected);
    modes = m_settings.modes;
    return true;
}

bool NullGraphicsSystem::GetAdapterDisplayMode(DisplayMode& mode) {
    if (m_settings.failDesktopMode) return Fail(Failure::Injected);
    mode = m_settings.desktop;
    return true;
}

std::unique_ptr<GraphicsDevice> NullGraphicsSystem::CreateDevice(DeviceType type, Window&,
                                                                 const PresentParams& params) {
    // The attempt and its parameters are noted before any check, so refused creations count as
    // well.
    ++m_createAttempts;
    m_lastCreateParams = params;
    // Any type other than Hardware is governed by failCreateReference.
    if (type == DeviceType::Hardware ? m_settings.failCreateHardware : m_settings.failCreateReference) {
        Fail(Failure::Injected);
        return nullptr;
    }
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 ||
        params.backBufferFormat == PixelFormat::Unknown) {
        Fail(Failure::InvalidCall);
        return nullptr;
    }
    return std::make_unique<NullGraphicsDevice>(params, m_settings);
}

}  // namespace plat
