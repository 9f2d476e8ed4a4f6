#pragma once
#include <cstdint>
#include <string>

#include "HUD/HUDComponent.h"
#include "HUD/HUDText.h"

class CFullKeyboard;

// An editable line after a prefix: the chat line. The component's image is
// the text cursor.
class CHUDTextInputComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDTextInputComponent)

    static constexpr uint32_t MAX_LENGTH = 63;
    // HandleKey's answers.
    static constexpr int32_t KEY_NONE = 0;
    static constexpr int32_t KEY_SUBMITTED = 1;
    static constexpr int32_t KEY_CANCELLED = 2;

    CHUDTextInputComponent();

    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;
    void Draw() override;

    // Shows an empty line and takes the keyboard for text entry.
    void Open();
    void Clear();
    // Edits the line with this frame's keys: KEY_SUBMITTED for Enter on a
    // line with text, KEY_CANCELLED for Escape or Enter on an empty line.
    // Keys in the first 150 ms after Open are not taken.
    int32_t HandleKey();

    std::string m_strPrefix;
    uint32_t m_u32PrefixColor;
    uint32_t m_u32TextColor;
    HUDFont m_Font;
    uint32_t m_u32Cursor;
    std::string m_strText;
    CFullKeyboard* m_pKeyboard;
    uint32_t m_u32OpenedMs;
    uint8_t m_bShowCursorImage;
    uint32_t m_u32MaxLength;
    // Pixels the text after the prefix may take (0: no limit); a longer
    // text is drawn smaller to fit, and a line being typed that is too long
    // even so shows the part around the caret.
    float m_fRoom;
    // "Max_Width": the whole line's room, prefix and text, in script units
    // (0: none), so a line shares its row with what stands after it.
    float m_fScriptRoom;

protected:
    const char* GetBlockKeyword() const override;
    void FinishInit() override;
};
