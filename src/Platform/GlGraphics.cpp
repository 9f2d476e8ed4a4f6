#define GL_GLEXT_PROTOTYPES 1
#include "Platform/GlGraphics.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "Platform/Bmp.h"
#include "Platform/GlProgram.h"
#include "Platform/PlatformLog.h"
#include "Platform/Window.h"

namespace plat {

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

class GlDevice;

class GlVertexBuffer : public VertexBuffer {
public:
    GlVertexBuffer(GraphicsDevice& d, uint32_t size, uint32_t usage, VertexFormat format, Pool pool)
        : VertexBuffer(d, size, usage, format, pool) {
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, Hint());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~GlVertexBuffer() override {
        if (Device()) glDeleteBuffers(1, &m_vbo);
    }
    GLuint Vbo() const { return m_vbo; }

protected:
    void OnUnlock(uint32_t offset, uint32_t size, bool discarded) override {
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        if (discarded)
            glBufferData(GL_ARRAY_BUFFER, Size(), Data(), Hint());
        else
            glBufferSubData(GL_ARRAY_BUFFER, offset, size, Data() + offset);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    GLenum Hint() const { return (Usage() & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }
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
    GlTexture(GraphicsDevice& d, uint32_t w, uint32_t h, PixelFormat f, Pool pool) : Texture(d, w, h, f, pool) {
        glGenTextures(1, &m_name);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        Upload();
    }
    ~GlTexture() override {
        if (Device()) glDeleteTextures(1, &m_name);
    }
    GLuint Name() const { return m_name; }

protected:
    void OnUnlock() override {
        glBindTexture(GL_TEXTURE_2D, m_name);
        Upload();
    }

private:
    void Upload() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool small = Format() == PixelFormat::A4R4G4B4;
        glTexImage2D(GL_TEXTURE_2D, 0, small ? GL_RGBA4 : GL_RGBA8, GLsizei(Width()), GLsizei(Height()), 0, GL_BGRA,
                     small ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_BYTE, Data());
    }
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

void ArgbToVec4(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

struct Framebuffer {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
};

class GlDevice : public GraphicsDevice {
public:
    ~GlDevice() override {
        if (!m_context) return;
        DestroyTargets();
        if (m_program) glDeleteProgram(m_program);
        SDL_GL_DeleteContext(m_context);
    }

    bool Init(Window& window, const PresentParams& params) {
        m_window = window.SdlHandle();
        if (!m_window) {
            LogLine("GL device: the window has no SDL window behind it");
            return false;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            LogLine(std::string("SDL_GL_CreateContext failed: ") + SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(m_window, m_context);
        int major = 0, minor = 0;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 30) {
            // Framebuffer objects and blits are core from 3.0; older contexts
            // need the extension, which GL 2.1 drivers of today all carry.
            const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
            if (!ext || !std::strstr(ext, "GL_ARB_framebuffer_object") || major * 10 + minor < 21) {
                LogLine(std::string("GL device: OpenGL 2.1 with framebuffer objects needed, got ") +
                        (version ? version : "nothing"));
                return false;
            }
        }
        std::string error;
        m_program = BuildGlProgram(m_u, error);
        if (!m_program) {
            LogLine("GL device: shader program failed: " + error);
            return false;
        }
        GLint maxTex = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
        GLfloat pointRange[2] = {1, 1};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
        m_caps.maxTextureWidth = m_caps.maxTextureHeight = uint32_t(maxTex);
        m_caps.maxPointSize = pointRange[1];
        glUseProgram(m_program);
        for (int i = 0; i < 4; ++i) glUniform1i(m_u.tex[i], i);
        glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
        glEnable(GL_POINT_SPRITE);
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);  // the screen's top, stored first
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (!MakeTargets(params)) return false;
        SetParams(params);
        ApplySwapInterval(params);
        return true;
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
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & CLEAR_STENCIL) {
            glClearStencil(GLint(stencil));
            glStencilMask(0xFF);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (!mask) return false;
        glClear(mask);
        m_stateCached = false;  // the depth mask was forced on
        return true;
    }

    bool Present() override {
        if (InScene()) return false;
        const GLint w = GLint(Params().backBufferWidth), h = GLint(Params().backBufferHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_back.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_front.fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(m_window, &dw, &dh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);  // top row first
        SDL_GL_SwapWindow(m_window);
        glBindFramebuffer(GL_FRAMEBUFFER, m_back.fbo);
        m_presented = true;
        return glGetError() == GL_NO_ERROR;
    }

    bool ReadFrontBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) override {
        if (!m_presented) return false;
        width = Params().backBufferWidth;
        height = Params().backBufferHeight;
        std::vector<uint32_t> raw(size_t(width) * height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_front.fbo);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
        glBindFramebuffer(GL_FRAMEBUFFER, m_back.fbo);
        if (glGetError() != GL_NO_ERROR) return false;
        pixels = std::move(raw);  // stored top row first already
        for (auto& p : pixels) p |= 0xFF000000u;
        return true;
    }

    bool SaveFrontBuffer(const std::string& path) override {
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        return ReadFrontBuffer(pixels, w, h) && WriteBmp(path, w, h, pixels.data(), w * 4);
    }

protected:
    bool OnReset(const PresentParams& params) override {
        DestroyTargets();
        if (!MakeTargets(params)) {
            MakeTargets(Params());  // keep a usable device at the old size
            return false;
        }
        ApplySwapInterval(params);
        m_stateCached = false;
        m_presented = false;
        return true;
    }

    std::unique_ptr<VertexBuffer> NewVertexBuffer(uint32_t size, uint32_t usage, VertexFormat format,
                                                  Pool pool) override {
        return std::make_unique<GlVertexBuffer>(*this, size, usage, format, pool);
    }
    std::unique_ptr<IndexBuffer> NewIndexBuffer(uint32_t count, Pool pool) override {
        return std::make_unique<GlIndexBuffer>(*this, count, pool);
    }
    std::unique_ptr<Texture> NewTexture(uint32_t width, uint32_t height, PixelFormat format, Pool pool) override {
        return std::make_unique<GlTexture>(*this, width, height, format, pool);
    }

    bool OnDraw(const DrawCall& call) override {
        ApplyStates();
        BindVertices(call);
        const GLenum mode = GlPrimitive(call.type);
        if (call.indices)
            glDrawElements(mode, GLsizei(call.indexCount), GL_UNSIGNED_SHORT, call.indices);
        else
            glDrawArrays(mode, 0, GLsizei(call.vertexCount));
        return true;
    }

private:
    bool MakeTarget(Framebuffer& fb, GLsizei w, GLsizei h, bool depth) {
        glGenFramebuffers(1, &fb.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
        glGenRenderbuffers(1, &fb.color);
        glBindRenderbuffer(GL_RENDERBUFFER, fb.color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fb.color);
        if (depth) {
            glGenRenderbuffers(1, &fb.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, fb.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb.depth);
        }
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            glViewport(0, 0, w, h);
            glClearColor(0, 0, 0, 1);
            glClearDepth(1.0);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
        }
        return ok;
    }

    bool MakeTargets(const PresentParams& params) {
        const GLsizei w = GLsizei(params.backBufferWidth), h = GLsizei(params.backBufferHeight);
        if (w <= 0 || h <= 0 || uint32_t(w) > m_caps.maxTextureWidth || uint32_t(h) > m_caps.maxTextureHeight ||
            !MakeTarget(m_front, w, h, false) || !MakeTarget(m_back, w, h, true)) {
            LogLine("GL device: could not make a " + std::to_string(w) + "x" + std::to_string(h) + " back buffer");
            DestroyTargets();
            return false;
        }
        glViewport(0, 0, w, h);
        return true;
    }

    void DestroyTargets() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (Framebuffer* fb : {&m_back, &m_front}) {
            if (fb->fbo) glDeleteFramebuffers(1, &fb->fbo);
            if (fb->color) glDeleteRenderbuffers(1, &fb->color);
            if (fb->depth) glDeleteRenderbuffers(1, &fb->depth);
            *fb = Framebuffer{};
        }
    }

    void ApplySwapInterval(const PresentParams& p) {
        const bool vsync = p.windowed ? p.swapEffect == SwapEffect::CopyVSync
                                      : p.presentInterval == PresentInterval::Default;
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    }

    uint32_t R(RenderState s) const { return GetRenderState(s); }
    float RF(RenderState s) const { return BitsFloat(GetRenderState(s)); }

    // Sends the device's states to GL, unless nothing changed since the last
    // draw.
    void ApplyStates() {
        const DeviceStates& st = States();
        Texture* textures[TEXTURE_STAGE_COUNT];
        for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i) textures[i] = GetTexture(i);
        if (m_stateCached && std::memcmp(&st, &m_cachedStates, sizeof st) == 0 &&
            std::memcmp(textures, m_cachedTextures, sizeof textures) == 0 &&
            std::memcmp(&GetMaterial(), &m_cachedMaterial, sizeof(Material)) == 0 &&
            std::memcmp(m_cachedTransforms, &Transform(TransformType::World), sizeof m_cachedTransforms[0]) == 0 &&
            std::memcmp(m_cachedTransforms + 1, &Transform(TransformType::View), sizeof m_cachedTransforms[0]) == 0 &&
            std::memcmp(m_cachedTransforms + 2, &Transform(TransformType::Projection), sizeof m_cachedTransforms[0]) ==
                0)
            return;
        m_stateCached = true;
        m_cachedStates = st;
        std::memcpy(m_cachedTextures, textures, sizeof textures);
        m_cachedMaterial = GetMaterial();
        m_cachedTransforms[0] = Transform(TransformType::World);
        m_cachedTransforms[1] = Transform(TransformType::View);
        m_cachedTransforms[2] = Transform(TransformType::Projection);

        // Fixed pipeline parts.
        if (R(RenderState::ZEnable)) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GlCompare(R(RenderState::ZFunc)));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(R(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        if (R(RenderState::AlphaBlendEnable)) {
            glEnable(GL_BLEND);
            glBlendFunc(GlBlend(R(RenderState::SrcBlend)), GlBlend(R(RenderState::DestBlend)));
        } else {
            glDisable(GL_BLEND);
        }
        // The old device's front faces are clockwise on screen; the picture
        // is stored upside down, where they turn counter-clockwise.
        switch (CullMode(R(RenderState::CullMode))) {
            case CullMode::None: glDisable(GL_CULL_FACE); break;
            case CullMode::Clockwise:
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glCullFace(GL_FRONT);
                break;
            default:
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glCullFace(GL_BACK);
                break;
        }
        switch (FillMode(R(RenderState::FillMode))) {
            case FillMode::Point: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
            case FillMode::Wireframe: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
            default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
        }

        const Matrix worldView = Transform(TransformType::World) * Transform(TransformType::View);
        glUniform2f(m_u.screen, float(Params().backBufferWidth), float(Params().backBufferHeight));
        glUniformMatrix4fv(m_u.worldView, 1, GL_FALSE, &worldView.m[0][0]);
        glUniformMatrix4fv(m_u.proj, 1, GL_FALSE, &Transform(TransformType::Projection).m[0][0]);

        const VertexFormat fvf = st.vertexFormat;
        glUniform1i(m_u.rhw, (fvf & FVF_POSITION_RHW) != 0);
        glUniform1i(m_u.hasNormal, (fvf & FVF_NORMAL) != 0);
        glUniform1i(m_u.hasDiffuse, (fvf & FVF_DIFFUSE) != 0);
        glUniform1i(m_u.hasSpecular, (fvf & FVF_SPECULAR) != 0);
        glUniform1i(m_u.hasPSize, (fvf & FVF_POINT_SIZE) != 0);

        glUniform1i(m_u.lighting, R(RenderState::Lighting) != 0);
        glUniform1i(m_u.colorVertex, R(RenderState::ColorVertex) != 0);
        glUniform1i(m_u.diffSrc, GLint(R(RenderState::DiffuseMaterialSource)));
        glUniform1i(m_u.specSrc, GLint(R(RenderState::SpecularMaterialSource)));
        glUniform1i(m_u.ambSrc, GLint(R(RenderState::AmbientMaterialSource)));
        glUniform1i(m_u.emisSrc, GLint(R(RenderState::EmissiveMaterialSource)));
        const Material& m = GetMaterial();
        glUniform4fv(m_u.matDiffuse, 1, &m.diffuse.r);
        glUniform4fv(m_u.matAmbient, 1, &m.ambient.r);
        glUniform4fv(m_u.matSpecular, 1, &m.specular.r);
        glUniform4fv(m_u.matEmissive, 1, &m.emissive.r);
        glUniform1f(m_u.matPower, m.power);
        float c[4];
        ArgbToVec4(R(RenderState::Ambient), c);
        glUniform4fv(m_u.ambient, 1, c);
        glUniform1i(m_u.lightOn, st.light0Enabled);
        // The light shines along its direction; lighting wants the way back
        // to it, in view space.
        const Vec3 toLight = Vec3Normalize(-Vec3TransformNormal(st.light0.direction, Transform(TransformType::View)));
        glUniform3f(m_u.lightDir, toLight.x, toLight.y, toLight.z);
        glUniform4fv(m_u.lightDiffuse, 1, &st.light0.diffuse.r);
        glUniform4fv(m_u.lightSpecular, 1, &st.light0.specular.r);
        glUniform4fv(m_u.lightAmbient, 1, &st.light0.ambient.r);
        glUniform1i(m_u.specularEnable, R(RenderState::SpecularEnable) != 0);

        glUniform1f(m_u.pointSize, RF(RenderState::PointSize));
        glUniform1i(m_u.pointScale, R(RenderState::PointScaleEnable) != 0);
        glUniform3f(m_u.pointABC, RF(RenderState::PointScaleA), RF(RenderState::PointScaleB),
                    RF(RenderState::PointScaleC));
        glUniform2f(m_u.pointMinMax, RF(RenderState::PointSizeMin),
                    std::min(RF(RenderState::PointSizeMax), m_caps.maxPointSize));
        glUniform1i(m_u.pointSprite, R(RenderState::PointSpriteEnable) != 0);

        GLint texIndex[4], hasTex[4], colorOp[4], colorArg1[4], colorArg2[4], alphaOp[4], alphaArg1[4], alphaArg2[4];
        for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i) {
            auto s = [&](TextureStageState t) { return GLint(st.stage[i][uint32_t(t)]); };
            texIndex[i] = s(TextureStageState::TexCoordIndex);
            colorOp[i] = s(TextureStageState::ColorOp);
            colorArg1[i] = s(TextureStageState::ColorArg1);
            colorArg2[i] = s(TextureStageState::ColorArg2);
            alphaOp[i] = s(TextureStageState::AlphaOp);
            alphaArg1[i] = s(TextureStageState::AlphaArg1);
            alphaArg2[i] = s(TextureStageState::AlphaArg2);
            auto* tex = static_cast<GlTexture*>(textures[i]);
            hasTex[i] = tex != nullptr;
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex ? tex->Name() : 0);
            if (tex) {
                auto filter = [](GLint f) { return f == GLint(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST; };
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter(s(TextureStageState::MinFilter)));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter(s(TextureStageState::MagFilter)));
                auto wrap = [](GLint a) { return a == GLint(TextureAddress::Clamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(s(TextureStageState::AddressU)));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(s(TextureStageState::AddressV)));
            }
        }
        glActiveTexture(GL_TEXTURE0);
        glUniform1iv(m_u.texIndex, 4, texIndex);
        glUniform1iv(m_u.hasTex, 4, hasTex);
        glUniform1iv(m_u.colorOp, 4, colorOp);
        glUniform1iv(m_u.colorArg1, 4, colorArg1);
        glUniform1iv(m_u.colorArg2, 4, colorArg2);
        glUniform1iv(m_u.alphaOp, 4, alphaOp);
        glUniform1iv(m_u.alphaArg1, 4, alphaArg1);
        glUniform1iv(m_u.alphaArg2, 4, alphaArg2);
        ArgbToVec4(R(RenderState::TextureFactor), c);
        glUniform4fv(m_u.tfactor, 1, c);
        glUniform1i(m_u.alphaTest, R(RenderState::AlphaTestEnable) != 0);
        glUniform1i(m_u.alphaFunc, GLint(R(RenderState::AlphaFunc)));
        glUniform1f(m_u.alphaRef, float(R(RenderState::AlphaRef) & 0xFF));
    }

