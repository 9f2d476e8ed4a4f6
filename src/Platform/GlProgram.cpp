// Turns fixed-function device states into GLSL 1.20 programs. MakeGlProgramKey reduces the states
// to a small byte key, and BuildGlProgram has VertexSource and FragmentSource write two shader
// texts from it, then compiles, links and looks up the uniforms. The vertex text is one constant
// body steered by #defines, while the fragment text is put together stage by stage. Nothing is
// cached here: a successful build hands the caller a new program to own. The macro must stand
// before the first GL header, or the shader functions may go undeclared.
#define GL_GLEXT_PROTOTYPES 1
#include "Platform/GlProgram.h"

#include <GL/glext.h>

namespace plat {

namespace {

// The vertex stage; the variant's choices arrive as #defines in front of it.
const char* const VERTEX_SHADER = R"(
attribute vec4 a_pos;
attribute vec3 a_normal;
attribute float a_psize;
attribute vec4 a_diffuse;
attribute vec4 a_specular;
attribute vec2 a_tex0;
attribute vec2 a_tex1;

uniform vec2 u_screen;
uniform mat4 u_worldView;
uniform mat4 u_proj;
uniform vec4 u_matDiffuse;
uniform vec4 u_matAmbient;
uniform vec4 u_matSpecular;
uniform vec4 u_matEmissive;
uniform float u_matPower;
uniform vec4 u_ambient;
uniform vec3 u_lightDir;  // towards the light, view space, unit length
uniform vec4 u_lightDiffuse;
uniform vec4 u_lightSpecular;
uniform vec4 u_lightAmbient;
uniform float u_pointSize;
uniform vec3 u_pointABC;
uniform vec2 u_pointMinMax;

varying vec4 v_diffuse;
varying vec4 v_specular;
#if TC0 >= 0
varying vec2 v_tc0;
#endif
#if TC1 >= 0
varying vec2 v_tc1;
#endif
#if TC2 >= 0
varying vec2 v_tc2;
#endif
#if TC3 >= 0
varying vec2 v_tc3;
#endif

void main() {
    // Colours arrive as ARGB words, that is B, G, R, A bytes.
#if HAS_DIFFUSE
    vec4 d = a_diffuse.bgra;
#else
    vec4 d = vec4(1.0);
#endif
#if HAS_SPECULAR
    vec4 s = a_specular.bgra;
#else
    vec4 s = vec4(0.0);
#endif
#if RHW
    // Screen pixels; the old device's pixel centres are whole numbers.
    // The framebuffer holds the picture top row first (GL's y runs down
    // the screen here), so GL's fill rule for shared edges is the old
    // device's top-left rule.
    float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
    vec2 ndc = vec2(2.0 * (a_pos.x + 0.5) / u_screen.x - 1.0, 2.0 * (a_pos.y + 0.5) / u_screen.y - 1.0);
    gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);
    v_diffuse = d;
    v_specular = s;
#else
    vec4 pv = u_worldView * vec4(a_pos.xyz, 1.0);
    vec4 c = u_proj * pv;
    c.z = 2.0 * c.z - c.w;  // depth 0..1 becomes -w..w
    c.x += c.w / u_screen.x;
    c.y = c.w / u_screen.y - c.y;
    gl_Position = c;
#if LIGHTING
    vec4 dS = DIFFUSE_SOURCE;
    vec4 aS = AMBIENT_SOURCE;
    vec3 col = EMISSIVE_SOURCE.rgb + u_ambient.rgb * aS.rgb;
    vec3 spec = vec3(0.0);
#if LIGHT_ON
    col += u_lightAmbient.rgb * aS.rgb;
#if HAS_NORMAL
    vec3 n = normalize(mat3(u_worldView) * a_normal);
    float nl = max(dot(n, u_lightDir), 0.0);
    col += nl * u_lightDiffuse.rgb * dS.rgb;
#if SPECULAR
    if (nl > 0.0) {
        vec3 h = normalize(u_lightDir + normalize(-pv.xyz));
        float f = u_matPower > 0.0 ? pow(max(dot(n, h), 0.0), u_matPower) : 1.0;
        spec = f * u_lightSpecular.rgb * SPECULAR_SOURCE.rgb;
    }
#endif
#endif
#endif
    v_diffuse = vec4(clamp(col, 0.0, 1.0), clamp(dS.a, 0.0, 1.0));
    v_specular = vec4(clamp(spec, 0.0, 1.0), 0.0);
#else
    v_diffuse = d;
    v_specular = s;
#endif
#endif
#if HAS_PSIZE
    float size = a_psize;
#else
    float size = u_pointSize;
#endif
#if POINT_SCALE
    float eyeDistance = length(pv.xyz);
    size = u_screen.y * size *
           sqrt(1.0 / max(u_pointABC.x + u_pointABC.y * eyeDistance + u_pointABC.z * eyeDistance * eyeDistance,
                          1e-12));
#endif
    gl_PointSize = clamp(size, u_pointMinMax.x, u_pointMinMax.y);
#if TC0 >= 0
    v_tc0 = TC0 == 1 ? a_tex1 : a_tex0;
#endif
#if TC1 >= 0
    v_tc1 = TC1 == 1 ? a_tex1 : a_tex0;
#endif
#if TC2 >= 0
    v_tc2 = TC2 == 1 ? a_tex1 : a_tex0;
#endif
#if TC3 >= 0
    v_tc3 = TC3 == 1 ? a_tex1 : a_tex0;
#endif
}
)";

