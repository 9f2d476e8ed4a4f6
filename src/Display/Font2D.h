#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/StdInterface.h"
#include "Display/FontSpec.h"
#include "Platform/GraphicsDevice.h"

// A pre-transformed, textured text vertex in back-buffer pixels.
struct TextVertex {
    float x, y, z, rhw;
    uint32_t color;  // ARGB
    float u, v;
};
static_assert(sizeof(TextVertex) == 28);
inline constexpr plat::VertexFormat FVF_TEXT_VERTEX = plat::FVF_POSITION_RHW | plat::FVF_DIFFUSE | plat::FVF_TEX1;

// A laid-out string: two triangles per visible character, at the origin,
// white.
struct TextVertexRecord {
    std::vector<TextVertex> m_Vertices;
    uint32_t m_u32NumTriangles = 0;
};

// Where one character's cell lies in the font texture.
struct GlyphCoords {
    float uL, vT, uR, vB;
};

inline constexpr uint32_t FONT_FIRST_CHAR = 32;  // space
inline constexpr uint32_t FONT_LAST_CHAR = 126;  // '~'
inline constexpr uint32_t FONT_NUM_GLYPHS = FONT_LAST_CHAR - FONT_FIRST_CHAR + 1;
inline constexpr uint32_t FONT_VB_VERTICES = 720;
inline constexpr uint32_t FONT_BATCH_TRIANGLES = 120;

// One face, size and style rasterised into a texture of white glyphs with
// their coverage as alpha, and the vertex buffer its strings are drawn from.
class CFont2D : public CStdInterface {
public:
    CFont2D();
    ~CFont2D() override;
    CFont2D(const CFont2D&) = delete;
    CFont2D& operator=(const CFont2D&) = delete;

    bool Reset() override;
    bool Release() override;

    // Rasterises the font; fatal when its texture or vertex buffer cannot be
    // made. True at once when already created.
    bool Init(const FontSpec& spec);
    // Makes the font again after a release for a device reset.
    bool Restore();
    // Same face (case-sensitive), size, bold and italic; antialias is not
    // compared.
    bool Matches(const FontSpec& spec) const;

    // Null when the font is not created and ready.
    std::unique_ptr<TextVertexRecord> BuildText(const char* text) const;
    // Draws at most maxChars visible characters of a laid-out string at
    // (x, y) in colour; with bSetUp it sets the colour factor, vertex format
    // and texture itself.
    void DrawText(const TextVertexRecord& record, uint32_t color, float x, float y, uint32_t maxChars,
                  bool bSetUp);

    // Width in pixels of the text's last line; 0 for null text or a font that
    // is not ready.
    uint32_t GetTextWidth(const char* text) const;
    // (1 + newlines) * line height.
    uint32_t GetTextHeight(const char* text) const;

    uint32_t m_u32LineHeight;
    // From the top of a line down to its baseline.
    uint32_t m_u32Ascent;
    std::unique_ptr<plat::Texture> m_pTexture;
    std::unique_ptr<plat::VertexBuffer> m_pVertexBuffer;
    uint32_t m_u32TexWidth;
    uint32_t m_u32TexHeight;
    float m_fTexScale;
    GlyphCoords m_Glyphs[FONT_NUM_GLYPHS];
    FontSpec m_Spec;

private:
    bool Rasterise(plat::GraphicsDevice& device);
};
