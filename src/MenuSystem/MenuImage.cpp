/*
 * Draws a scalable menu picture whose tint fades between a rest and a highlight colour, and turns
 * contact with the pointer into highlighting and clicks. Script keywords fill the fields; Update
 * then sets m_bActivated from the pointer and fires the action, and Render reads that flag to
 * choose between the click flash and a fade step. Position is kept in the object's reference
 * resolution and scale relative to the virtual screen, so both are converted to the display mode
 * only when drawing.
 */
#include "MenuSystem/MenuImage.h"

#include "Application/FatalError.h"
#include "Definitions/MenuTables.h"
#include "Display/Display.h"
#include "Display/DisplayObject2D.h"
#include "Display/RenderStates.h"
#include "Input/Input.h"
#include "Platform/Clock.h"

namespace {

// A picture whose fade has not been stepped for longer than this snaps to its rest colour instead
// of resuming an old fade.
constexpr uint32_t COLOR_JUMP_MS = 1000;

}  // namespace

CMenuImage::CMenuImage() { CMenuImage::Reset(); }

bool CMenuImage::Reset() {
    CMenuObject::Reset();
    m_pImage = nullptr;
    m_pAltImage = nullptr;
    m_bVisible = 1;
    m_HighlightColor = MenuColor{};
    m_CurrentColor = MenuColor{};
    m_RestColor = MenuColor{};
    m_u32LastFadeTime = 0;
    m_u32FadeSteps = 10;
    m_fScaleX = m_fScaleY = 1.0f;
    m_s32ScaleType = 2;
    return true;
}

bool CMenuImage::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    MarkLoaded();
    return true;
}

bool CMenuImage::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Display_Object2D")) {
        g_Assets.GetAsset(buffer.GetString(), m_pImage);
        // The same call goes on to the next keyword.
        ParseImageKeyword(buffer);
        return true;
    }
    return ParseImageKeyword(buffer) || CMenuObject::ParseKeywords(buffer);
}

bool CMenuImage::ParseImageKeyword(CDataBuffer& buffer) {
    // width, height and dim divide by the picture's own size, so the script must name the picture
    // before it uses them.
    const auto requireImage = [this](const char* pszFormat) {
        if (!m_pImage) FatalError(pszFormat, m_strName.c_str());
    };
    if (buffer.IsKeyword("Display_Object2D_Alt")) {
        g_Assets.GetAsset(buffer.GetString(), m_pAltImage);
    } else if (buffer.IsKeyword("Scale_Type")) {
        if (buffer.IsKeyword("reletive")) m_s32ScaleType = 0;
        else if (buffer.IsKeyword("absolute")) m_s32ScaleType = 1;
        else if (buffer.IsKeyword("propotional")) m_s32ScaleType = 2;
    } else if (buffer.IsKeyword("Diffuse")) {
        // Diffuse and Color both write the current colour, so the later of the two decides it
        // until OnEnter puts the rest colour back.
        m_HighlightColor = m_CurrentColor = ReadMenuColor(buffer);
    } else if (buffer.IsKeyword("Color")) {
        m_CurrentColor = m_RestColor = ReadMenuColor(buffer);
    } else if (buffer.IsKeyword("Fade_Steps")) {
        m_u32FadeSteps = buffer.GetInt();
    } else if (buffer.IsKeyword("Scale_XY")) {
        m_fScaleX = buffer.GetFloat();
        m_fScaleY = buffer.GetFloat();
    } else if (buffer.IsKeyword("width")) {
        requireImage("CMenuImage::Parse.width - No Display Object has been assigned to image %s");
        // A width of 320 on a picture 64 wide gives a scale of 5; the minimum of 1 keeps a
        // zero-sized picture from dividing by zero.
        m_fScaleX = buffer.GetFloat() / static_cast<float>(std::max<uint32_t>(m_pImage->m_u32Width, 1));
    } else if (buffer.IsKeyword("height")) {
        requireImage("CMenuImage::Parse.height - No Display Object has been assigned to image %s");
        m_fScaleY = buffer.GetFloat() / static_cast<float>(std::max<uint32_t>(m_pImage->m_u32Height, 1));
    } else if (buffer.IsKeyword("dim")) {
        requireImage("CMenuImage::Parse.dim - No Display Object has been assigned to menu image %s");
        m_fScaleX = buffer.GetFloat() / static_cast<float>(std::max<uint32_t>(m_pImage->m_u32Width, 1));
        m_fScaleY = buffer.GetFloat() / static_cast<float>(std::max<uint32_t>(m_pImage->m_u32Height, 1));
    } else if (buffer.IsKeyword("Flip_X")) {
        // A flip only negates the scale read so far, so a later width, dim or Scale_X replaces it.
        m_fScaleX = -m_fScaleX;
    } else if (buffer.IsKeyword("Flip_Y")) {
        m_fScaleY = -m_fScaleY;
    } else if (buffer.IsKeyword("Scale_X")) {
        m_fScaleX = buffer.GetFloat();
    } else if (buffer.IsKeyword("Scale_Y")) {
        m_fScaleY = buffer.GetFloat();
    } else if (buffer.IsKeyword("Update_Scale_X")) {
        m_fScaleX *= buffer.GetFloat();
    } else if (buffer.IsKeyword("Upudate_Scale_Y")) {
        m_fScaleY *= buffer.GetFloat();
    } else if (buffer.IsKeyword("Visible")) {
        m_bVisible = buffer.ReadBool();
    } else {
        return false;
    }
    return true;
}