// The shader body tests such names with #if, so they need a number even when the feature is off.
// Define("TC2", -1) gives "#define TC2 -1", which fails the test TC2 >= 0.
std::string Define(const char* name, int value) { return std::string("#define ") + name + " " + std::to_string(value) + "\n"; }

const char* SourceExpression(uint8_t source, const char* material) {
    return source == 1 ? "d" : source == 2 ? "s" : material;
}

// Texture coordinates a stage reads from the vertex stage, -1 for none.
int TexCoordSet(const GlProgramKey& k, uint32_t i) {
    // Both shader texts ask this function, so they declare the same varyings; one read by the
    // fragment stage but not written by the vertex stage would fail to link. Point sprites need
    // none, as they sample at gl_PointCoord.
    if (i >= k.stages || !k.stage[i].hasTexture || k.pointSprite) return -1;
    return k.stage[i].texSet;
}

std::string VertexSource(const GlProgramKey& k) {
    // GLSL wants #version ahead of everything but comments and blanks, so the defines go between
    // it and the body.
    std::string s = "#version 120\n";
    s += Define("RHW", k.rhw);
    s += Define("HAS_DIFFUSE", k.hasDiffuse);
    s += Define("HAS_SPECULAR", k.hasSpecular);
    s += Define("HAS_PSIZE", k.hasPointSize);
    s += Define("LIGHTING", k.lighting);
    s += Define("LIGHT_ON", k.lightOn);
    s += Define("HAS_NORMAL", k.hasNormal);
    s += Define("SPECULAR", k.specular);
    s += Define("POINT_SCALE", k.pointScale);
    // These four expand to expressions, not numbers: source 1 makes the lighting code read vec4 dS
    // = d, source 0 makes it read u_matDiffuse.
    s += std::string("#define DIFFUSE_SOURCE ") + SourceExpression(k.diffuseSource, "u_matDiffuse") + "\n";
    s += std::string("#define SPECULAR_SOURCE ") + SourceExpression(k.specularSource, "u_matSpecular") + "\n";
    s += std::string("#define AMBIENT_SOURCE ") + SourceExpression(k.ambientSource, "u_matAmbient") + "\n";
    s += std::string("#define EMISSIVE_SOURCE ") + SourceExpression(k.emissiveSource, "u_matEmissive") + "\n";
    for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i)
        s += Define(("TC" + std::to_string(i)).c_str(), TexCoordSet(k, i));
    return s + VERTEX_SHADER;
}

// Argument codes: 0 diffuse, 1 current, 2 texture, 3 factor, 4 specular.
// Without a texture the texture argument drops out of the operation: a
// select of it passes the current value on, a product uses the other side.
std::string Arg(uint8_t code, bool hasTexture) {
    switch (code) {
        case 0: return "v_diffuse";
        case 1: return "cur";
        case 2: return hasTexture ? "tex" : "cur";
        case 3: return "u_tfactor";
        default: return "v_specular";
    }
}

std::string Factor(uint8_t code, bool hasTexture) {
    // One is the neutral factor: texture times current becomes vec4(1.0) * cur, where Arg alone
    // would have given cur * cur.
    if (code == 2 && !hasTexture) return "vec4(1.0)";
    return Arg(code, hasTexture);
}

// Operation codes: 2 select arg 1, 3 select arg 2, 4 modulate.
std::string Combine(uint8_t op, uint8_t arg1, uint8_t arg2, bool hasTexture) {
    if (op == 2) return Arg(arg1, hasTexture);
    if (op == 3) return Arg(arg2, hasTexture);
    // The brackets let the caller put .rgb or .a behind the whole product.
    return "(" + Factor(arg1, hasTexture) + " * " + Factor(arg2, hasTexture) + ")";
}

