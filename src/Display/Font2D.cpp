/*
 * Turns a font face into a texture of glyphs and draws strings from it as batches of textured
 * triangles. Init rasterises the cells and notes where they lie in the texture; BuildText looks
 * those places up to lay a string out at the origin, and DrawText copies the result, shifted and
 * coloured, through the vertex buffer. The measuring methods read the same metrics, so they too
 * need a font that is ready. Release drops the device objects but keeps the spec, from which
 * Restore makes them again.
 */
#include "Display/Font2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Application/FatalError.h"
#include "Core/Log.h"
#include "Display/Display.h"
#include "Platform/Font.h"

namespace {

// a * b / c rounded to the nearest, halves away from zero.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
    // The half is added before the division because integer division cuts towards zero: 11 * 96 /
    // 72 becomes (1056 + 36) / 72 = 15, where the bare division gives 14. The 64-bit product keeps
    // large sizes from overflowing.
    const int64_t product = a * b;
    const int64_t half = c / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Larger letters need a larger square sheet: 15 points still go into 256 texels a side, 16 into
// 512 and 41 into 1024.
uint32_t TextureSideForPoints(uint32_t u32Points) {
    if (u32Points <= 15) return 256;
    if (u32Points <= 40) return 512;
    return 1024;
}

// Both ends count. The unsigned parameter matters: a byte above 127 stays large and is refused,
// where a signed char would go negative.
bool IsGlyphChar(unsigned char ch) { return ch >= FONT_FIRST_CHAR && ch <= FONT_LAST_CHAR; }

}  // namespace

CFont2D::CFont2D() { Reset(); }

CFont2D::~CFont2D() { Release(); }

bool CFont2D::Reset() {
    CStdInterface::Reset();
    m_u32LineHeight = 0;
    m_u32Ascent = 0;
    m_pTexture.reset();
    m_pVertexBuffer.reset();
    m_u32TexWidth = 0;
    m_u32TexHeight = 0;
    m_fTexScale = 1.0f;
    std::memset(m_Glyphs, 0, sizeof(m_Glyphs));
    // The spec falls back to the default font here, which Release avoids so that the chosen font
    // can be restored.
    m_Spec = FontSpec{};
    return true;
}

// Leaves m_Spec alone, as Restore passes it back to Init. With both flags cleared, a second call
// does nothing.
bool CFont2D::Release() {
    if (m_bCreated) {
        if (m_bReady) {
            m_pVertexBuffer.reset();
            m_pTexture.reset();
        }
        m_bCreated = 0;
        m_bReady = 0;
    }
    return true;
}

