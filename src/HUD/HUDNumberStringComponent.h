#pragma once
#include <cstdint>
#include <string>

#include "HUD/HUDComponent.h"

// A number drawn with the frames of a digit image, right-aligned: speeds,
// distances, the score and the match timer.
class CHUDNumberStringComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDNumberStringComponent)

    // Frames of the digit image past the ten digits.
    static constexpr uint16_t FRAME_POINT = 10;
    static constexpr uint16_t FRAME_MINUS = 11;
    static constexpr uint16_t FRAME_COLON = 12;  // also the plus sign
    static constexpr uint32_t MAX_PRECISION = 9;

    CHUDNumberStringComponent();

    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;
    void Draw() override;

    // Shows v in the component's format; hidden components ignore it.
    void SetValue(float v);

    float m_fValue;
    uint32_t m_u32NumChars;
    float m_fTracking;
    float m_fScriptTracking;
    uint32_t m_u32Precision;
    uint32_t m_u32DefaultColor;
    uint32_t m_u32SpecialColor;
    float m_fTextX;
    float m_fTextY;
    float m_fScriptTextX;
    float m_fScriptTextY;
    std::string m_strText;
    uint8_t m_bSpecial;
    uint8_t m_bTimer;
    CDisplayObject2D* m_pDigits;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;

private:
    std::string Format(float v) const;
};
