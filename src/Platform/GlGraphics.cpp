// Implements a graphics device with fixed-function states on top of OpenGL, with SDL providing the
// window and context. A draw picks a shader program for the current states and then sends only the
// states, textures, uniforms and vertex set-up that differ from what GL was last given, so code
// that changes GL outside the draw path must invalidate the matching record. Drawing goes to an
// off-screen back buffer; Present copies that to a front buffer and from there to the window. Both
// buffers hold the picture top row first, and the copy to the window turns it upright.
#define GL_GLEXT_PROTOTYPES 1
#include "Platform/GlGraphics.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "Platform/Bmp.h"
#include "Platform/DisplayLoss.h"
#include "Platform/Failure.h"
#include "Platform/GlProgram.h"
#include "Platform/PlatformLog.h"
#include "Platform/SdlVideo.h"
#include "Platform/Window.h"

namespace plat {

// SDL's RGB888 takes 32 bits with the top byte unused, hence X8R8G8B8, while RGB24 is the one with
// three bytes to a pixel. A format not listed gives Unknown.
PixelFormat PixelFormatFromSdl(uint32_t sdlFormat) {
    switch (sdlFormat) {
        case SDL_PIXELFORMAT_RGB888: return PixelFormat::X8R8G8B8;
        case SDL_PIXELFORMAT_ARGB8888: return PixelFormat::A8R8G8B8;
        case SDL_PIXELFORMAT_RGB24: return PixelFormat::R8G8B8;
        case SDL_PIXELFORMAT_RGB565: return PixelFormat::R5G6B5;
        case SDL_PIXELFORMAT_RGB555: return PixelFormat::X1R5G5B5;
        case SDL_PIXELFORMAT_ARGB1555: return PixelFormat::A1R5G5B5;
        case SDL_PIXELFORMAT_ARGB2101010: return PixelFormat::A2B10G10R10;
        case SDL_PIXELFORMAT_RGB332: return PixelFormat::R3G3B2;
        default: return PixelFormat::Unknown;
    }
}

namespace {

// A value last sent to GL, so a draw sends it again only when it changed.
template <class T>
struct Sent {
    // Holds nothing meaningful until valid is set. Setting valid to false from outside makes the
    // next Update report a change.
    T value;
    bool valid = false;
    // True (and remembers now) when now differs from what GL has.
    bool Update(const T& now) {
        // The comparison is by bytes, so T must be plain data. Floats compare by their bits: 0.0
        // and -0.0 count as different, which costs one extra send, and an unchanged NaN counts as
        // equal.
        if (valid && std::memcmp(&value, &now, sizeof(T)) == 0) return false;
        value = now;
        valid = true;
        return true;
    }
};

// The texture and buffer bindings GL holds, as far as the device knows.
// Resources report what they bind or delete behind the draw's back.
struct GlBindings {
    // One texture name per unit, with 0 for none.
    GLuint texture[TEXTURE_STAGE_COUNT] = {};
    // The unit's index from 0, not the GL_TEXTURE0 constant.
    uint32_t activeUnit = 0;
    // False makes the next draw set up its vertex attributes again, even if they look the same as
    // before.
    bool attributesValid = false;

    // glBindTexture acts on the active unit, so the other units' records stay as they are.
    void Bound(GLuint name) { texture[activeUnit] = name; }
    // GL unbinds a deleted texture from every unit.
    void Deleted(GLuint name) {
        // GL may give a deleted name to a new texture, and a leftover record would then make
        // ApplyTextures skip a bind it needs.
        for (GLuint& t : texture)
            if (t == name) t = 0;
    }
};

class GlVertexBuffer : public VertexBuffer {
public:
    GlVertexBuffer(GraphicsDevice& d, GlBindings& bindings, uint32_t size, uint32_t usage, VertexFormat format,
                   Pool pool)
        : VertexBuffer(d, size, usage, format, pool), m_bindings(bindings) {
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        // Reserves the storage without contents; these arrive from Data() when the buffer is
        // unlocked.
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, Hint());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~GlVertexBuffer() override {
        // With no device there is no context to delete from, and m_bindings, which is part of the
        // device, must not be touched either.
        if (!Device()) return;
        glDeleteBuffers(1, &m_vbo);
        // Attributes that pointed into it must be set up again.
        m_bindings.attributesValid = false;
    }
    GLuint Vbo() const { return m_vbo; }

protected:
    // A discard sends the whole buffer and ignores offset and size; otherwise just the given range
    // is sent, into the existing storage, and the attributes stay valid.
    void OnUnlock(uint32_t offset, uint32_t size, bool discarded) override {
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        if (discarded) {
            // New storage: attributes set up on the old one are stale.
            glBufferData(GL_ARRAY_BUFFER, Size(), Data(), Hint());
            m_bindings.attributesValid = false;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, offset, size, Data() + offset);
        }
        // An attribute keeps the buffer that was bound when it was set up, so unbinding here does
        // not disturb it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    GLenum Hint() const { return (Usage() & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }
    GlBindings& m_bindings;
    GLuint m_vbo = 0;
};

// Indices stay on the CPU: the draw hands them to GL from memory.
class GlIndexBuffer : public IndexBuffer {
public:
    GlIndexBuffer(GraphicsDevice& d, uint32_t count, Pool pool) : IndexBuffer(d, count, pool) {}

protected:
    void OnUnlock() override {}
};

class GlTexture : public Texture {
public:
    GlTexture(GraphicsDevice& d, GlBindings& bindings, uint32_t w, uint32_t h, PixelFormat f, Pool pool)
        : Texture(d, w, h, f, pool), m_bindings(bindings) {
        glGenTextures(1, &m_name);
        Bind();
        // Only level 0 is ever uploaded. Limiting GL to it keeps the texture complete even under a
        // filter that wants mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        Upload();
    }
    ~GlTexture() override {
        // As with vertex buffers, both the context and m_bindings are out of reach once the device
        // is gone.
        if (!Device()) return;
        glDeleteTextures(1, &m_name);
        m_bindings.Deleted(m_name);
    }
    GLuint Name() const { return m_name; }

