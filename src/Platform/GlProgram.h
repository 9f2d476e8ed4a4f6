#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/GraphicsDevice.h"

// The shader programs that do the fixed-function device's work: transforms
// or pre-transformed screen positions, one directional light, point sprites,
// four texture stages and the alpha test. Each combination of the states
// that decide what the pipeline does (vertex parts, lighting, the stages'
// operations, alpha test) gets a program of its own with those choices
// written into its code, so a software rasteriser runs no branch it does
// not need. Values such as colours and matrices stay uniforms.
namespace plat {

enum GlAttribute : GLuint {
    ATTR_POSITION = 0,
    ATTR_NORMAL,
    ATTR_POINT_SIZE,
    ATTR_DIFFUSE,
    ATTR_SPECULAR,
    ATTR_TEX0,
    ATTR_TEX1,
};

// What one program variant does. Every field is a small code, normalised so
// that states that draw the same share a program.
struct GlProgramKey {
    uint8_t rhw, hasPointSize, lighting, lightOn, hasNormal, specular, pointScale, pointSprite;
    // Lighting colour sources: 0 material, 1 vertex diffuse, 2 vertex specular.
    uint8_t diffuseSource, specularSource, ambientSource, emissiveSource;
    // Vertex colours without lighting: whether the format carries them.
    uint8_t hasDiffuse, hasSpecular;
    uint8_t stages;  // stages before the first disabled one
    struct Stage {
        uint8_t hasTexture, texSet, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    } stage[TEXTURE_STAGE_COUNT];
    uint8_t alphaFunc;  // 0: no alpha test

    bool operator<(const GlProgramKey& other) const { return std::memcmp(this, &other, sizeof *this) < 0; }
    bool operator==(const GlProgramKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// The key for the device's states and which stages have a texture.
GlProgramKey MakeGlProgramKey(const DeviceStates& states, const bool hasTexture[TEXTURE_STAGE_COUNT]);

struct GlUniforms {
    GLint screen, worldView, proj;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower;
    GLint ambient, lightDir, lightDiffuse, lightSpecular, lightAmbient;
    GLint pointSize, pointABC, pointMinMax;
    GLint tfactor, alphaRef;
};

// Compiles and links the variant and points its samplers at units 0 to 3
// (the program is left in use); 0 and a message on failure.
GLuint BuildGlProgram(const GlProgramKey& key, GlUniforms& uniforms, std::string& error);

}  // namespace plat
