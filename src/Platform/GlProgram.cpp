#define GL_GLEXT_PROTOTYPES 1
#include "Platform/GlProgram.h"

#include <GL/glext.h>

namespace plat {

namespace {

const char* const VERTEX_SHADER = R"(#version 120
attribute vec4 a_pos;
attribute vec3 a_normal;
attribute float a_psize;
attribute vec4 a_diffuse;
attribute vec4 a_specular;
attribute vec2 a_tex0;
attribute vec2 a_tex1;

uniform bool u_rhw;
uniform vec2 u_screen;
uniform mat4 u_worldView;
uniform mat4 u_proj;
uniform bool u_hasNormal;
uniform bool u_hasDiffuse;
uniform bool u_hasSpecular;
uniform bool u_lighting;
uniform bool u_colorVertex;
uniform int u_diffSrc;
uniform int u_specSrc;
uniform int u_ambSrc;
uniform int u_emisSrc;
uniform vec4 u_matDiffuse;
uniform vec4 u_matAmbient;
uniform vec4 u_matSpecular;
uniform vec4 u_matEmissive;
uniform float u_matPower;
uniform vec4 u_ambient;
uniform bool u_lightOn;
uniform vec3 u_lightDir;  // towards the light, view space, unit length
uniform vec4 u_lightDiffuse;
uniform vec4 u_lightSpecular;
uniform vec4 u_lightAmbient;
uniform bool u_specularEnable;
uniform bool u_hasPSize;
uniform float u_pointSize;
uniform bool u_pointScale;
uniform vec3 u_pointABC;
uniform vec2 u_pointMinMax;
uniform int u_texIndex[4];

varying vec4 v_diffuse;
varying vec4 v_specular;
varying vec2 v_tc0;
varying vec2 v_tc1;
varying vec2 v_tc2;
varying vec2 v_tc3;

vec4 source(int src, vec4 material, vec4 d, vec4 s) {
    if (!u_colorVertex) return material;
    if (src == 1 && u_hasDiffuse) return d;
    if (src == 2 && u_hasSpecular) return s;
    return material;
}

vec2 texSet(int index) { return index == 1 ? a_tex1 : a_tex0; }

void main() {
    // Colours arrive as ARGB words, that is B, G, R, A bytes.
    vec4 d = u_hasDiffuse ? a_diffuse.bgra : vec4(1.0);
    vec4 s = u_hasSpecular ? a_specular.bgra : vec4(0.0);
    float eyeDistance = 1.0;
    if (u_rhw) {
        // Screen pixels; the old device's pixel centres are whole numbers.
        // The framebuffer holds the picture top row first (GL's y runs down
        // the screen here), so GL's fill rule for shared edges is the old
        // device's top-left rule.
        float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
        vec2 ndc = vec2(2.0 * (a_pos.x + 0.5) / u_screen.x - 1.0, 2.0 * (a_pos.y + 0.5) / u_screen.y - 1.0);
        gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);
        v_diffuse = d;
        v_specular = s;
    } else {
        vec4 pv = u_worldView * vec4(a_pos.xyz, 1.0);
        eyeDistance = length(pv.xyz);
        vec4 c = u_proj * pv;
        c.z = 2.0 * c.z - c.w;  // depth 0..1 becomes -w..w
        c.x += c.w / u_screen.x;
        c.y = c.w / u_screen.y - c.y;
        gl_Position = c;
        if (u_lighting) {
            vec4 dS = source(u_diffSrc, u_matDiffuse, d, s);
            vec4 sS = source(u_specSrc, u_matSpecular, d, s);
            vec4 aS = source(u_ambSrc, u_matAmbient, d, s);
            vec4 eS = source(u_emisSrc, u_matEmissive, d, s);
            vec3 col = eS.rgb + u_ambient.rgb * aS.rgb;
            vec3 spec = vec3(0.0);
            if (u_lightOn) {
                col += u_lightAmbient.rgb * aS.rgb;
                if (u_hasNormal) {
                    vec3 n = normalize(mat3(u_worldView) * a_normal);
                    float nl = max(dot(n, u_lightDir), 0.0);
                    col += nl * u_lightDiffuse.rgb * dS.rgb;
                    if (u_specularEnable && nl > 0.0) {
                        vec3 h = normalize(u_lightDir + normalize(-pv.xyz));
                        float f = u_matPower > 0.0 ? pow(max(dot(n, h), 0.0), u_matPower) : 1.0;
                        spec = f * u_lightSpecular.rgb * sS.rgb;
                    }
                }
            }
            v_diffuse = vec4(clamp(col, 0.0, 1.0), clamp(dS.a, 0.0, 1.0));
            v_specular = vec4(clamp(spec, 0.0, 1.0), 0.0);
        } else {
            v_diffuse = d;
            v_specular = s;
        }
    }
    float size = u_hasPSize ? a_psize : u_pointSize;
    if (u_pointScale && !u_rhw)
        size = u_screen.y * size *
               sqrt(1.0 / max(u_pointABC.x + u_pointABC.y * eyeDistance + u_pointABC.z * eyeDistance * eyeDistance,
                              1e-12));
    gl_PointSize = clamp(size, u_pointMinMax.x, u_pointMinMax.y);
    v_tc0 = texSet(u_texIndex[0]);
    v_tc1 = texSet(u_texIndex[1]);
    v_tc2 = texSet(u_texIndex[2]);
    v_tc3 = texSet(u_texIndex[3]);
}
)";

