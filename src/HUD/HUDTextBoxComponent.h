#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HUD/HUDComponent.h"
#include "HUD/HUDText.h"

// The message box: a ring of word-wrapped lines, the newest overwriting the
// oldest once every row is used, drawn oldest first.
class CHUDTextBoxComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDTextBoxComponent)

    CHUDTextBoxComponent();

    bool Reset() override;
    bool Release() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;
    void Draw() override;

    // Adds the text as one line, or as several when it is wider than a row.
    void AddLine(const std::string& text);
    // "sender: text".
    void AddMessage(const std::string& sender, const std::string& text);
    // The character's short name, ": " and the text; a character the name
    // table does not have gives no name.
    void AddCharacterMessage(uint32_t character, const std::string& text);
    void Clear();

    uint32_t m_u32NumRows;
    uint32_t m_u32Head;
    uint32_t m_u32Tail;
    int32_t m_s32RowWidth;
    uint32_t m_u32ScriptRowWidth;
    uint32_t m_u32TextColor;
    float m_fTextX;
    float m_fTextY;
    float m_fScriptTextX;
    float m_fScriptTextY;
    std::vector<std::string> m_Rows;
    HUDFont m_Font;
    uint8_t m_bNotFull;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;

private:
    void AddOneLine(const std::string& line);
};
