#pragma once
#include <cstdint>
#include <string>

#include "HUD/HUDComponent.h"
#include "HUD/HUDText.h"

// One line of text: names, labels and short messages.
class CHUDSimpleTextComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDSimpleTextComponent)

    CHUDSimpleTextComponent();

    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;
    // Queues the text; the image is not drawn.
    void Draw() override;

    void SetString(const std::string& text) { m_strText = text; }

    uint32_t m_u32TextColor;
    HUDFont m_Font;
    std::string m_strText;
    // The pixels the text may take, from "Max_Width" (0: no limit); a
    // longer text is drawn smaller to fit.
    float m_fRoom;
    float m_fScriptRoom;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;
};
