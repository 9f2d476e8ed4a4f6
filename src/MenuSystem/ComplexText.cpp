/*
 * Lays a tagged text file out into plain one-style text pieces and keeps them in step with the
 * object that owns them. Layout places the pieces relative to a zero origin, so whoever calls it
 * must then shift them to the object's position. Render and Update first check the back buffer
 * size and key bindings the layout was made for, and build it again when either differs. The
 * tooltip class at the end only reads a title and a description.
 */
#include "MenuSystem/ComplexText.h"

#include <set>

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Display/Display.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Input/Input.h"
#include "Input/KeyNames.h"
#include "MenuSystem/MenuScript.h"
#include "MenuSystem/MenuText.h"

namespace {

// The style stacks of a layout; an empty stack gives the default.
struct RichStyle {
    std::vector<std::string> faces;
    std::vector<uint16_t> sizes;
    std::vector<uint8_t> bold, italic, antialias;
    std::vector<uint32_t> colors;

    FontSpec Font() const {
        FontSpec font = g_DefaultFont;
        // With no face tag open the face is "verdana", whatever face g_DefaultFont names; the
        // other fields do fall back to g_DefaultFont.
        font.m_strFaceName = faces.empty() ? "verdana" : faces.back();
        if (!sizes.empty()) font.m_u32PointSize = sizes.back();
        if (!bold.empty()) font.m_bBold = bold.back();
        if (!italic.empty()) font.m_bItalic = italic.back();
        if (!antialias.empty()) font.m_bAntialias = antialias.back();
        return font;
    }
    uint32_t Color() const { return colors.empty() ? 0 : colors.back(); }
};

// A closing tag on an empty stack closes nothing.
template <class T>
void PushOrPop(std::vector<T>& stack, bool bClosing, const T& value) {
    if (!bClosing) {
        stack.push_back(value);
    } else if (!stack.empty()) {
        stack.pop_back();
    }
}

// Pieces are measured at the size they are drawn with on this back buffer,
// in virtual units, so that each starts where the one before it ends.
float Width(const RichStyle& style, const std::string& strText) {
    const FontSpec font = style.Font();
    CFont2D* pFont = g_TextMaster.GetFont(ScaledMenuFont(font, font.m_u32PointSize));
    // A font that cannot be had measures as zero, so the layout goes on without advancing.
    return pFont ? MenuUnitsAcross(static_cast<float>(pFont->GetTextWidth(strText.c_str()))) : 0.0f;
}

float LineHeight(const RichStyle& style) {
    const FontSpec font = style.Font();
    CFont2D* pFont = g_TextMaster.GetFont(ScaledMenuFont(font, font.m_u32PointSize));
    return pFont ? MenuUnitsDown(static_cast<float>(pFont->m_u32LineHeight)) : 0.0f;
}

}  // namespace

CComplexText::CComplexText() = default;

bool CComplexText::Release() {
    m_Pieces.clear();
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CComplexText::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    ReadBlock(*this, buffer);
    // The pieces were laid out in the middle of the block, when Src was read. Shifting them only
    // now makes the position count wherever it stands in the block.
    for (CMenuText& piece : m_Pieces) piece.MoveBy(m_fX, m_fY);
    MarkLoaded();
    return true;
}

bool CComplexText::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Src")) {
        m_strSource = buffer.GetString();
        Layout();
        return true;
    }
    return CMenuObject::ParseKeywords(buffer);
}