std::string FragmentSource(const GlProgramKey& k) {
    std::string s = "#version 120\n";
    for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i) {
        const std::string n = std::to_string(i);
        s += "uniform sampler2D u_tex" + n + ";\n";
        if (TexCoordSet(k, i) >= 0) s += "varying vec2 v_tc" + n + ";\n";
    }
    s += "uniform vec4 u_tfactor;\nuniform float u_alphaRef;\nvarying vec4 v_diffuse;\nvarying vec4 v_specular;\n";
    s += "void main() {\n    vec4 cur = v_diffuse;\n";
    for (uint32_t i = 0; i < k.stages; ++i) {
        const GlProgramKey::Stage& st = k.stage[i];
        const bool tex = st.hasTexture;
        // A block for each stage lets the next one declare its own tex, while cur carries the
        // result across.
        s += "    {\n";
        if (tex) {
            const std::string coord = k.pointSprite ? "gl_PointCoord" : "v_tc" + std::to_string(i);
            s += "        vec4 tex = texture2D(u_tex" + std::to_string(i) + ", " + coord + ");\n";
        }
        // Colour and alpha are combined apart, and both read cur as the previous stage left it.
        // Modulating texture by current with the alpha selected from the texture writes cur =
        // vec4((tex * cur).rgb, tex.a). Alpha code 1 keeps the old alpha.
        const std::string alpha =
            st.alphaOp == 1 ? "cur.a" : Combine(st.alphaOp, st.alphaArg1, st.alphaArg2, tex) + ".a";
        s += "        cur = vec4(" + Combine(st.colorOp, st.colorArg1, st.colorArg2, tex) + ".rgb, " + alpha + ");\n";
        s += "    }\n";
    }
    // This specular is added after the last stage, so the textures do not tint it, and it leaves
    // alpha alone for the test below.
    if (k.specular) s += "    cur.rgb = min(cur.rgb + v_specular.rgb, vec3(1.0));\n";
    // Indexed by alphaFunc; 0 and 1 are placeholders, since neither reaches a comparison.
    static const char* const COMPARE[] = {"", "", "<", "==", "<=", ">", "!=", ">="};
    if (k.alphaFunc == 1) {
        s += "    discard;\n";
    } else if (k.alphaFunc >= 2 && k.alphaFunc <= 7) {
        // Alpha is brought to whole steps of 0 to 255 first, so that == and != can work: 0.5
        // becomes floor(127.5 + 0.5) = 128. u_alphaRef has to be on the same scale. Codes 0 and 8
        // write no test.
        s += "    if (!(floor(cur.a * 255.0 + 0.5) " + std::string(COMPARE[k.alphaFunc]) + " u_alphaRef)) discard;\n";
    }
    return s + "    gl_FragColor = cur;\n}\n";
}

GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Anything but the two selects becomes modulate, so a disabled stage or alpha operation has to be
// caught before this call.
uint8_t StageOp(uint32_t op) { return op == 2 || op == 3 ? uint8_t(op) : 4; }
uint8_t StageArg(uint32_t arg) { return arg <= 3 ? uint8_t(arg) : 4; }

}  // namespace