bool CFont2D::Init(const FontSpec& spec) {
    if (m_bCreated) return true;
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    // Must come before Rasterise, which takes face, size and style from the member. Coming from
    // Restore, spec is m_Spec itself, and assigning it to itself is harmless.
    m_Spec = spec;
    m_u32LineHeight = spec.m_u32PointSize;
    m_u32Ascent = spec.m_u32PointSize;
    if (!pDevice || !Rasterise(*pDevice))
        FatalError("CFont2D::Init. Unable to create texture for font <%s>", spec.m_strFaceName.c_str());
    if (!m_bReady) {
        // Dynamic and write-only because DrawText refills it for every batch and never reads it
        // back.
        m_pVertexBuffer = pDevice->CreateVertexBuffer(FONT_VB_VERTICES * sizeof(TextVertex),
                                                      plat::USAGE_DYNAMIC | plat::USAGE_WRITE_ONLY, 0,
                                                      plat::Pool::Default);
        if (!m_pVertexBuffer) FatalError("CFont2D::Restore. Unable to create vertex buffer");
    }
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CFont2D::Rasterise(plat::GraphicsDevice& device) {
    m_fTexScale = 1.0f;
    uint32_t u32Side = TextureSideForPoints(m_Spec.m_u32PointSize);
    const uint32_t u32MaxWidth = device.GetCaps().maxTextureWidth;
    if (u32MaxWidth < u32Side) {
        // On a device limited to 256 texels, a 40-point font that wants 512 gets a scale of 0.5.
        // It is rasterised at half the dpi, and BuildText divides by the same scale to bring the
        // letters back to full size.
        m_fTexScale = static_cast<float>(u32MaxWidth) / static_cast<float>(u32Side);
        u32Side = u32MaxWidth;
    }
    m_pTexture = device.CreateTexture(u32Side, u32Side, plat::PixelFormat::A4R4G4B4, plat::Pool::Managed);
    if (!m_pTexture) return false;
    m_u32TexWidth = u32Side;
    m_u32TexHeight = u32Side;

    const int32_t s32Dpi = static_cast<int32_t>(std::trunc(plat::FONT_DPI * m_fTexScale));
    // A point is 1/72 inch, so points * dpi / 72 gives pixels.
    const int32_t s32PixelHeight = MulDiv(m_Spec.m_u32PointSize, s32Dpi, 72);
    auto pFace = plat::GetFontRasterizer().OpenFace(
        {m_Spec.m_strFaceName, static_cast<uint32_t>(std::max(0, s32PixelHeight)), m_Spec.m_bBold != 0,
         m_Spec.m_bItalic != 0, m_Spec.m_bAntialias != 0});
    if (!pFace) {
        // A failure leaves no texture behind, so the member is null whenever this returns false.
        m_pTexture.reset();
        return false;
    }

    m_u32Ascent = pFace->Ascent();
    // Characters go left to right in rows one pixel apart. The bitmap clips
    // every cell, so a font too big for its texture loses its last glyphs
    // rather than writing past the end.
    std::vector<uint32_t> dib(size_t{u32Side} * u32Side, 0);
    // The bitmap draws straight into dib's memory, so dib must not be resized while it is in use.
    const plat::Bitmap32 bitmap{dib.data(), u32Side, u32Side};
    const float fSide = static_cast<float>(u32Side);
    uint64_t x = 0, y = 0;
    bool bOverflow = false;
    for (uint32_t ch = FONT_FIRST_CHAR; ch <= FONT_LAST_CHAR; ++ch) {
        const plat::CharCell cell = pFace->MeasureChar(static_cast<char>(ch));
        // The gap pixel counts towards the row: with a side of 256, a cell 6 wide at x = 250 needs
        // 257 and moves to the next row.
        if (x + cell.cx + 1 > u32Side) {
            y += cell.cy + 1;
            x = 0;
        }
        // Only noted here, so that the log gets one line for the font and not one for each glyph
        // that misses.
        if (y + cell.cy > u32Side) bOverflow = true;
        if (y <= INT32_MAX && x <= INT32_MAX)
            pFace->DrawChar(static_cast<char>(ch), static_cast<int32_t>(x), static_cast<int32_t>(y), bitmap);
        GlyphCoords& glyph = m_Glyphs[ch - FONT_FIRST_CHAR];
        // Stored as fractions of the side: a cell at x = 64, 8 wide, in a texture of 256 runs from
        // 0.25 to 0.28125. The gap pixel stays outside.
        glyph.uL = static_cast<float>(x) / fSide;
        glyph.vT = static_cast<float>(y) / fSide;
        glyph.vB = static_cast<float>(y + cell.cy) / fSide;
        // Above 21 points the 'i' cell ends one texel short of its advance.
        const uint64_t right = (ch == 'i' && m_Spec.m_u32PointSize > 21 && cell.cx > 0) ? x + cell.cx - 1 : x + cell.cx;
        glyph.uR = static_cast<float>(right) / fSide;
        if (ch == ' ') m_u32LineHeight = cell.cy;
        x += cell.cx + 1;
    }
    if (bOverflow)
        g_Log.Write("CFont2D::Init. Font <" + m_Spec.m_strFaceName + "> size " +
                    std::to_string(m_Spec.m_u32PointSize) + " does not fit its texture");

    // White texels everywhere, the glyph coverage as alpha.
    plat::LockedRect locked;
    if (!m_pTexture->Lock(locked)) {
        m_pTexture.reset();
        return false;
    }
    for (uint32_t row = 0; row < u32Side; ++row) {
        // The pitch is in bytes and may exceed the width of a row, so the step is taken on a byte
        // pointer before the cast to texels.
        auto* pTexels = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + ptrdiff_t{locked.pitch} * row);
        const uint32_t* pSource = dib.data() + size_t{row} * u32Side;
        for (uint32_t col = 0; col < u32Side; ++col) {
            // Four bits of alpha remain of the eight of coverage: 0x80 becomes 8 and the texel
            // 0x8FFF.
            const uint16_t a = static_cast<uint16_t>((pSource[col] & 0xFF) >> 4);
            pTexels[col] = static_cast<uint16_t>((a << 12) | 0x0FFF);
        }
    }
    m_pTexture->Unlock();
    return true;
}

