/*
 * Turns scripted menu text into lines that are measured, lit, clicked and drawn at the current
 * back buffer's size. A block is read keyword by keyword, then FinishBlock records the nominal
 * size and settles the centring. Scaled fonts are worked out from that nominal size at each use,
 * so they follow a changed display mode. Update measures the text in virtual units and tests the
 * pointer against it, while Render works out the pixel position and the colour. The special kind
 * shares the style keywords and the drawing, but takes its words from the game state in Render.
 */
#include "MenuSystem/MenuText.h"

#include <algorithm>
#include <cmath>

#include "Application/Campaign.h"
#include "Application/GameSetup.h"
#include "Definitions/Characters.h"
#include "Definitions/MenuTables.h"
#include "Display/Display.h"
#include "Display/Font2D.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "Input/Input.h"
#include "Input/KeyNames.h"
#include "MenuSystem/MenuSeams.h"
#include "Platform/Clock.h"
#include "Ships/Ship.h"

namespace {

// The name rich-text pieces get: a placeholder no script uses.
constexpr const char* CREATED_TEXT_NAME = "\x8B\x90\x93\xFB\x82\xB7\x82\xAB";

float BackBufferWidth() { return static_cast<float>(g_Display.GetDisplayMode().m_u16Width); }
float BackBufferHeight() { return static_cast<float>(g_Display.GetDisplayMode().m_u16Height); }

int32_t Round(float f) { return static_cast<int32_t>(std::lround(f)); }

// A font that cannot be had counts as zero width, so centring with it starts the text at the
// middle of the screen.
uint32_t TextWidth(const FontSpec& font, const std::string& strText) {
    CFont2D* pFont = g_TextMaster.GetFont(font);
    return pFont ? pFont->GetTextWidth(strText.c_str()) : 0;
}

}  // namespace

// The virtual screen is stretched to the back buffer on each axis by its
// own factor; a font grows with the smaller of the two, so that a text
// keeps within the room the menus give it on a screen that is not 4:3 as
// well (a 1280x1024 one is stretched more down than across).
uint32_t ScaledMenuFontSize(uint32_t u32NominalSize) {
    // At 1280x1024 the factors are 2.0 and about 2.13, so a 10 point font becomes 20. With a zero
    // width or height there is nothing to scale by, and the nominal size comes back unchanged.
    const float fWidth = BackBufferWidth(), fHeight = BackBufferHeight();
    if (fWidth <= 0.0f || fHeight <= 0.0f) return u32NominalSize;
    const float fScale = std::min(fWidth / MENU_SCREEN_WIDTH, fHeight / MENU_SCREEN_HEIGHT);
    return static_cast<uint32_t>(Round(static_cast<float>(u32NominalSize) * fScale));
}

FontSpec ScaledMenuFont(const FontSpec& font, uint32_t u32NominalSize) {
    FontSpec scaled = font;
    scaled.m_u32PointSize = ScaledMenuFontSize(u32NominalSize);
    return scaled;
}

float MenuUnitsAcross(float fPixels) {
    const float fWidth = BackBufferWidth();
    return fWidth > 0.0f ? fPixels * MENU_SCREEN_WIDTH / fWidth : fPixels;
}

float MenuUnitsDown(float fPixels) {
    const float fHeight = BackBufferHeight();
    return fHeight > 0.0f ? fPixels * MENU_SCREEN_HEIGHT / fHeight : fPixels;
}

float MenuPixelAcross(float fUnits) { return SnapMenuPixel(fUnits * BackBufferWidth() / MENU_SCREEN_WIDTH); }

float MenuPixelDown(float fUnits) { return SnapMenuPixel(fUnits * BackBufferHeight() / MENU_SCREEN_HEIGHT); }

// A fraction of exactly one half goes down, unlike with std::lround: 10.5 gives 10 and 10.6 gives
// 11. Flooring works the same below zero, so -1.5 gives -2.
float SnapMenuPixel(float fPixels) {
    return std::floor(fPixels) + (fPixels - std::floor(fPixels) > 0.5f ? 1.0f : 0.0f);
}

CMenuText::CMenuText() { CMenuText::Reset(); }

bool CMenuText::Reset() {
    CMenuObject::Reset();
    m_Font = FontSpec{};
    m_Font.m_strFaceName = "verdana";
    m_Font.m_u32PointSize = 10;
    m_strText.clear();
    m_strWithKeys.clear();
    m_u32NominalSize = m_Font.m_u32PointSize;
    m_bVisible = 1;
    m_s32Width = m_s32Height = 0;
    m_HighlightColor = m_CurrentColor = m_RestColor = MenuColor{};
    m_u32LastFadeTime = 0;
    m_u32FadeSteps = 10;
    m_bWrap = 0;
    m_u32WrapWidth = 0;
    m_bCentreWhenRead = 0;
    return true;
}