    // Filters and wrapping live in the texture object; set only on change.
    void SetSampling(GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT) {
        // The parameters go to the texture bound on the active unit, so this texture must be bound
        // there first, as ApplyTextures sees to. The record sits in the texture because GL keeps
        // the values there too.
        if (!m_sampling.Update(Sampling{{minFilter, magFilter, wrapS, wrapT}})) return;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    }

protected:
    void OnUnlock() override {
        Bind();
        Upload();
    }

private:
    void Upload() {
        // Rows are packed without gaps. A 16-bit texture 3 pixels wide has rows of 6 bytes, and
        // GL's default alignment of 4 would step 8 and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool small = Format() == PixelFormat::A4R4G4B4;
        // GL_BGRA with bytes reads blue, green, red, alpha, which is how a 0xAARRGGBB word lies in
        // little-endian memory; the REV type likewise takes blue from the lowest four bits. Every
        // format except A4R4G4B4 is read as 32 bits a pixel. Each call replaces the whole image.
        glTexImage2D(GL_TEXTURE_2D, 0, small ? GL_RGBA4 : GL_RGBA8, GLsizei(Width()), GLsizei(Height()), 0, GL_BGRA,
                     small ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_BYTE, Data());
    }
    // Binds on whichever unit is active and may push out a texture that a stage was using.
    // Recording it lets ApplyTextures notice and bind the other one again.
    void Bind() {
        glBindTexture(GL_TEXTURE_2D, m_name);
        m_bindings.Bound(m_name);
    }
    struct Sampling {
        GLint values[4];
    };
    GlBindings& m_bindings;
    Sent<Sampling> m_sampling;
    GLuint m_name = 0;
};

GLenum GlBlend(uint32_t b) {
    switch (Blend(b)) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcColor: return GL_SRC_COLOR;
        case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha: return GL_DST_ALPHA;
        case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor: return GL_DST_COLOR;
        case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    }
    // Render states are plain integers, so a number matching no case can arrive here; it blends as
    // One.
    return GL_ONE;
}

GLenum GlCompare(uint32_t f) {
    switch (CompareFunc(f)) {
        case CompareFunc::Never: return GL_NEVER;
        case CompareFunc::Less: return GL_LESS;
        case CompareFunc::Equal: return GL_EQUAL;
        case CompareFunc::LessEqual: return GL_LEQUAL;
        case CompareFunc::Greater: return GL_GREATER;
        case CompareFunc::NotEqual: return GL_NOTEQUAL;
        case CompareFunc::GreaterEqual: return GL_GEQUAL;
        case CompareFunc::Always: return GL_ALWAYS;
    }
    // A number matching no case compares as less or equal.
    return GL_LEQUAL;
}

GLenum GlPrimitive(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::PointList: return GL_POINTS;
        case PrimitiveType::LineList: return GL_LINES;
        case PrimitiveType::LineStrip: return GL_LINE_STRIP;
        case PrimitiveType::TriangleList: return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

// Splits 0xAARRGGBB into red, green, blue, alpha from 0 to 1: 0x80FF0000 becomes 1, 0, 0 and about
// 0.5.
void ArgbToVec4(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

// The uniform groups a draw may change, each sent as a whole when any of it
// differs from what the program holds.
struct TransformUniforms {
    float screen[2];
    Matrix worldView;
    Matrix proj;
};
struct LightUniforms {
    float ambient[4];
    Vec3 toLight;
    ColorValue diffuse, specular, lightAmbient;
};
// The upper limit in minMax is already capped to what the driver can draw, see ApplyUniforms.
struct PointUniforms {
    float size;
    float abc[3];
    float minMax[2];
};
struct PixelUniforms {
    float tfactor[4];
    // Stays on the 0 to 255 scale, unlike the colours.
    float alphaRef;
};

// One compiled program and the uniform values it holds.
struct Variant {
    // GL stores uniform values per program, so the records live here and stay true while another
    // program is in use. A program of 0 marks a key that failed to build.
    GlProgramKey key{};
    GLuint program = 0;
    GlUniforms u{};
    Sent<TransformUniforms> transforms;
    Sent<Material> material;
    Sent<LightUniforms> light;
    Sent<PointUniforms> points;
    Sent<PixelUniforms> pixel;
};

// Name 0 means not made, and DestroyTargets skips it. The front buffer has no depth buffer, so its
// depth stays 0.
struct Framebuffer {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
};

// Between calls m_back stays bound for reading and drawing, which Clear and the draws rely on; a
// method that binds another framebuffer has to bind it back. Init must succeed before the device
// is used.
class GlDevice : public GraphicsDevice {
public:
    ~GlDevice() override {
        // Without a context no GL object was made. With one, the objects go first, since deleting
        // them needs the context.
        if (!m_context) return;
        DestroyTargets();
        for (auto& [key, variant] : m_variants)
            if (variant.program) glDeleteProgram(variant.program);
        SDL_GL_DeleteContext(m_context);
    }

    bool Init(Window& window, const PresentParams& params) {
        m_window = window.SdlHandle();
        if (!m_window) {
            LogLine("GL device: the window has no SDL window behind it");
            return Fail(Failure::NoDisplay);
        }
        HoldUntilDisplayLostAt("context");
        {
            const DisplayCrashGuard guard;
            m_context = SDL_GL_CreateContext(m_window);
            if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
        }
        if (!m_context) {
            LogLine(std::string("SDL_GL_CreateContext failed: ") + SDL_GetError());
            return Fail(Failure::OutOfResources);
        }
        int major = 0, minor = 0;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // The version is compared as major * 10 + minor, so 3.0 is 30 and 2.1 is 21. A string that
        // does not begin with a number leaves both at 0 and fails the test for 21 below, even if
        // the extension is listed.
        if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 30) {
            // Framebuffer objects and blits are core from 3.0; older contexts
            // need the extension, which GL 2.1 drivers of today all carry.
            const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
            if (!ext || !std::strstr(ext, "GL_ARB_framebuffer_object") || major * 10 + minor < 21) {
                LogLine(std::string("GL device: OpenGL 2.1 with framebuffer objects needed, got ") +
                        (version ? version : "nothing"));
                return Fail(Failure::NotSupported);
            }
        }
        GLint maxTex = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
        // The range keeps 1 and 1 if the query sets nothing.
        GLfloat pointRange[2] = {1, 1};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
        // MakeTargets checks the requested size against these limits, so they must be filled in
        // before it runs.
        m_caps.maxTextureWidth = m_caps.maxTextureHeight = uint32_t(maxTex);
        m_caps.maxPointSize = pointRange[1];
        // Lets the vertex shader choose the point size; without it GL uses one fixed size for all
        // points.
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        glEnable(GL_POINT_SPRITE);
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);  // the screen's top, stored first
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (!MakeTargets(params)) return false;
        // Present and the screen uniform take the buffer size from Params(), so it has to be set
        // before either runs.
        SetParams(params);
        ApplySwapInterval(params);
        // The default states' program now, so a shader that does not build
        // here fails the device rather than its first draw.
        return SelectVariant() != nullptr;
    }

    DeviceCaps GetCaps() const override { return m_caps; }

    bool Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
        GLbitfield mask = 0;
        if (flags & CLEAR_TARGET) {
            float c[4];
            ArgbToVec4(color, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & CLEAR_ZBUFFER) {
            glClearDepth(z);
            // glClear obeys the write masks. If the last draw had depth writes off, the depth
            // buffer would keep its old contents without this.
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & CLEAR_STENCIL) {
            glClearStencil(GLint(stencil));
            // Opens all eight stencil bits to the clear, for the same reason.
            glStencilMask(0xFF);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        // No flag, or none that is known, is an error and clears nothing.
        if (!mask) return Fail(Failure::InvalidCall);
        glClear(mask);
        m_depth.valid = false;  // the depth mask was forced on
        return true;
    }

    bool Present() override {
        // A frame may not be shown while its scene is still open.
        if (InScene()) return Fail(Failure::InvalidCall);
        const GLint w = GLint(Params().backBufferWidth), h = GLint(Params().backBufferHeight);
        // The copy in m_front lets ReadFrontBuffer return what was last presented, even after
        // later draws have changed the back buffer. The back buffer keeps its picture as well.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_back.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_front.fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        int dw = 0, dh = 0;
        // This is the size in pixels, which on high-density screens can differ from the window's
        // nominal size.
        SDL_GL_GetDrawableSize(m_window, &dw, &dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_front.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Software GL takes up a new window size only at a swap, so the
        // first frame after a change is shown twice.
        const bool resized = dw != m_shownWidth || dh != m_shownHeight;
        // Both remembered sizes start at 0, so the first present counts as a change of size.
        m_shownWidth = dw;
        m_shownHeight = dh;
        // The window's contents are undefined after a swap, so the second pass has to draw them
        // again and cannot just swap twice.
        for (int pass = resized ? 2 : 1; pass > 0; --pass) {
            ShowOnWindow(uint32_t(dw), uint32_t(dh));
            SDL_GL_SwapWindow(m_window);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_back.fbo);
        m_presented = true;
        // GL keeps errors until they are asked for, so a failure in an earlier draw can surface
        // here; OnDraw itself does not check.
        const GLenum error = glGetError();
        return error == GL_NO_ERROR || FailGl(error);
    }

    // Copies the front buffer to the window, scaled to fit with black bars
    // where the window is larger (full screen).
    void ShowOnWindow(uint32_t windowWidth, uint32_t windowHeight) {
        const uint32_t w = Params().backBufferWidth, h = Params().backBufferHeight;
        const ScreenRect r = FitOnScreen(w, h, windowWidth, windowHeight);
        if (r.width != windowWidth || r.height != windowHeight) {
            // Bars must be painted for every frame, since a swap may bring back any old contents.
            // The clear colour need not be restored, because Clear sets its own.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Top row first, so the window copy turns it upright.
        const GLint top = GLint(windowHeight) - r.y;
        const bool exact = r.width == w && r.height == h;
        // The destination's y range runs backwards, which makes the blit flip the picture. With r
        // at (240, 0) sized 1440x1080 in a 1920x1080 window, top is 1080: stored row 0 lands at
        // the window's upper edge and the last row at 0. An unscaled copy uses nearest filtering
        // to keep pixels exact.
        glBlitFramebuffer(0, 0, GLint(w), GLint(h), r.x, top, r.x + GLint(r.width), top - GLint(r.height),
                          GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
    }

    bool ReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override {
        // Fails before the first present, and again after a reset to a new size, since the new
        // front buffer has shown nothing yet.
        if (!m_presented) return Fail(Failure::InvalidCall);
        width = Params().backBufferWidth;
        height = Params().backBufferHeight;
        // Reads into a local buffer, so pixels is left alone on failure, though width and height
        // are already set by then.
        std::vector<uint32_t> raw(size_t(width) * height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_front.fbo);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
        glBindFramebuffer(GL_FRAMEBUFFER, m_back.fbo);
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) return FailGl(error);
        pixels = std::move(raw);  // stored top row first already
        // Forces the alpha byte to opaque: 0x00123456 becomes 0xFF123456.
        for (auto& p : pixels) p |= 0xFF000000u;
        return true;
    }

    bool SaveFrontBuffer(const std::string& path) override {
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        // The last argument is the row length in bytes: 640 pixels make 2560.
        return ReadFrontBuffer(pixels, w, h) && WriteBmp(path, w, h, pixels.data(), w * 4);
    }

protected:
    bool OnReset(const PresentParams& params) override {
        // Full screen is only a larger window, so a reset at the same size
        // (focus back in full screen, say) keeps the buffers and what they
        // show.
        if (params.backBufferWidth != Params().backBufferWidth ||
            params.backBufferHeight != Params().backBufferHeight) {
            // The old buffers go before the new ones are made, so the two sets never take up
            // memory together.
            DestroyTargets();
            if (!MakeTargets(params)) {
                // Params() still holds the old settings at this point.
                MakeTargets(Params());  // keep a usable device at the old size
                return false;
            }
            // The new front buffer is blank, so reading it is refused until the next present.
            m_presented = false;
        }
        ApplySwapInterval(params);
        // Making targets forces the depth mask on, so the recorded depth state may no longer match
        // GL.
        ForgetSentStates();
        return true;
    }

    std::unique_ptr<VertexBuffer> NewVertexBuffer(uint32_t size, uint32_t usage, VertexFormat format,
                                                  Pool pool) override {
        // The buffer keeps a reference to m_bindings and reports there when it replaces or deletes
        // its storage.
        return std::make_unique<GlVertexBuffer>(*this, m_bindings, size, usage, format, pool);
    }
    std::unique_ptr<IndexBuffer> NewIndexBuffer(uint32_t count, Pool pool) override {
        return std::make_unique<GlIndexBuffer>(*this, count, pool);
    }
    std::unique_ptr<Texture> NewTexture(uint32_t width, uint32_t height, PixelFormat format, Pool pool) override {
        return std::make_unique<GlTexture>(*this, m_bindings, width, height, format, pool);
    }

    bool OnDraw(const DrawCall& call) override {
        // Comes first because it puts the program in use, and the glUniform calls in ApplyUniforms
        // act on the program in use.
        Variant* variant = SelectVariant();
        if (!variant) return false;
        ApplyFixedStates();
        ApplyTextures(variant->key);
        ApplyUniforms(*variant);
        GLint first = 0;
        BindVertices(call, first);
        const GLenum mode = GlPrimitive(call.type);
        // This code binds no element array buffer, so GL takes call.indices as a memory address
        // and not as an offset. Indices are 16 bits wide. first matters only to the draw without
        // indices.
        if (call.indices)
            glDrawElements(mode, GLsizei(call.indexCount), GL_UNSIGNED_SHORT, call.indices);
        else
            glDrawArrays(mode, first, GLsizei(call.vertexCount));
        return true;
    }

private:
    // On failure the names made so far stay in fb, and MakeTargets releases them through
    // DestroyTargets.
    bool MakeTarget(Framebuffer& fb, GLsizei w, GLsizei h, bool depth) {
        glGenFramebuffers(1, &fb.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
        glGenRenderbuffers(1, &fb.color);
        glBindRenderbuffer(GL_RENDERBUFFER, fb.color);
        // The buffer stores no alpha, and GL then reads destination alpha as 1, so
        // Blend::DestAlpha works out the same as Blend::One.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb.color);
        if (depth) {
            glGenRenderbuffers(1, &fb.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, fb.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            // Depth and stencil share one renderbuffer, attached to both points at once.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb.depth);
        }
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            glViewport(0, 0, w, h);
            // New storage has undefined contents, so it starts out black with depth at the far
            // end. The depth mask must be on before the clear, which would otherwise skip the
            // depth.
            glClearColor(0, 0, 0, 1);
            glClearDepth(1.0);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
        }
        return ok;
    }

    bool MakeTargets(const PresentParams& params) {
        const GLsizei w = GLsizei(params.backBufferWidth), h = GLsizei(params.backBufferHeight);
        // The checks stop at the first failure, so a size over the limits creates nothing. A width
        // too big for GLsizei turns negative and is refused as well. The back buffer is made last
        // so that it is the one left bound.
        if (w <= 0 || h <= 0 || uint32_t(w) > m_caps.maxTextureWidth || uint32_t(h) > m_caps.maxTextureHeight ||
            !MakeTarget(m_front, w, h, false) || !MakeTarget(m_back, w, h, true)) {
            LogLine("GL device: could not make a " + std::to_string(w) + "x" + std::to_string(h) + " back buffer");
            DestroyTargets();
            return Fail(Failure::OutOfResources);
        }
        glViewport(0, 0, w, h);
        return true;
    }

    void DestroyTargets() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (Framebuffer* fb : {&m_back, &m_front}) {
            // Copes with targets that are missing or half made. Names are reset to 0 afterwards,
            // so a second call, such as the destructor's after a failed MakeTargets, finds nothing
            // to delete.
            if (fb->fbo) glDeleteFramebuffers(1, &fb->fbo);
            if (fb->color) glDeleteRenderbuffers(1, &fb->color);
            if (fb->depth) glDeleteRenderbuffers(1, &fb->depth);
            *fb = Framebuffer{};
        }
    }

    // In a window the swap effect decides whether to wait for the screen; in full screen the
    // present interval does. SDL applies the setting to the current context, so one must be
    // current.
    void ApplySwapInterval(const PresentParams& p) {
        const bool vsync = p.windowed ? p.swapEffect == SwapEffect::CopyVSync
                                      : p.presentInterval == PresentInterval::Default;
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    }

    uint32_t R(RenderState s) const { return GetRenderState(s); }
    // Such states keep the bits of a float in the same 32-bit slot: 0x3F800000 reads as 1.0.
    float RF(RenderState s) const { return BitsFloat(GetRenderState(s)); }

    // Forgets what GL was sent, after something outside the draw path
    // changed GL's state.
    void ForgetSentStates() {
        // Texture and uniform records are left alone: textures report their own binds, and
        // programs keep their uniform values.
        m_depth.valid = m_blend.valid = m_cull.valid = m_fill.valid = false;
        m_bindings.attributesValid = false;
    }

    // The program variant for the current states, built on first use.
    Variant* SelectVariant() {
        bool hasTexture[TEXTURE_STAGE_COUNT];
        for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i) hasTexture[i] = GetTexture(i) != nullptr;
        const GlProgramKey key = MakeGlProgramKey(States(), hasTexture);
        // The usual path makes no GL call. It depends on nothing else changing the program in use
        // behind m_variant's back.
        if (m_variant && key == m_variantKey) return m_variant;
        auto it = m_variants.find(key);
        if (it == m_variants.end()) {
            // A variant that does not build is kept as such, so it is
            // neither compiled nor logged again on every draw.
            Variant v;
            std::string error;
            v.key = key;
            v.program = BuildGlProgram(key, v.u, error);
            if (!v.program) LogLine("GL device: shader program failed: " + error);
            // v is copied into the map after the build, so the stored variant has the program and
            // its uniform locations, while its value records start out invalid and send everything
            // on first use.
            it = m_variants.emplace(key, v).first;
        } else if (it->second.program) {
            // Puts a program built earlier back in use. The branch for a new key makes no such
            // call and relies on BuildGlProgram to leave its program in use.
            glUseProgram(it->second.program);
        }
        if (!it->second.program) {
            Fail(Failure::ShaderFailed);
            return nullptr;
        }
        // Map entries do not move when others are added, so this pointer stays good as the map
        // grows.
        m_variant = &it->second;
        m_variantKey = key;
        return m_variant;
    }

    // Sends GL the fixed-function states that changed since the last draw.
    void ApplyFixedStates() {
        if (m_depth.Update({R(RenderState::ZEnable), R(RenderState::ZFunc), R(RenderState::ZWriteEnable)})) {
            if (R(RenderState::ZEnable)) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GlCompare(R(RenderState::ZFunc)));
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            // GL writes no depth while the depth test is disabled, so the mask has an effect only
            // when ZEnable is set.
            glDepthMask(R(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        }
        if (m_blend.Update({R(RenderState::AlphaBlendEnable), R(RenderState::SrcBlend), R(RenderState::DestBlend)})) {
            if (R(RenderState::AlphaBlendEnable)) {
                glEnable(GL_BLEND);
                glBlendFunc(GlBlend(R(RenderState::SrcBlend)), GlBlend(R(RenderState::DestBlend)));
            } else {
                glDisable(GL_BLEND);
            }
        }
        // The old device's front faces are clockwise on screen; the picture
        // is stored upside down, where they turn counter-clockwise.
        if (m_cull.Update(R(RenderState::CullMode))) {
            switch (CullMode(R(RenderState::CullMode))) {
                case CullMode::None: glDisable(GL_CULL_FACE); break;
                case CullMode::Clockwise:
                    glEnable(GL_CULL_FACE);
                    // Triangles clockwise on screen become GL's front faces this way, so culling
                    // clockwise ones means culling the front.
                    glFrontFace(GL_CCW);
                    glCullFace(GL_FRONT);
                    break;
                // Any other value culls the back faces, those that turn counter-clockwise on
                // screen.
                default:
                    glEnable(GL_CULL_FACE);
                    glFrontFace(GL_CCW);
                    glCullFace(GL_BACK);
                    break;
            }
        }
        if (m_fill.Update(R(RenderState::FillMode))) {
            switch (FillMode(R(RenderState::FillMode))) {
                case FillMode::Point: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
                case FillMode::Wireframe: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
                // Any other value fills the polygons.
                default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
            }
        }
    }

    // Binds the textures of the stages the variant samples, with their
    // filters and wrapping.
    void ApplyTextures(const GlProgramKey& key) {
        const DeviceStates& st = States();
        for (uint32_t i = 0; i < key.stages; ++i) {
            auto* tex = static_cast<GlTexture*>(GetTexture(i));
            if (!tex) continue;
            // The unit is switched even when its texture is already bound, because SetSampling
            // below acts on the active unit.
            if (m_bindings.activeUnit != i) {
                glActiveTexture(GL_TEXTURE0 + i);
                m_bindings.activeUnit = i;
            }
            if (m_bindings.texture[i] != tex->Name()) {
                glBindTexture(GL_TEXTURE_2D, tex->Name());
                m_bindings.texture[i] = tex->Name();
            }
            auto s = [&](TextureStageState t) { return st.stage[i][uint32_t(t)]; };
            // Any filter but Linear becomes nearest, and any addressing but Clamp repeats.
            auto filter = [](uint32_t f) { return f == uint32_t(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST; };
            auto wrap = [](uint32_t a) { return a == uint32_t(TextureAddress::Clamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
            tex->SetSampling(filter(s(TextureStageState::MinFilter)), filter(s(TextureStageState::MagFilter)),
                             wrap(s(TextureStageState::AddressU)), wrap(s(TextureStageState::AddressV)));
        }
    }

    // Sends the variant the uniform groups that differ from what it holds.
    void ApplyUniforms(Variant& v) {
        const GlUniforms& u = v.u;
        const DeviceStates& st = States();
        const Matrix& world = Transform(TransformType::World);
        const Matrix& view = Transform(TransformType::View);
        // The product is kept together with the two matrices it came from and is worked out again
        // only when one of them changes. The cache belongs to the device, so all variants share
        // it.
        if (!m_worldView.valid || std::memcmp(&m_worldViewOf[0], &world, sizeof world) != 0 ||
            std::memcmp(&m_worldViewOf[1], &view, sizeof view) != 0) {
            m_worldViewOf[0] = world;
            m_worldViewOf[1] = view;
            m_worldView.value = world * view;
            m_worldView.valid = true;
        }
        TransformUniforms transforms{{float(Params().backBufferWidth), float(Params().backBufferHeight)},
                                     m_worldView.value,
                                     Transform(TransformType::Projection)};
        if (v.transforms.Update(transforms)) {
            glUniform2fv(u.screen, 1, transforms.screen);
            // With GL_FALSE the sixteen floats are taken as columns, so what m stores as its first
            // row becomes the first column of the shader's matrix.
            glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &transforms.worldView.m[0][0]);
            glUniformMatrix4fv(u.proj, 1, GL_FALSE, &transforms.proj.m[0][0]);
        }
        if (v.key.lighting) {
            const Material& m = GetMaterial();
            if (v.material.Update(m)) {
                // Four floats are read from this address on, so a colour must keep r, g, b and a
                // next to each other in that order.
                glUniform4fv(u.matDiffuse, 1, &m.diffuse.r);
                glUniform4fv(u.matAmbient, 1, &m.ambient.r);
                glUniform4fv(u.matSpecular, 1, &m.specular.r);
                glUniform4fv(u.matEmissive, 1, &m.emissive.r);
                glUniform1f(u.matPower, m.power);
            }
            // Built afresh for each lit draw, because toLight depends on the view matrix too:
            // turning the camera sends the group again. With an identity view, a direction of (0,
            // 0, 2) gives a toLight of (0, 0, -1).
            LightUniforms light{};
            ArgbToVec4(R(RenderState::Ambient), light.ambient);
            // The light shines along its direction; lighting wants the way
            // back to it, in view space.
            light.toLight = Vec3Normalize(-Vec3TransformNormal(st.light0.direction, view));
            light.diffuse = st.light0.diffuse;
            light.specular = st.light0.specular;
            light.lightAmbient = st.light0.ambient;
            if (v.light.Update(light)) {
                glUniform4fv(u.ambient, 1, light.ambient);
                glUniform3f(u.lightDir, light.toLight.x, light.toLight.y, light.toLight.z);
                glUniform4fv(u.lightDiffuse, 1, &light.diffuse.r);
                glUniform4fv(u.lightSpecular, 1, &light.specular.r);
                glUniform4fv(u.lightAmbient, 1, &light.lightAmbient.r);
            }
        }
        // The maximum is capped by the driver's limit: a state of 256 on a driver that stops at 64
        // sends 64.
        const PointUniforms points{RF(RenderState::PointSize),
                                   {RF(RenderState::PointScaleA), RF(RenderState::PointScaleB),
                                    RF(RenderState::PointScaleC)},
                                   {RF(RenderState::PointSizeMin),
                                    std::min(RF(RenderState::PointSizeMax), m_caps.maxPointSize)}};
        if (v.points.Update(points)) {
            glUniform1f(u.pointSize, points.size);
            glUniform3fv(u.pointABC, 1, points.abc);
            glUniform2fv(u.pointMinMax, 1, points.minMax);
        }
        PixelUniforms pixel{};
        ArgbToVec4(R(RenderState::TextureFactor), pixel.tfactor);
        // Only the low byte counts, so 0x180 gives 128.
        pixel.alphaRef = float(R(RenderState::AlphaRef) & 0xFF);
        if (v.pixel.Update(pixel)) {
            glUniform4fv(u.tfactor, 1, pixel.tfactor);
            glUniform1f(u.alphaRef, pixel.alphaRef);
        }
    }

    // Points the attributes at the call's vertices, unless they already
    // point there. A buffer's vertices are set up from its start, so draws
    // from one buffer share the set-up and pick their vertices by index.
    void BindVertices(const DrawCall& call, GLint& first) {
        const VertexFormat fvf = States().vertexFormat;
        GLuint vbo = 0;
        const uint8_t* base = call.vertices;
        first = 0;
        if (call.buffer) {
            vbo = static_cast<GlVertexBuffer*>(call.buffer)->Vbo();
            uint32_t offset = call.bufferOffset;
            if (!call.indices) {
                // Whole vertices go into first and the remainder stays in the offset: 100 bytes at
                // a stride of 24 give first 4 and offset 4. Draws whose remainder agrees can then
                // share one set-up. An indexed draw keeps its full offset, as glDrawElements takes
                // no first vertex.
                first = GLint(offset / call.stride);
                offset -= uint32_t(first) * call.stride;
            }
            // While a buffer is bound, GL takes the pointer argument as a byte offset into it,
            // hence the cast from a number.
            base = reinterpret_cast<const uint8_t*>(uintptr_t(offset));
        }
        const AttributeSetUp setUp{fvf, call.stride, vbo, base};
        // For vertices in memory, an equal address is enough even if the contents changed, because
        // GL reads them at the time of the draw.
        if (m_bindings.attributesValid && m_attributes == setUp) return;
        m_attributes = setUp;
        m_bindings.attributesValid = true;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = GLsizei(call.stride);
        uint32_t offset = 0;
        // Adds up offsets as it goes, and an absent field takes no room. The order of the calls
        // below is therefore the vertex layout and must not change: position, normal and one
        // texture set lie at 0, 12 and 24, ending at 32.
        auto attrib = [&](GLuint index, bool present, GLint size, GLenum type, bool normalized, uint32_t bytes) {
            if (present) {
                glEnableVertexAttribArray(index);
                glVertexAttribPointer(index, size, type, normalized, stride, base + offset);
                offset += bytes;
            } else {
                glDisableVertexAttribArray(index);
            }
        };
        const bool rhw = fvf & FVF_POSITION_RHW;
        attrib(ATTR_POSITION, true, rhw ? 4 : 3, GL_FLOAT, false, rhw ? 16 : 12);
        attrib(ATTR_NORMAL, fvf & FVF_NORMAL, 3, GL_FLOAT, false, 12);
        attrib(ATTR_POINT_SIZE, fvf & FVF_POINT_SIZE, 1, GL_FLOAT, false, 4);
        // Bytes are passed on in memory order, so on a little-endian machine a 0xAARRGGBB colour
        // reaches the shader as blue, green, red, alpha, each scaled to 0 to 1.
        attrib(ATTR_DIFFUSE, fvf & FVF_DIFFUSE, 4, GL_UNSIGNED_BYTE, true, 4);
        attrib(ATTR_SPECULAR, fvf & FVF_SPECULAR, 4, GL_UNSIGNED_BYTE, true, 4);
        const uint32_t sets = VertexTexSets(fvf);
        attrib(ATTR_TEX0, sets >= 1, 2, GL_FLOAT, false, 8);
        attrib(ATTR_TEX1, sets >= 2, 2, GL_FLOAT, false, 8);
        // A disabled attribute gives every vertex its constant value, and a draw with the array
        // enabled may have left that undefined, so it is set to 0 again.
        if (sets < 2) glVertexAttrib2f(ATTR_TEX1, 0, 0);
        if (sets < 1) glVertexAttrib2f(ATTR_TEX0, 0, 0);
    }

    struct DepthStates {
        uint32_t enable, func, write;
    };
    struct BlendStates {
        uint32_t enable, source, dest;
    };
    struct AttributeSetUp {
        VertexFormat format;
        uint32_t stride;
        GLuint vbo;
        // A memory address when vbo is 0, otherwise a byte offset into the buffer.
        const uint8_t* base;
        bool operator==(const AttributeSetUp&) const = default;
    };

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    DeviceCaps m_caps;
    Framebuffer m_back;
    Framebuffer m_front;
    bool m_presented = false;
    int m_shownWidth = 0;  // the window's size at the last present
    int m_shownHeight = 0;
    std::map<GlProgramKey, Variant> m_variants;
    // Points into m_variants, to the variant SelectVariant last returned, or is null before the
    // first.
    Variant* m_variant = nullptr;
    GlProgramKey m_variantKey{};
    GlBindings m_bindings;
    Sent<DepthStates> m_depth;
    Sent<BlendStates> m_blend;
    Sent<uint32_t> m_cull;
    Sent<uint32_t> m_fill;
    AttributeSetUp m_attributes{};
    Sent<Matrix> m_worldView;
    Matrix m_worldViewOf[2];
};

}  // namespace

// A constructor cannot return failure, so m_videoInit keeps it, and later mode queries and
// CreateDevice fail with NoDisplay.
GlGraphicsSystem::GlGraphicsSystem() {
    m_videoInit = StartSdlVideo();
    if (!m_videoInit) LogLine(LastFailureDetail());
}

GlGraphicsSystem::~GlGraphicsSystem() {
    // Stops only what the constructor managed to start.
    if (m_videoInit) StopSdlVideo();
}

bool GlGraphicsSystem::GetAdapterModes(std::vector<DisplayMode>& modes) {
    DisplayMode desktop;
    if (!GetAdapterDisplayMode(desktop)) return false;
    // The list is derived from the desktop mode, not read from the display; modes is left
    // untouched when that mode is unknown.
    modes = StandardDisplayModes(desktop);
    return true;
}

bool GlGraphicsSystem::GetAdapterDisplayMode(DisplayMode& mode) {
    SDL_DisplayMode m{};
    // Asks about the first display. mode is written only on success.
    if (!m_videoInit || SDL_GetDesktopDisplayMode(0, &m) != 0) return Fail(Failure::NoDisplay);
    mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), PixelFormatFromSdl(m.format)};
    return true;
}

std::unique_ptr<GraphicsDevice> GlGraphicsSystem::CreateDevice(DeviceType, Window& window,
                                                               const PresentParams& params) {
    if (!m_videoInit || params.backBufferWidth == 0 || params.backBufferHeight == 0) {
        // Missing video is reported ahead of a zero size when both apply.
        Fail(m_videoInit ? Failure::InvalidCall : Failure::NoDisplay);
        return nullptr;
    }
    auto device = std::make_unique<GlDevice>();
    // If Init fails halfway, destroying the device here releases the context and buffers it had
    // made.
    if (!device->Init(window, params)) return nullptr;
    return device;
}

}  // namespace plat
