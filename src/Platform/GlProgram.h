#pragma once
#include <GL/gl.h>

#include <string>

// The one shader program that does the fixed-function device's work:
// transforms or pre-transformed screen positions, one directional light,
// point sprites, four texture stages and the alpha test.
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

struct GlUniforms {
    GLint rhw, screen, worldView, proj;
    GLint hasNormal, hasDiffuse, hasSpecular;
    GLint lighting, colorVertex, diffSrc, specSrc, ambSrc, emisSrc;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower;
    GLint ambient, lightOn, lightDir, lightDiffuse, lightSpecular, lightAmbient, specularEnable;
    GLint hasPSize, pointSize, pointScale, pointABC, pointMinMax;
    GLint texIndex;  // int[4]
    GLint tex[4];
    GLint hasTex, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;  // arrays of 4
    GLint tfactor, pointSprite, alphaTest, alphaFunc, alphaRef;
};

// Compiles and links the program; 0 and a message on failure.
GLuint BuildGlProgram(GlUniforms& uniforms, std::string& error);

}  // namespace plat