bool CMenuText::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    FinishBlock();
    MarkLoaded();
    return true;
}

// A text 200 units wide starts at (640 - 200) / 2 = 220. All three fields get the same value, so a
// later mismatch with m_fCentredX shows that something else has moved the text.
void CMenuText::CentreAcross() {
    m_fStartX = m_fX = m_fCentredX = (MENU_SCREEN_WIDTH - static_cast<float>(TextWidth(m_Font, m_strText))) / 2.0f;
}

// A face, size or text named after "center_h" still counts: the text is
// centred for the font and words it is drawn with.
void CMenuText::FinishBlock() {
    // The scaling methods put their size into copies, so m_Font stays at this nominal size, and
    // widths measured with it are in virtual units.
    m_u32NominalSize = m_Font.m_u32PointSize;
    // A position given after it wins, as it always did.
    if (m_bCentreWhenRead && m_fStartX == m_fCentredX && m_fX == m_fCentredX) CentreAcross();
    m_bCentreWhenRead = 0;
}

// Does for a ready-made text what Init does for a scripted one. An already created text is refused
// before any field changes. All three colours start equal, so the highlight looks no different
// from rest unless a caller changes one.
bool CMenuText::Create(const std::string& strText, const FontSpec& font, uint32_t u32Argb, float fX, float fY) {
    if (m_bCreated) return false;
    m_strName = CREATED_TEXT_NAME;
    m_strText = strText;
    m_Font = font;
    m_fX = fX;
    m_fY = fY;
    m_HighlightColor = m_RestColor = m_CurrentColor = MenuColorFromArgb(u32Argb);
    m_u32NominalSize = font.m_u32PointSize;
    MarkLoaded();
    return true;
}

bool CMenuText::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("string")) {
        // m_strData keeps the script's words even when the shown text has key names put in. A text
        // that names no keys empties m_strWithKeys, so a template left by an earlier "string"
        // cannot overwrite the new words.
        m_strText = m_strData = buffer.GetString();
        m_strWithKeys = NamesBoundKeys(m_strText) ? m_strText : std::string();
        ShowBoundKeys();
        return true;
    }
    return ParseStyleKeyword(buffer) || CMenuObject::ParseKeywords(buffer);
}

// Returns false for a keyword it does not know, which lets the callers go on to the base object's
// parser.
bool CMenuText::ParseStyleKeyword(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Font")) {
        m_Font.m_strFaceName = buffer.GetString();
    } else if (buffer.IsKeyword("Anti_Alias")) {
        m_Font.m_bAntialias = buffer.ReadBool();
    } else if (buffer.IsKeyword("Bold")) {
        m_Font.m_bBold = buffer.ReadBool();
    } else if (buffer.IsKeyword("Italic")) {
        m_Font.m_bItalic = buffer.ReadBool();
    } else if (buffer.IsKeyword("Height")) {
        m_Font.m_u32PointSize = buffer.GetInt();
    } else if (buffer.IsKeyword("Diffuse")) {
        // "Diffuse" and "color" both set the current colour, so the later of the two in the block
        // decides it until OnEnter puts it back to the rest colour.
        m_HighlightColor = m_CurrentColor = ReadMenuColor(buffer);
    } else if (buffer.IsKeyword("color")) {
        m_RestColor = m_CurrentColor = ReadMenuColor(buffer);
    } else if (buffer.IsKeyword("Fade_Steps")) {
        m_u32FadeSteps = buffer.GetInt();
    } else if (buffer.IsKeyword("center_h")) {
        m_s32XMode = 2;
        m_bCentreWhenRead = 1;
        // Centred at once, although the font may still change, so that a position read later in
        // the block differs from m_fCentredX and FinishBlock leaves it alone.
        CentreAcross();
    } else if (buffer.IsKeyword("re_center")) {
        // Changes only the centring modes; the position stays as it was read. Mode 2 across is
        // what DrawText and ShowBoundKeys test for.
        m_s32XMode = m_s32YMode = buffer.ReadBool() ? 2 : 0;
    } else if (buffer.IsKeyword("visible")) {
        m_bVisible = buffer.ReadBool();
    } else if (buffer.IsKeyword("wrap")) {
        m_bWrap = buffer.ReadBool();
    } else if (buffer.IsKeyword("wrap_ext")) {
        m_u32WrapWidth = buffer.GetInt();
    } else {
        return false;
    }
    return true;
}

FontSpec CMenuText::ScaledFont() const { return ScaledMenuFont(m_Font, m_u32NominalSize); }

