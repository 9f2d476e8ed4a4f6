#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HUD/HUDComponent.h"
#include "HUD/HUDText.h"

// The message box: a ring of word-wrapped messages, drawn oldest first. A
// message that finds too few free rows drops the oldest messages whole, so
// no message is left showing only its end.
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

    // Adds the text as one message: one row, or several when it is wider
    // than a row.
    void AddLine(const std::string& text);
    // "sender: text".
    void AddMessage(const std::string& sender, const std::string& text);
    // The character's short name, ": " and the text; a character the name
    // table does not have gives no name.
    void AddCharacterMessage(uint32_t character, const std::string& text);
    void Clear();
    // Pixels from one row's top to the next one's.
    uint32_t RowStep() const;

    // Set by the QUORVEX_LOG_HUD_TEXT hook: every message a text box takes
    // also goes to log.txt, so runs without a screen can be checked.
    static bool m_bLogLines;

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
    // By row: the row holds the first line of a message.
    std::vector<uint8_t> m_RowStartsMessage;
    uint32_t m_u32RowsInUse;
    HUDFont m_Font;
    uint8_t m_bNotFull;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;

private:
    void AddMessageLines(const std::vector<std::string>& lines);
    void DropOldestMessage();
};
