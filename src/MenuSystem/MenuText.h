#pragma once
#include <cstdint>
#include <string>

#include "Display/FontSpec.h"
#include "MenuSystem/MenuColor.h"
#include "MenuSystem/MenuObject.h"

// The size a menu font given in points for the 640x480 virtual screen is
// drawn with on the current back buffer, and the way back from back-buffer
// pixels to virtual units. Everything that measures menu text for its room
// measures it at this size.
uint32_t ScaledMenuFontSize(uint32_t u32NominalSize);
FontSpec ScaledMenuFont(const FontSpec& font, uint32_t u32NominalSize);
float MenuUnitsAcross(float fPixels);
float MenuUnitsDown(float fPixels);
// The back-buffer pixel a menu text at this virtual place is drawn from.
float MenuPixelAcross(float fUnits);
float MenuPixelDown(float fUnits);
// The whole pixel a text drawn from this place starts at.
float SnapMenuPixel(float fPixels);

// A line of text that lights up under the pointer and fires its action when
// clicked. Its font size is given for a 480-line screen and scaled to the
// back buffer every frame.
class CMenuText : public CMenuObject {
public:
    ASSET_TYPE_NAME(CMenuText)

    CMenuText();
    bool Reset() override;
    void Render() override;
    bool OnEnter() override;
    void Update() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    void SetText(const std::string& strText) {
        m_strText = strText;
        m_strWithKeys.clear();
    }
    // A ready-made text for the rich-text layout; false when already created.
    bool Create(const std::string& strText, const FontSpec& font, uint32_t u32Argb, float fX, float fY);

    // The font request at the size for the current back buffer.
    FontSpec ScaledFont() const;
    // The text's width at the scaled size, in virtual units, rounded.
    int32_t ScaledWidth() const;
    // One line of the scaled font, in virtual units, rounded.
    int32_t ScaledLineHeight() const;
    // The font at its nominal size, which is also its size in virtual
    // units, and one line of it.
    FontSpec NominalFont() const;
    uint32_t NominalLineHeight() const;
    // The text's width in that font.
    uint32_t NominalWidth() const;
    // A copy of a base starts where its base started.
    void OnBaseCopied() {
        m_fX = m_fStartX;
        m_fY = m_fStartY;
    }

    FontSpec m_Font;
    std::string m_strText;
    // The script's text when it names keys by their actions
    // ("[MENU_SHOW] back"): the text shown follows the bindings, so a
    // rebound key is named as it is now bound. Empty for other texts.
    std::string m_strWithKeys;
    uint32_t m_u32NominalSize;
    uint8_t m_bVisible;
    int32_t m_s32Width, m_s32Height;
    MenuColor m_HighlightColor;
    MenuColor m_CurrentColor;
    MenuColor m_RestColor;
    // System-timer milliseconds.
    uint32_t m_u32LastFadeTime;
    uint32_t m_u32FadeSteps;
    uint8_t m_bWrap;
    uint32_t m_u32WrapWidth;

protected:
    // The text shown, made again from the bindings when it names keys.
    void ShowBoundKeys();
    // Every text keyword but "string", which the kinds read their own way.
    bool ParseStyleKeyword(CDataBuffer& buffer);
    // The end of a block: the nominal size, and the centring "center_h" asked
    // for, done again for the block's final font and text.
    void FinishBlock();
    void CentreAcross();
    uint8_t m_bCentreWhenRead = 0;
    float m_fCentredX = 0.0f;
    // The drawing steps once the text is known to show.
    void DrawText();
};

// A text computed from the game state when it is drawn.
class CSpecialMenuText : public CMenuText {
public:
    ASSET_TYPE_NAME(CSpecialMenuText)

    CSpecialMenuText();
    bool Reset() override;
    void Render() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // What the text shows now; empty when the game has nothing to show.
    std::string CurrentText() const;

    int32_t m_s32SpecialText;
};