bool CMenuImage::OnEnter() {
    m_CurrentColor = m_RestColor;
    return CMenuObject::OnEnter();
}

void CMenuImage::Update() {
    if (!m_bVisible) return;
    CMenuObject::Update();
    // Movement has already run by now; these conditions only stop the pointer handling. A current
    // alpha of exactly 0 makes the picture unclickable.
    if (IsLocked() || !m_pImage || m_s32Action == BUTTON_ACTION_NONE || m_CurrentColor.a == 0.0f || !m_bInteractive)
        return;
    // Kept before the flag is cleared, so that LightUnderPointer can tell the pointer arriving
    // from the pointer staying and plays its sound once.
    const bool bWasActivated = m_bActivated != 0;
    m_bActivated = 0;
    const float fW = m_fScaleX * static_cast<float>(m_pImage->m_u32Width);
    const float fH = m_fScaleY * static_cast<float>(m_pImage->m_u32Height);
    if (!PointerOver(fW, fH)) return;
    // An item with the activate action still fires below, but does not light itself.
    if (m_s32Action != BUTTON_ACTION_ACTIVATE) LightUnderPointer(bWasActivated);
    FireOnClick();
}

void CMenuImage::FadeStep() {
    const uint32_t u32Now = plat::TimeMs();
    if (u32Now - m_u32LastFadeTime > COLOR_JUMP_MS) m_CurrentColor = m_RestColor;
    FadeHighlight(u32Now, m_CurrentColor, m_HighlightColor, m_RestColor, m_u32FadeSteps, m_u32LastFadeTime);
}

void CMenuImage::Render() {
    if (!m_bVisible) return;
    CDisplayObject2D* pImage = IsLocked() ? m_pAltImage : m_pImage;
    if (!pImage) return;
    ApplyStateBlockObject2D();
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const float fW = static_cast<float>(mode.m_u16Width);
    const float fH = static_cast<float>(mode.m_u16Height);
    // With a reference width of 640 and a display 1280 wide, an x of 100 is drawn at pixel 200.
    pImage->SetPosition(static_cast<int32_t>(m_fX / static_cast<float>(m_s32RefWidth) * fW),
                        static_cast<int32_t>(m_fY / static_cast<float>(m_s32RefHeight) * fH));
    pImage->SetScale(fW * m_fScaleX / MENU_SCREEN_WIDTH, fH * m_fScaleY / MENU_SCREEN_HEIGHT);
    // The flash replaces the fade step for this frame; later frames fade on from the flash colour.
    if (m_bActivated && IsNewPress(g_Input.m_Mouse.m_u8History[0]) && m_s32Action != BUTTON_ACTION_ROLL_OVER) {
        m_CurrentColor = MenuClickFlash(m_HighlightColor);
    } else {
        FadeStep();
    }
    pImage->m_D3DCDiffuseColor = MenuColorToArgb(m_CurrentColor);
    pImage->Draw();
    // Other users share the display object.
    pImage->m_D3DCDiffuseColor = 0xFFFFFFFF;
    pImage->SetScale(1.0f, 1.0f);
}