// Measures the font at its drawn size and converts back, because glyph widths need not grow in
// step with the point size. On a back buffer 1280 wide, 300 pixels become 150 units. The result
// matches the drawn text, which the pointer test depends on.
int32_t CMenuText::ScaledWidth() const {
    if (BackBufferWidth() <= 0.0f) return 0;
    return Round(MenuUnitsAcross(static_cast<float>(TextWidth(ScaledFont(), m_strText))));
}

int32_t CMenuText::ScaledLineHeight() const {
    CFont2D* pFont = g_TextMaster.GetFont(ScaledFont());
    if (!pFont || BackBufferHeight() <= 0.0f) return 0;
    return Round(MenuUnitsDown(static_cast<float>(pFont->m_u32LineHeight)));
}

FontSpec CMenuText::NominalFont() const {
    FontSpec font = m_Font;
    font.m_u32PointSize = m_u32NominalSize;
    return font;
}

uint32_t CMenuText::NominalLineHeight() const {
    CFont2D* pFont = g_TextMaster.GetFont(NominalFont());
    return pFont ? pFont->m_u32LineHeight : 0;
}

uint32_t CMenuText::NominalWidth() const { return TextWidth(NominalFont(), m_strText); }

// Starts the menu from the rest colour, so a highlight left from the last visit does not show
// while it fades out.
bool CMenuText::OnEnter() {
    m_CurrentColor = m_RestColor;
    return CMenuObject::OnEnter();
}

// Builds from the kept template rather than from the shown text, whose key names have already been
// filled in. Whether the text is centred has to be found out before the words change, since
// CentreAcross then moves all the positions it is judged by.
void CMenuText::ShowBoundKeys() {
    if (m_strWithKeys.empty()) return;
    std::string strShown = WithBoundKeys(m_strWithKeys, g_Input.m_KeyBindings);
    if (strShown == m_strText) return;
    // A centred text stays centred on the words it now shows.
    const bool bCentred = m_s32XMode == 2 && m_fX == m_fCentredX && m_fStartX == m_fCentredX;
    m_strText = std::move(strShown);
    if (bCentred) CentreAcross();
}

void CMenuText::Update() {
    if (!m_bVisible || IsLocked()) return;
    ShowBoundKeys();
    CMenuObject::Update();
    // Empty, actionless, non-interactive and fully transparent texts all stop here, before any
    // measuring or clicking.
    if (m_strText.empty() || m_s32Action == BUTTON_ACTION_NONE || !m_bInteractive || m_CurrentColor.a == 0.0f) {
        // The pointer cannot light it, so whatever lit it was its link; a
        // lit flag kept from the link would light the link's group again in
        // every frame after the pointer left it.
        m_bActivated = 0;
        return;
    }
    // Measured again each frame, because the words, the font or the display mode may have changed
    // since the last one.
    m_s32Width = ScaledWidth();
    m_s32Height = ScaledLineHeight();
    if (!PointerOver(static_cast<float>(m_s32Width), static_cast<float>(m_s32Height))) {
        m_bActivated = 0;
        return;
    }
    // The old lit flag is passed in, and the press time restarts only when the call returns true.
    // FireOnClick is reached only with the pointer over the text.
    if (LightUnderPointer(m_bActivated != 0)) m_u32PressTime = plat::TimeMs();
    FireOnClick();
}

void CMenuText::Render() {
    if (!m_bVisible || IsLocked()) return;
    ShowBoundKeys();
    DrawText();
}

void CMenuText::DrawText() {
    ApplyStateBlockFont();
    const float fWidth = BackBufferWidth();
    const FontSpec scaled = ScaledFont();
    // The place is stretched by each axis's own factor while the font takes the smaller one, so on
    // a wide screen the text comes out narrower than the space it was laid out for. The correction
    // for centred texts below makes up for that.
    float fX = m_fX * fWidth / MENU_SCREEN_WIDTH;
    const float fY = m_fY * BackBufferHeight() / MENU_SCREEN_HEIGHT;
    if (m_s32XMode == 2) {
        // Stays centred where a linearly scaled text would have its centre.
        FontSpec nominal = m_Font;
        nominal.m_u32PointSize = m_u32NominalSize;
        const float fScaledWidth = static_cast<float>(TextWidth(scaled, m_strText));
        const float fNominalWidth = static_cast<float>(TextWidth(nominal, m_strText));
        // At 1920x1080 a text 100 units wide starts at 270, which is pixel 810. Stretched linearly
        // it would be 300 pixels wide, but at a scale of 2.25 it may measure 225, so the start
        // moves right by 37.5 and the centre stays at 960.
        fX -= (fScaledWidth - fNominalWidth * fWidth / MENU_SCREEN_WIDTH) / 2.0f;
    }
    // A new press on a lit text shows the flash colour in place of a fade step. Roll-over texts
    // are left out and keep fading.
    if (m_bActivated && IsNewPress(g_Input.m_Mouse.m_u8History[0]) && m_s32Action != BUTTON_ACTION_ROLL_OVER) {
        m_CurrentColor = MenuClickFlash(m_HighlightColor);
    } else {
        FadeHighlight(plat::TimeMs(), m_CurrentColor, m_HighlightColor, m_RestColor, m_u32FadeSteps, m_u32LastFadeTime);
    }
    g_TextMaster.TextOut(m_strText.c_str(), SnapMenuPixel(fX), SnapMenuPixel(fY), MenuColorToArgb(m_CurrentColor), scaled, TEXT_ALL_CHARS,
                         true);
}

