/*
 * Turns a font request into glyphs drawn on a 32-bit bitmap: fontconfig picks the font file,
 * FreeType loads and renders it. OpenFace starts both libraries, lets FindFace choose a file,
 * opens and sizes it, and hands the FT_Face over to a FreeTypeFace, which closes it. Measuring and
 * drawing both go through LoadGlyph, which overwrites the face's single glyph slot, so even the
 * const methods change shared state. Faces must be destroyed before the rasteriser that opened
 * them, because closing the FreeType library also frees its open faces.
 */
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

#include "Platform/Font.h"
#include "Platform/PlatformLog.h"

namespace plat {
namespace {

// The fixed-point shear of a synthesised oblique, about 12 degrees.
constexpr FT_Fixed OBLIQUE_SHEAR = 0x0366A;
// Sizes come from scripts; a glyph taller than the biggest font texture
// could never be shown, and rendering one would take gigabytes.
constexpr uint32_t MAX_PIXEL_HEIGHT = 2048;

// The two style flags describe the file that was found, not the request. FreeTypeFace compares
// them with the request to decide what it has to synthesise.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool boldFace = false;
    bool italicFace = false;
};

// fontconfig's best installed face for the request; an unknown family comes
// back as whatever the configuration substitutes for it.
bool FindFace(FcConfig* config, const FontDesc& desc, Match& out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(desc.face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, desc.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules run first and the defaults then fill in what is still unset;
    // FcFontMatch expects both steps to have been done.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;

    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        // The strings belong to the match pattern, so they are copied before it is destroyed
        // below.
        out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            out.family = reinterpret_cast<const char*>(family);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        // A property the match lacks leaves the variable at its regular or roman start value, so
        // such a face counts as plain and a bold or italic request is synthesised.
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Demibold already counts as bold, so it is not thickened again, and oblique counts as
        // italic, so it is not sheared twice.
        out.boldFace = weight >= FC_WEIGHT_DEMIBOLD;
        out.italicFace = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

class FreeTypeFace : public IFontFace {
public:
    FreeTypeFace(FT_Face face, const Match& match, const FontDesc& desc, uint32_t pixelHeight)
        : m_Face(face), m_Family(match.family),
          m_bSynthBold(desc.bold && !match.boldFace),
          m_bSynthItalic(desc.italic && !match.italicFace),
          m_bAntialias(desc.antialias) {
        ComputeLineMetrics(pixelHeight);
        if (m_bSynthItalic) {
            // The matrix is in 16.16 fixed point: 0x10000 is 1.0 and 0x366A about 0.21, so a point
            // 10 pixels above the baseline moves about 2 pixels right. FreeType keeps the
            // transform and applies it to each later load, so setting it once is enough.
            FT_Matrix shear{0x10000, OBLIQUE_SHEAR, 0, 0x10000};
            FT_Set_Transform(m_Face, &shear, nullptr);
        }
    }
    ~FreeTypeFace() override { FT_Done_Face(m_Face); }

    const std::string& FamilyName() const override { return m_Family; }
    uint32_t Ascent() const override { return m_u32Ascent; }

    CharCell MeasureChar(char ch) const override {
        CharCell cell{0, m_u32Ascent + m_u32Descent};
        // Advances come in 1/64 pixels, and adding 32 rounds to the nearest: 610 is 9.53 pixels,
        // and (610 + 32) >> 6 gives 10. A glyph that does not load leaves a cell of width 0 and
        // full height.
        if (LoadGlyph(ch)) cell.cx = static_cast<uint32_t>(std::max<FT_Pos>(0, (m_Face->glyph->advance.x + 32) >> 6));
        return cell;
    }

    void DrawChar(char ch, int32_t x, int32_t y, const Bitmap32& target) const override {
        // The cell is cleared before the glyph is loaded, so a character that fails to load or
        // render still leaves a cleared cell. The returned clip bounds the writes below.
        const CellClip clip = ClearCell(target, x, y, MeasureChar(ch));
        if (clip.Empty() || !LoadGlyph(ch)) return;
        FT_GlyphSlot slot = m_Face->glyph;
        if (FT_Render_Glyph(slot, m_bAntialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return;

        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t originX = x + slot->bitmap_left;
        // bitmap_top counts up from the baseline while rows count down, so it is subtracted: y 10,
        // ascent 20 and bitmap_top 15 put the first row at 15.
        const int32_t originY = y + static_cast<int32_t>(m_u32Ascent) - slot->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            const int32_t py = originY + static_cast<int32_t>(row);
            if (py < clip.top || py >= clip.bottom) continue;
            // pitch is the byte step between rows and may exceed the width because of padding.
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                const int32_t px = originX + static_cast<int32_t>(col);
                if (px < clip.left || px >= clip.right) continue;
                uint32_t value;
                // A mono bitmap packs eight pixels to a byte, leftmost in the top bit: column 10
                // is byte 1 with mask 0x20.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    value = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                else
                    value = src[col];
                uint32_t& dst = target.pixels[static_cast<size_t>(py) * target.width + px];
                // The brighter of the old and new value wins, so overlapping pixels are not
                // darkened. The low byte stands for the grey of the pixel; a coverage of 200 on
                // black writes 0x00C8C8C8.
                const uint32_t grey = std::max(dst & 0xFF, value);
                dst = (grey << 16) | (grey << 8) | grey;
            }
        }
    }

private:
    // Line height is the face's Windows ascent plus descent when the font has
    // them, so text measures as tall on every system it is made for.
    void ComputeLineMetrics(uint32_t pixelHeight) {
        double ascent = static_cast<double>(m_Face->ascender);
        double descent = -static_cast<double>(m_Face->descender);
        // FreeType marks a missing OS/2 table with version 0xFFFF. In that case, or when both
        // Windows values are zero, the face's own ascender and descender stay; the descender was
        // negated above because it is normally negative below the baseline.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m_Face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
        // Converts font units to pixels: an ascent of 1854 at 2048 units per em and 16 pixels is
        // 14.48, rounded to 14. A face without units per em gets a scale of 0 instead of a
        // division by zero.
        const double scale = m_Face->units_per_EM ? double(pixelHeight) / m_Face->units_per_EM : 0.0;
        m_u32Ascent = static_cast<uint32_t>(std::max(0L, std::lround(ascent * scale)));
        m_u32Descent = static_cast<uint32_t>(std::max(0L, std::lround(descent * scale)));
    }

    bool LoadGlyph(char ch) const {
        // The load target sets the hinting and has to agree with the render mode DrawChar picks
        // from the same flag.
        const FT_Int32 flags = m_bAntialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
        // The cast keeps characters above 127 from being sign-extended into huge code points where
        // char is signed.
        if (FT_Load_Char(m_Face, static_cast<unsigned char>(ch), flags) != 0) return false;
        // Emboldening also widens the advance; doing it here keeps the measured cell in step with
        // the drawn glyph.
        if (m_bSynthBold) FT_GlyphSlot_Embolden(m_Face->glyph);
        return true;
    }

    FT_Face m_Face;
    std::string m_Family;
    bool m_bSynthBold;
    bool m_bSynthItalic;
    bool m_bAntialias;
    uint32_t m_u32Ascent = 0;
    uint32_t m_u32Descent = 0;
};

class FreeTypeRasterizer : public IFontRasterizer {
public:
    ~FreeTypeRasterizer() override {
        if (m_Library) FT_Done_FreeType(m_Library);
        if (m_Config) FcConfigDestroy(m_Config);
    }

    std::unique_ptr<IFontFace> OpenFace(const FontDesc& desc) override {
        if (!Start()) return nullptr;
        Match match;
        if (!FindFace(m_Config, desc, match)) {
            LogLine("Fonts: no installed face matches \"" + desc.face + "\"");
            return nullptr;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(m_Library, match.file.c_str(), match.index, &face) != 0) {
            LogLine("Fonts: unable to open " + match.file);
            return nullptr;
        }
        // Height 0 becomes 1 and 5000 becomes 2048; the face's line metrics use this clamped
        // height too.
        const uint32_t pixelHeight = std::clamp<uint32_t>(desc.pixelHeight, 1, MAX_PIXEL_HEIGHT);
        if (FT_Set_Pixel_Sizes(face, 0, pixelHeight) != 0) {
            LogLine("Fonts: " + match.file + " has no size " + std::to_string(desc.pixelHeight));
            // No FreeTypeFace owns the face yet, so it is closed by hand.
            FT_Done_Face(face);
            return nullptr;
        }
        if (match.family.empty()) match.family = face->family_name ? face->family_name : desc.face;
        return std::make_unique<FreeTypeFace>(face, match, desc, pixelHeight);
    }

private:
    // Each handle is made on the first OpenFace and then kept. One that failed stays null, so the
    // next OpenFace tries it again and the destructor skips it.
    bool Start() {
        if (!m_Config) {
            m_Config = FcInitLoadConfigAndFonts();
            if (!m_Config) {
                LogLine("Fonts: fontconfig could not load its configuration");
                return false;
            }
        }
        if (!m_Library && FT_Init_FreeType(&m_Library) != 0) {
            m_Library = nullptr;
            LogLine("Fonts: FreeType could not start");
            return false;
        }
        return true;
    }

    FcConfig* m_Config = nullptr;
    FT_Library m_Library = nullptr;
};

}  // namespace

std::unique_ptr<IFontRasterizer> CreateFreeTypeRasterizer() {
    return std::make_unique<FreeTypeRasterizer>();
}

}  // namespace plat