const char* const FRAGMENT_SHADER = R"(#version 120
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform sampler2D u_tex2;
uniform sampler2D u_tex3;
uniform bool u_hasTex[4];
uniform int u_colorOp[4];
uniform int u_colorArg1[4];
uniform int u_colorArg2[4];
uniform int u_alphaOp[4];
uniform int u_alphaArg1[4];
uniform int u_alphaArg2[4];
uniform vec4 u_tfactor;
uniform bool u_pointSprite;
uniform bool u_specularEnable;
uniform bool u_alphaTest;
uniform int u_alphaFunc;
uniform float u_alphaRef;

varying vec4 v_diffuse;
varying vec4 v_specular;
varying vec2 v_tc0;
varying vec2 v_tc1;
varying vec2 v_tc2;
varying vec2 v_tc3;

// Argument codes: 0 diffuse, 1 current, 2 texture, 3 factor, 4 specular.
// Without a texture the texture argument drops out of the operation: a
// select of it passes the current value on, a product uses the other side.
vec4 arg(int code, vec4 cur, vec4 tex, bool hasTex) {
    if (code == 0) return v_diffuse;
    if (code == 1) return cur;
    if (code == 2) return hasTex ? tex : cur;
    if (code == 3) return u_tfactor;
    return v_specular;
}

vec4 factor(int code, vec4 cur, vec4 tex, bool hasTex) {
    if (code == 2 && !hasTex) return vec4(1.0);
    return arg(code, cur, tex, hasTex);
}

// Operation codes: 1 disable, 2 select arg 1, 3 select arg 2, 4 modulate.
vec4 combine(int op, int a1, int a2, vec4 cur, vec4 tex, bool hasTex) {
    if (op == 2) return arg(a1, cur, tex, hasTex);
    if (op == 3) return arg(a2, cur, tex, hasTex);
    return factor(a1, cur, tex, hasTex) * factor(a2, cur, tex, hasTex);
}

vec4 fetch(int stage, vec2 tc) {
    if (u_pointSprite) tc = gl_PointCoord;
    if (stage == 0) return texture2D(u_tex0, tc);
    if (stage == 1) return texture2D(u_tex1, tc);
    if (stage == 2) return texture2D(u_tex2, tc);
    return texture2D(u_tex3, tc);
}

bool passes(float a) {
    float v = floor(a * 255.0 + 0.5);
    if (u_alphaFunc == 1) return false;
    if (u_alphaFunc == 2) return v < u_alphaRef;
    if (u_alphaFunc == 3) return v == u_alphaRef;
    if (u_alphaFunc == 4) return v <= u_alphaRef;
    if (u_alphaFunc == 5) return v > u_alphaRef;
    if (u_alphaFunc == 6) return v != u_alphaRef;
    if (u_alphaFunc == 7) return v >= u_alphaRef;
    return true;
}