bool CFont2D::Restore() {
    // Runs only with both flags clear, the state Release leaves; a living font is not rasterised
    // twice.
    if (!m_bCreated && !m_bReady) return Init(m_Spec);
    return true;
}

bool CFont2D::Matches(const FontSpec& spec) const {
    return spec.m_bBold == m_Spec.m_bBold && spec.m_bItalic == m_Spec.m_bItalic &&
           spec.m_strFaceName == m_Spec.m_strFaceName && spec.m_u32PointSize == m_Spec.m_u32PointSize;
}

std::unique_ptr<TextVertexRecord> CFont2D::BuildText(const char* text) const {
    if (!m_bCreated || !m_bReady || !text) return nullptr;
    auto pRecord = std::make_unique<TextVertexRecord>();
    // Six vertices per byte is the upper bound, since spaces, newlines and characters outside the
    // font add none.
    pRecord->m_Vertices.reserve(std::strlen(text) * 6);
    const float fSide = static_cast<float>(m_u32TexWidth);
    float penX = 0.0f, penY = 0.0f;
    for (const char* p = text; *p; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (ch == '\n') {
            penX = 0.0f;
            penY += static_cast<float>(m_u32LineHeight);
            continue;
        }
        // Skipped without moving the pen, so such a byte leaves no gap.
        if (!IsGlyphChar(ch)) continue;
        const GlyphCoords& g = m_Glyphs[ch - FONT_FIRST_CHAR];
        // Back from texture fractions to screen pixels: 0.03125 of 256 texels is 8 pixels at scale
        // 1 and 16 at scale 0.5.
        const float width = (g.uR - g.uL) * fSide / m_fTexScale;
        const float height = (g.vB - g.vT) * fSide / m_fTexScale;
        // A space only moves the pen, and so does not use up any of DrawText's maxChars.
        if (ch != ' ') {
            // Half a pixel up and left puts texel centres on pixel centres.
            const float left = penX - 0.5f, right = penX + width - 0.5f;
            const float top = penY - 0.5f, bottom = penY + height - 0.5f;
            const TextVertex quad[6] = {
                {left, bottom, 1.0f, 1.0f, 0xFFFFFFFF, g.uL, g.vB},
                {left, top, 1.0f, 1.0f, 0xFFFFFFFF, g.uL, g.vT},
                {right, bottom, 1.0f, 1.0f, 0xFFFFFFFF, g.uR, g.vB},
                {right, top, 1.0f, 1.0f, 0xFFFFFFFF, g.uR, g.vT},
                {right, bottom, 1.0f, 1.0f, 0xFFFFFFFF, g.uR, g.vB},
                {left, top, 1.0f, 1.0f, 0xFFFFFFFF, g.uL, g.vT},
            };
            pRecord->m_Vertices.insert(pRecord->m_Vertices.end(), std::begin(quad), std::end(quad));
            pRecord->m_u32NumTriangles += 2;
        }
        penX += width;
    }
    return pRecord;
}

