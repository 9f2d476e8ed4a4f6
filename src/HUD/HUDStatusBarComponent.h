#pragma once
#include <cstdint>

#include "HUD/HUDComponent.h"

// A meter: the component's image is its frame, and a bar image inside it
// grows or shrinks one pixel per 5 ms toward the value's length.
class CHUDStatusBarComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDStatusBarComponent)

    // Milliseconds the bar takes per pixel.
    static constexpr uint32_t STEP_MS = 5;

    CHUDStatusBarComponent();

    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;
    void Draw() override;
    // Moves the meter; the bar keeps its place inside it.
    void SetPos(int32_t x, int32_t y) override;

    // Animated: the bar moves toward v.
    void SetValue(float v);
    // The bar shows v at once.
    void SetValueNow(float v);
    // Empty and at rest.
    void ResetAnimation();

    CDisplayObject2D* m_pBarImage;
    uint32_t m_u32LastStepMs;
    float m_fValue;
    float m_fMaximum;
    int32_t m_s32FullLength;
    int32_t m_s32ScriptFullLength;
    int32_t m_s32ShownLength;
    int32_t m_s32TargetLength;
    int32_t m_s32Direction;
    int32_t m_s32BarX;
    int32_t m_s32BarY;
    int32_t m_s32ScriptBarX;
    int32_t m_s32ScriptBarY;
    uint8_t m_bVertical;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;

private:
    // The bar's length for v of the maximum, 0 to the full length.
    int32_t LengthFor(float v) const;
};