void CComplexText::Layout() {
    m_Pieces.clear();
    // Size and bindings are noted before the file is opened, so a file that cannot be read is not
    // tried again every frame, only after one of them changes.
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    m_u16LayoutWidth = mode.m_u16Width;
    m_u16LayoutHeight = mode.m_u16Height;
    m_LayoutBindings = g_Input.m_KeyBindings;
    CDataBuffer file;
    file.AddSingleCharTokens("*<>\\/");
    if (!MenuFileStaysInside(m_strSource) || !file.Open(m_strSource, " \t=")) {
        static std::set<std::string> s_Logged;
        if (s_Logged.insert(m_strSource).second) g_Log.Write("Complex text " + m_strName + ": cannot read " + m_strSource);
        return;
    }
    RichStyle style;
    std::string strLine;
    float fX = 0.0f, fY = 0.0f, fLeft = 0.0f, fRight = MENU_SCREEN_WIDTH;
    // Adds the pending text as a piece in the current style at the pen. It neither clears strLine
    // nor moves fX; the callers do both.
    const auto emit = [&] {
        if (strLine.empty()) return;
        CMenuText piece;
        piece.Create(strLine, style.Font(), style.Color(), fX, fY);
        m_Pieces.push_back(piece);
    };
    const auto lineBreak = [&] {
        emit();
        strLine.clear();
        // The drop is the line height of the style in force at the break, even if the line held
        // larger text.
        fY += LineHeight(style);
        fX = fLeft;
    };
    while (!file.IsEnd() && *file.GetToken() != '\0') {
        if (file.IsKeyword("}")) break;
        if (file.IsKeyword("*")) {
            // Each word is stored with a space after it; "*" takes that space back, so "fire *
            // power" reads "firepower". Right after a tag the line is usually empty and there is
            // nothing to take.
            if (!strLine.empty()) strLine.pop_back();
            continue;
        }
        if (!file.IsKeyword("<")) {
            // Key names go in before measuring, so the wrap counts the name shown and not the
            // action id.
            const std::string strWord = WithBoundKeys(file.GetString(), m_LayoutBindings);
            // The word's own trailing space is not counted. With the right edge at 300, the pen at
            // 200 and 60 pending, a word 40 wide still fits and one 41 wide wraps. Words are never
            // split.
            if (fX + Width(style, strLine) + Width(style, strWord) > fRight) lineBreak();
            strLine += strWord + " ";
            continue;
        }
        // The pending text must become a piece before the tag changes the style, as emit reads the
        // style at the time of the call. The pen then advances by the same text in the same style,
        // before it is cleared.
        emit();
        fX += Width(style, strLine);
        strLine.clear();
        // One flag serves the whole bracket: "</b i>" closes both. A closing tag carries no value,
        // so none is read for it below.
        const bool bClosing = file.IsKeyword("\\") || file.IsKeyword("/");
        while (!file.IsEnd() && !file.IsKeyword(">")) {
            const std::string strTag = file.GetString();
            const auto is = [&strTag](const char* psz) { return EqualsNoCase(strTag.c_str(), psz); };
            if (is("face")) {
                PushOrPop(style.faces, bClosing, bClosing ? std::string() : file.GetString());
            } else if (is("height")) {
                PushOrPop(style.sizes, bClosing, bClosing ? uint16_t{0} : file.GetWord());
            } else if (is("color")) {
                PushOrPop(style.colors, bClosing, bClosing ? 0u : file.GetInt());
            } else if (is("b")) {
                PushOrPop(style.bold, bClosing, uint8_t{1});
            } else if (is("i")) {
                PushOrPop(style.italic, bClosing, uint8_t{1});
            } else if (is("alias")) {
                // The tag switches antialiasing off.
                PushOrPop(style.antialias, bClosing, uint8_t{0});
            } else if (is("p") || is("br")) {
                lineBreak();
            } else if (is("t")) {
                strLine += "    ";
            } else if (is("sp")) {
                strLine += " ";
            } else if (is("left_ext")) {
                // Takes effect at the next line break; the pen stays where it is.
                fLeft = file.GetFloat();
            } else if (is("right_ext")) {
                fRight = file.GetFloat();
            } else if (is("X")) {
                fX = file.GetFloat();
            } else if (is("Y")) {
                fY = file.GetFloat();
            } else {
                FatalError("Unknown tag <%s> in complex text <%s>. FILE: <%s>", strTag.c_str(), m_strName.c_str(),
                           m_strSource.c_str());
            }
        }
    }
    // Text after the last tag or break is still pending here.
    emit();
}

void CComplexText::KeepLayoutCurrent() {
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    if (mode.m_u16Width == m_u16LayoutWidth && mode.m_u16Height == m_u16LayoutHeight &&
        g_Input.m_KeyBindings == m_LayoutBindings)
        return;
    Layout();
    // Fresh pieces stand at the zero origin, so they get the object's full position, not a step.
    for (CMenuText& piece : m_Pieces) piece.MoveBy(m_fX, m_fY);
}

void CComplexText::Render() {
    KeepLayoutCurrent();
    for (CMenuText& piece : m_Pieces) piece.Render();
}

void CComplexText::MoveBy(float fDx, float fDy) {
    CMenuObject::MoveBy(fDx, fDy);
    for (CMenuText& piece : m_Pieces) piece.MoveBy(fDx, fDy);
}

void CComplexText::Update() {
    const float fOldX = m_fX;
    const float fOldY = m_fY;
    // Must come before the base update: new pieces are placed at the old position and then take
    // the step below. If the object goes from 100 to 103, they are placed at 100 and moved by 3;
    // laid out afterwards, they would get the 3 twice.
    KeepLayoutCurrent();
    CMenuObject::Update();
    for (CMenuText& piece : m_Pieces) {
        piece.Update();
        piece.MoveBy(m_fX - fOldX, m_fY - fOldY);
    }
}

// The speed is given for a 640-pixel screen: converted once, and again
// after every change of width.
void CComplexText::PostUpdate() {
    for (CMenuText& piece : m_Pieces) piece.PostUpdate();
    const int32_t s32Width = g_Display.GetDisplayMode().m_u16Width;
    // A speed of 2 at a reference width of 640 becomes 4 at 1280, then 6 if the width changes to
    // 1920.
    if (m_s32RefWidth > 0) m_fSpeed *= static_cast<float>(s32Width) / static_cast<float>(m_s32RefWidth);
    // Storing the width makes the next factor 1; otherwise the speed would be scaled again every
    // frame.
    m_s32RefWidth = s32Width;
}

bool CComplexText::OnEnter() {
    const bool bRestarted = CMenuObject::OnEnter();
    if (m_bResetOnEnter) {
        Layout();
        // The layout dropped any movement made so far, so the pieces begin at the start position.
        for (CMenuText& piece : m_Pieces) piece.MoveBy(m_fStartX, m_fStartY);
    }
    return bRestarted;
}

bool CToolTip::Init(CDataBuffer& buffer) {
    m_strName = buffer.GetString();
    // The condition does the work: reading ends at the first keyword that neither this class nor
    // CAsset takes.
    while (ParseKeywords(buffer)) {
    }
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CToolTip::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Title")) {
        m_strTitle = buffer.GetString();
    } else if (buffer.IsKeyword("Desc")) {
        m_strDescription = buffer.GetString();
    } else {
        return CAsset::ParseKeywords(buffer);
    }
    return true;
}