CSpecialMenuText::CSpecialMenuText() { CSpecialMenuText::Reset(); }

bool CSpecialMenuText::Reset() {
    CMenuText::Reset();
    m_s32SpecialText = 0;
    return true;
}

bool CSpecialMenuText::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    FinishBlock();
    MarkLoaded();
    return true;
}

// Here "string" names an entry of SPECIAL_TEXTS and is not shown as it stands.
// CMenuText::ParseKeywords is passed over for that reason, so m_strWithKeys stays empty and
// ShowBoundKeys never replaces the computed words.
bool CSpecialMenuText::ParseKeywords(CDataBuffer& buffer) {
    bool bKnown = true;
    if (buffer.IsKeyword("string")) {
        m_s32SpecialText = LookupNameValue(buffer.GetString(), SPECIAL_TEXTS);
    } else {
        bKnown = ParseStyleKeyword(buffer) || CMenuObject::ParseKeywords(buffer);
    }
    // Taken after every keyword, so the nominal size is already right while the block is still
    // being read.
    m_u32NominalSize = m_Font.m_u32PointSize;
    return bKnown;
}

std::string CSpecialMenuText::CurrentText() const {
    const auto characterName = [](int32_t s32Character) -> std::string {
        // An id outside the table, negative ones included, gives an empty name, and Render then
        // draws nothing.
        if (s32Character < 0 || static_cast<size_t>(s32Character) >= CHARACTER_NAMES.size()) return {};
        return CHARACTER_NAMES[static_cast<size_t>(s32Character)];
    };
    switch (m_s32SpecialText) {
        case SPECIAL_TEXT_PLAYER_NAME:
            return characterName(g_MenuSeams.PlayerCharacter());
        case SPECIAL_TEXT_OPPONENT_NAME: {
            // "NONE", "RANDOM" and campaign set-ups name no stored ship.
            CShip* pShip = nullptr;
            g_Assets.GetAsset(g_GameSettings.m_strOpponentShips[1], pShip, false);
            return pShip ? characterName(pShip->m_s32CharacterId) : std::string();
        }
        case SPECIAL_TEXT_LEVEL_NAME: {
            const std::string strLevel = g_MenuSeams.RunningLevelName();
            // An empty name stays empty and gets no quotes; a bare pair of quotes would count as
            // text and be drawn.
            return strLevel.empty() ? strLevel : "\"" + strLevel + "\"";
        }
        case SPECIAL_TEXT_CAMPAIGN_NAME:
            return g_Campaign.m_strTitle;
        case SPECIAL_TEXT_STAGE:
            // Counted from 1, as the player reads it.
            return std::to_string(g_Campaign.m_u8CurrentStage + 1);
        case SPECIAL_TEXT_QUOTE:
            return g_Campaign.m_strQuote;
        case SPECIAL_TEXT_AUTHOR:
            return g_Campaign.m_strQuoteOrigin;
        case SPECIAL_TEXT_STAGE_WIN:
        case SPECIAL_TEXT_STAGE_LOSE:
        case SPECIAL_TEXT_STAGE_SHIPS: {
            // The stage index can lie past the end, for instance when no stages are loaded, so it
            // is checked before it is used.
            if (g_Campaign.m_u8CurrentStage >= g_Campaign.m_Stages.size()) return {};
            const GameSettings& stage = g_Campaign.m_Stages[g_Campaign.m_u8CurrentStage].m_Settings;
            return StageRuleText(stage, m_s32SpecialText == SPECIAL_TEXT_STAGE_WIN    ? StageRule::Win
                                        : m_s32SpecialText == SPECIAL_TEXT_STAGE_LOSE ? StageRule::Lose
                                                                                      : StageRule::Ships);
        }
        default:
            return {};
    }
}

void CSpecialMenuText::Render() {
    if (!m_bVisible || IsLocked()) return;
    // The words are stored before the empty check, so once the game has nothing to show, the
    // inherited Update also sees an empty text and drops the highlight and the click.
    m_strText = CurrentText();
    if (m_strText.empty()) return;
    DrawText();
}