    void BindVertices(const DrawCall& call) {
        const VertexFormat fvf = States().vertexFormat;
        const uint8_t* base;
        if (call.buffer) {
            glBindBuffer(GL_ARRAY_BUFFER, static_cast<GlVertexBuffer*>(call.buffer)->Vbo());
            base = reinterpret_cast<const uint8_t*>(uintptr_t(call.bufferOffset));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            base = call.vertices;
        }
        const GLsizei stride = GLsizei(call.stride);
        uint32_t offset = 0;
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
        attrib(ATTR_DIFFUSE, fvf & FVF_DIFFUSE, 4, GL_UNSIGNED_BYTE, true, 4);
        attrib(ATTR_SPECULAR, fvf & FVF_SPECULAR, 4, GL_UNSIGNED_BYTE, true, 4);
        const uint32_t sets = VertexTexSets(fvf);
        attrib(ATTR_TEX0, sets >= 1, 2, GL_FLOAT, false, 8);
        attrib(ATTR_TEX1, sets >= 2, 2, GL_FLOAT, false, 8);
        if (sets < 2) glVertexAttrib2f(ATTR_TEX1, 0, 0);
        if (sets < 1) glVertexAttrib2f(ATTR_TEX0, 0, 0);
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_program = 0;
    GlUniforms m_u{};
    DeviceCaps m_caps;
    Framebuffer m_back;
    Framebuffer m_front;
    bool m_presented = false;
    bool m_stateCached = false;
    DeviceStates m_cachedStates{};
    Texture* m_cachedTextures[TEXTURE_STAGE_COUNT] = {};
    Material m_cachedMaterial{};
    Matrix m_cachedTransforms[3]{};
};

}  // namespace

GlGraphicsSystem::GlGraphicsSystem() {
    m_videoInit = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!m_videoInit) LogLine(std::string("SDL video init failed: ") + SDL_GetError());
}

GlGraphicsSystem::~GlGraphicsSystem() {
    if (m_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlGraphicsSystem::GetAdapterModes(std::vector<DisplayMode>& modes) {
    if (!m_videoInit) return false;
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0) return false;
    modes.clear();
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0) return false;
        modes.push_back({uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), PixelFormatFromSdl(m.format)});
    }
    return true;
}

bool GlGraphicsSystem::GetAdapterDisplayMode(DisplayMode& mode) {
    SDL_DisplayMode m{};
    if (!m_videoInit || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    mode = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), PixelFormatFromSdl(m.format)};
    return true;
}

std::unique_ptr<GraphicsDevice> GlGraphicsSystem::CreateDevice(DeviceType, Window& window,
                                                               const PresentParams& params) {
    if (!m_videoInit || params.backBufferWidth == 0 || params.backBufferHeight == 0) return nullptr;
    auto device = std::make_unique<GlDevice>();
    if (!device->Init(window, params)) return nullptr;
    return device;
}

}  // namespace plat