void main() {
    vec4 cur = v_diffuse;
    vec2 tcs[4];
    tcs[0] = v_tc0;
    tcs[1] = v_tc1;
    tcs[2] = v_tc2;
    tcs[3] = v_tc3;
    for (int i = 0; i < 4; ++i) {
        if (u_colorOp[i] == 1) break;
        vec4 tex = u_hasTex[i] ? fetch(i, tcs[i]) : vec4(1.0);
        vec4 c = combine(u_colorOp[i], u_colorArg1[i], u_colorArg2[i], cur, tex, u_hasTex[i]);
        float a = u_alphaOp[i] == 1 ? cur.a
                                    : combine(u_alphaOp[i], u_alphaArg1[i], u_alphaArg2[i], cur, tex, u_hasTex[i]).a;
        cur = vec4(c.rgb, a);
    }
    if (u_specularEnable) cur.rgb = min(cur.rgb + v_specular.rgb, vec3(1.0));
    if (u_alphaTest && !passes(cur.a)) discard;
    gl_FragColor = cur;
}
)";

GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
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

}  // namespace

GLuint BuildGlProgram(GlUniforms& u, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, ATTR_POSITION, "a_pos");
    glBindAttribLocation(program, ATTR_NORMAL, "a_normal");
    glBindAttribLocation(program, ATTR_POINT_SIZE, "a_psize");
    glBindAttribLocation(program, ATTR_DIFFUSE, "a_diffuse");
    glBindAttribLocation(program, ATTR_SPECULAR, "a_specular");
    glBindAttribLocation(program, ATTR_TEX0, "a_tex0");
    glBindAttribLocation(program, ATTR_TEX1, "a_tex1");
    glLinkProgram(program);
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
    auto loc = [&](const char* name) { return glGetUniformLocation(program, name); };
    u.rhw = loc("u_rhw");
    u.screen = loc("u_screen");
    u.worldView = loc("u_worldView");
    u.proj = loc("u_proj");
    u.hasNormal = loc("u_hasNormal");
    u.hasDiffuse = loc("u_hasDiffuse");
    u.hasSpecular = loc("u_hasSpecular");
    u.lighting = loc("u_lighting");
    u.colorVertex = loc("u_colorVertex");
    u.diffSrc = loc("u_diffSrc");
    u.specSrc = loc("u_specSrc");
    u.ambSrc = loc("u_ambSrc");
    u.emisSrc = loc("u_emisSrc");
    u.matDiffuse = loc("u_matDiffuse");
    u.matAmbient = loc("u_matAmbient");
    u.matSpecular = loc("u_matSpecular");
    u.matEmissive = loc("u_matEmissive");
    u.matPower = loc("u_matPower");
    u.ambient = loc("u_ambient");
    u.lightOn = loc("u_lightOn");
    u.lightDir = loc("u_lightDir");
    u.lightDiffuse = loc("u_lightDiffuse");
    u.lightSpecular = loc("u_lightSpecular");
    u.lightAmbient = loc("u_lightAmbient");
    u.specularEnable = loc("u_specularEnable");
    u.hasPSize = loc("u_hasPSize");
    u.pointSize = loc("u_pointSize");
    u.pointScale = loc("u_pointScale");
    u.pointABC = loc("u_pointABC");
    u.pointMinMax = loc("u_pointMinMax");
    u.texIndex = loc("u_texIndex");
    u.tex[0] = loc("u_tex0");
    u.tex[1] = loc("u_tex1");
    u.tex[2] = loc("u_tex2");
    u.tex[3] = loc("u_tex3");
    u.hasTex = loc("u_hasTex");
    u.colorOp = loc("u_colorOp");
    u.colorArg1 = loc("u_colorArg1");
    u.colorArg2 = loc("u_colorArg2");
    u.alphaOp = loc("u_alphaOp");
    u.alphaArg1 = loc("u_alphaArg1");
    u.alphaArg2 = loc("u_alphaArg2");
    u.tfactor = loc("u_tfactor");
    u.pointSprite = loc("u_pointSprite");
    u.alphaTest = loc("u_alphaTest");
    u.alphaFunc = loc("u_alphaFunc");
    u.alphaRef = loc("u_alphaRef");
    return program;
}

}  // namespace plat