void CFont2D::DrawText(const TextVertexRecord& record, uint32_t color, float x, float y, uint32_t maxChars,
                       bool bSetUp) {
    if (!m_bCreated || !m_bReady) FatalError("CFont2D::DrawText. Object not intialized or ready");
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    // A caller drawing several strings in this font can set the states once and pass false after
    // that; the vertex stream is set either way.
    if (bSetUp) {
        pDevice->SetRenderState(plat::RenderState::TextureFactor, color);
        pDevice->SetVertexFormat(FVF_TEXT_VERTEX);
        pDevice->SetTexture(0, m_pTexture.get());
    }
    pDevice->SetStreamSource(m_pVertexBuffer.get(), sizeof(TextVertex));

    const uint64_t u64Available = record.m_Vertices.size() / 3;
    // The smallest of three limits, so a triangle count larger than the stored vertices cannot
    // read past them. The 64-bit product keeps a huge maxChars from wrapping to a small number.
    const uint32_t u32Triangles = static_cast<uint32_t>(
        std::min<uint64_t>({record.m_u32NumTriangles, u64Available, uint64_t{maxChars} * 2}));
    // Discarding hands out fresh memory, so vertices of an earlier batch that the device may still
    // be drawing are not overwritten.
    auto* pOut = static_cast<TextVertex*>(m_pVertexBuffer->Lock(0, 0, plat::LOCK_DISCARD));
    uint32_t u32Batch = 0;
    for (uint32_t tri = 0; tri < u32Triangles && pOut; ++tri) {
        for (uint32_t corner = 0; corner < 3; ++corner) {
            TextVertex v = record.m_Vertices[size_t{tri} * 3 + corner];
            v.x += x;
            v.y += y;
            v.color = color;
            pOut[u32Batch * 3 + corner] = v;
        }
        // A full batch is 60 characters. 130 visible characters make 260 triangles, drawn as 120,
        // 120 and 20. The buffer is locked again at once because the loop expects it open.
        if (++u32Batch == FONT_BATCH_TRIANGLES) {
            m_pVertexBuffer->Unlock();
            pDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, 0, u32Batch);
            u32Batch = 0;
            pOut = static_cast<TextVertex*>(m_pVertexBuffer->Lock(0, 0, plat::LOCK_DISCARD));
        }
    }
    if (!pOut) return;  // a lock that failed leaves nothing to draw from
    // Unlocked before the count is looked at, since the lock is held even when no triangles are
    // left over.
    m_pVertexBuffer->Unlock();
    if (u32Batch > 0) pDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, 0, u32Batch);
}

uint32_t CFont2D::GetTextWidth(const char* text) const {
    if (!text || !m_bReady) return 0;
    const char* pLine = std::strrchr(text, '\n');
    // Measuring starts after the last newline, so a text that ends in one has width 0.
    pLine = pLine ? pLine + 1 : text;
    float fWidth = 0.0f;
    for (const char* p = pLine; *p; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (!IsGlyphChar(ch)) continue;
        const GlyphCoords& g = m_Glyphs[ch - FONT_FIRST_CHAR];
        fWidth += (g.uR - g.uL) * static_cast<float>(m_u32TexWidth);
    }
    const float fWhole = std::trunc(fWidth);
    // Rounds up only above 0.4 of a pixel: 57.3 gives 57 and 57.5 gives 58, so small float errors
    // in the sum add no pixel.
    return static_cast<uint32_t>(fWhole) + (fWidth - fWhole > 0.4f ? 1 : 0);
}

uint32_t CFont2D::GetTextHeight(const char* text) const {
    if (!text || !m_bReady) return 0;
    // An empty text still counts as one line, and a newline at the end adds another.
    const auto lines = 1 + std::count(text, text + std::strlen(text), '\n');
    return static_cast<uint32_t>(lines) * m_u32LineHeight;
}