GlProgramKey MakeGlProgramKey(const DeviceStates& st, const bool hasTexture[TEXTURE_STAGE_COUNT]) {
    GlProgramKey k;
    // Keys are compared byte by byte with memcmp, so fields that do not matter must hold the same
    // value; the zeros here serve for the parts skipped below.
    std::memset(&k, 0, sizeof k);
    auto r = [&](RenderState s) { return st.render[uint32_t(s)]; };
    const VertexFormat fvf = st.vertexFormat;
    k.rhw = (fvf & FVF_POSITION_RHW) != 0;
    k.hasDiffuse = (fvf & FVF_DIFFUSE) != 0;
    k.hasSpecular = (fvf & FVF_SPECULAR) != 0;
    k.hasPointSize = (fvf & FVF_POINT_SIZE) != 0;
    k.specular = r(RenderState::SpecularEnable) != 0;
    k.pointSprite = r(RenderState::PointSpriteEnable) != 0;
    // Point scaling needs the view-space position pv, which the shader has only in the branch for
    // untransformed vertices.
    k.pointScale = !k.rhw && r(RenderState::PointScaleEnable) != 0;
    // Pre-transformed vertices are not lit. When lighting is off its fields stay 0, so material
    // sources and the light switch do not split otherwise equal keys.
    if (!k.rhw && r(RenderState::Lighting)) {
        k.lighting = 1;
        k.lightOn = st.light0Enabled;
        k.hasNormal = k.lightOn && (fvf & FVF_NORMAL) != 0;
        // A vertex colour is used only if ColorVertex is on and the format carries that colour;
        // otherwise the material supplies it.
        auto source = [&](RenderState s) -> uint8_t {
            if (!r(RenderState::ColorVertex)) return 0;
            if (r(s) == uint32_t(MaterialSource::Color1) && k.hasDiffuse) return 1;
            if (r(s) == uint32_t(MaterialSource::Color2) && k.hasSpecular) return 2;
            return 0;
        };
        k.diffuseSource = source(RenderState::DiffuseMaterialSource);
        k.specularSource = source(RenderState::SpecularMaterialSource);
        k.ambientSource = source(RenderState::AmbientMaterialSource);
        k.emissiveSource = source(RenderState::EmissiveMaterialSource);
    }
    for (uint32_t i = 0; i < TEXTURE_STAGE_COUNT; ++i) {
        auto s = [&](TextureStageState t) { return st.stage[i][uint32_t(t)]; };
        // The first disabled stage ends the chain, whatever the later ones hold: with stage 1
        // disabled, stages is 1 and stages 1 to 3 stay zero.
        if (s(TextureStageState::ColorOp) == uint32_t(TextureOp::Disable)) break;
        GlProgramKey::Stage& out = k.stage[i];
        k.stages = uint8_t(i + 1);
        out.hasTexture = hasTexture[i];
        out.texSet = hasTexture[i] && !k.pointSprite && s(TextureStageState::TexCoordIndex) == 1;
        out.colorOp = StageOp(s(TextureStageState::ColorOp));
        out.colorArg1 = StageArg(s(TextureStageState::ColorArg1));
        out.colorArg2 = StageArg(s(TextureStageState::ColorArg2));
        const uint32_t alphaOp = s(TextureStageState::AlphaOp);
        out.alphaOp = alphaOp == uint32_t(TextureOp::Disable) ? 1 : StageOp(alphaOp);
        out.alphaArg1 = StageArg(s(TextureStageState::AlphaArg1));
        out.alphaArg2 = StageArg(s(TextureStageState::AlphaArg2));
    }
    if (r(RenderState::AlphaTestEnable)) {
        const uint32_t f = r(RenderState::AlphaFunc);
        k.alphaFunc = f >= 1 && f <= 7 ? uint8_t(f) : 8;
    }
    return k;
}

// u is filled in only after a successful link; on failure the objects made so far are deleted and
// error holds the log.
GLuint BuildGlProgram(const GlProgramKey& key, GlUniforms& u, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexSource(key), error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentSource(key), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at the next link, so they must be bound before it. Fixing them to the
    // GlAttribute values lets one vertex setup serve different variants.
    glBindAttribLocation(program, ATTR_POSITION, "a_pos");
    glBindAttribLocation(program, ATTR_NORMAL, "a_normal");
    glBindAttribLocation(program, ATTR_POINT_SIZE, "a_psize");
    glBindAttribLocation(program, ATTR_DIFFUSE, "a_diffuse");
    glBindAttribLocation(program, ATTR_SPECULAR, "a_specular");
    glBindAttribLocation(program, ATTR_TEX0, "a_tex0");
    glBindAttribLocation(program, ATTR_TEX1, "a_tex1");
    glLinkProgram(program);
    // The shaders are only marked for deletion while attached; GL frees them along with the
    // program, so neither outcome below has to.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    // Uniforms a variant does not use come back as -1, which GL ignores.
    auto loc = [&](const char* name) { return glGetUniformLocation(program, name); };
    u.screen = loc("u_screen");
    u.worldView = loc("u_worldView");
    u.proj = loc("u_proj");
    u.matDiffuse = loc("u_matDiffuse");
    u.matAmbient = loc("u_matAmbient");
    u.matSpecular = loc("u_matSpecular");
    u.matEmissive = loc("u_matEmissive");
    u.matPower = loc("u_matPower");
    u.ambient = loc("u_ambient");
    u.lightDir = loc("u_lightDir");
    u.lightDiffuse = loc("u_lightDiffuse");
    u.lightSpecular = loc("u_lightSpecular");
    u.lightAmbient = loc("u_lightAmbient");
    u.pointSize = loc("u_pointSize");
    u.pointABC = loc("u_pointABC");
    u.pointMinMax = loc("u_pointMinMax");
    u.tfactor = loc("u_tfactor");
    u.alphaRef = loc("u_alphaRef");
    // glUniform1i acts on the program in use. A program keeps its sampler values, so this need not
    // be repeated when it is bound again.
    glUseProgram(program);
    for (int i = 0; i < int(TEXTURE_STAGE_COUNT); ++i)
        glUniform1i(loc(("u_tex" + std::to_string(i)).c_str()), i);
    return program;
}

}  // namespace plat
