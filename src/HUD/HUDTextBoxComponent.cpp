/*
 * Keeps messages in a fixed ring of rows and draws them from the oldest down. AddMessage and
 * AddCharacterMessage build a string for AddLine, which wraps it to the row width and passes the
 * lines to AddMessageLines; that frees whole messages at the head until the lines fit. m_u32Head,
 * m_u32RowsInUse and the marks in m_RowStartsMessage describe the ring together and must change
 * together. FinishInit allocates the rows, and until then added text is ignored.
 */
#include "HUD/HUDTextBoxComponent.h"

#include <algorithm>

#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/WordWrap.h"
#include "Definitions/Characters.h"
#include "Definitions/HUDNames.h"
#include "Display/Font2D.h"
#include "HUD/HUDScript.h"

bool CHUDTextBoxComponent::m_bLogLines = false;

CHUDTextBoxComponent::CHUDTextBoxComponent() { Reset(); }

bool CHUDTextBoxComponent::Reset() {
    m_u32NumRows = 0;
    m_u32Head = m_u32Tail = 0;
    m_s32RowWidth = 0;
    m_u32ScriptRowWidth = 0;
    m_u32TextColor = 0xFFFFFFFF;
    m_fTextX = m_fTextY = m_fScriptTextX = m_fScriptTextY = 0.0f;
    m_Rows.clear();
    m_RowStartsMessage.clear();
    m_u32RowsInUse = 0;
    m_Font = HUDFont{};
    m_bNotFull = 1;
    return CHUDComponent::Reset();
}

// m_u32NumRows keeps its value here, so code that walks the rows must also look at the size of
// m_Rows.
bool CHUDTextBoxComponent::Release() {
    m_Rows.clear();
    m_RowStartsMessage.clear();
    return CHUDComponent::Release();
}

const char* CHUDTextBoxComponent::GetBlockKeyword() const { return HUD_KEYWORD_TEXTBOX; }

bool CHUDTextBoxComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_FONT)) {
        ReadFontSpec(buffer, m_Font.m_Spec, m_Font.m_u32ScriptSize);
    } else if (buffer.IsKeyword(HUD_KEYWORD_ROWS)) {
        m_u32NumRows = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_ROW_WIDTH)) {
        m_u32ScriptRowWidth = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_OFFSET)) {
        m_fScriptTextX = buffer.GetFloat();
        m_fScriptTextY = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_COLOR)) {
        m_u32TextColor = ReadColor(buffer);
    } else {
        return false;
    }
    return true;
}

bool CHUDTextBoxComponent::Verify() {
    // The row count also divides in the ring's index arithmetic, so it may not be 0.
    return CHUDComponent::Verify() && !m_Font.m_Spec.m_strFaceName.empty() && m_Font.m_u32ScriptSize != 0 &&
           m_u32NumRows != 0 && m_u32ScriptRowWidth != 0;
}

void CHUDTextBoxComponent::FinishInit() {
    m_fScriptTextX += static_cast<float>(m_s32BaseX);
    m_fScriptTextY += static_cast<float>(m_s32BaseY);
    m_fTextX = m_fScriptTextX;
    m_fTextY = m_fScriptTextY;
    m_s32RowWidth = TruncToInt(static_cast<float>(m_u32ScriptRowWidth));
    AllocateOrFail(m_Rows, m_u32NumRows, "CHUDTextBoxComponent::Init : Unable to allocate enough memory for text box");
    // One mark per row, at the same index as m_Rows.
    m_RowStartsMessage.assign(m_Rows.size(), 0);
    Clear();
    m_Font.Fit();
}

// Rows already in the box keep the line breaks they were wrapped with; the new width applies to
// later messages.
void CHUDTextBoxComponent::Rescale() {
    CHUDComponent::Rescale();
    m_s32RowWidth = TruncToInt(ScaleXf(static_cast<float>(m_u32ScriptRowWidth)));
    m_fTextX = ScaleXf(m_fScriptTextX);
    m_fTextY = ScaleYf(m_fScriptTextY);
    m_Font.Fit();
}

void CHUDTextBoxComponent::Clear() {
    for (std::string& row : m_Rows) row.clear();
    for (uint8_t& start : m_RowStartsMessage) start = 0;
    m_u32Head = m_u32Tail = m_u32RowsInUse = 0;
    m_bNotFull = 1;
}

void CHUDTextBoxComponent::DropOldestMessage() {
    // Needs at least one row in use, since the first is dropped before any test and the count is
    // unsigned. It stops at the next row marked as a start, or when the ring is empty.
    do {
        m_Rows[m_u32Head].clear();
        m_RowStartsMessage[m_u32Head] = 0;
        m_u32Head = (m_u32Head + 1) % m_u32NumRows;
        --m_u32RowsInUse;
    } while (m_u32RowsInUse > 0 && !m_RowStartsMessage[m_u32Head]);
}

// Example with 5 rows: messages of 3 and 2 rows fill the box from row 0. A new one of 2 lines
// drops the first, which leaves the head at 3 with 2 rows in use, so the lines go to rows 0 and 1
// and the tail becomes 2.
void CHUDTextBoxComponent::AddMessageLines(const std::vector<std::string>& lines) {
    if (m_Rows.empty() || lines.empty()) return;
    // A message taller than the box keeps its first rows.
    const uint32_t u32Lines = std::min(static_cast<uint32_t>(lines.size()), m_u32NumRows);
    while (m_u32RowsInUse > 0 && m_u32RowsInUse + u32Lines > m_u32NumRows) DropOldestMessage();
    for (uint32_t i = 0; i < u32Lines; ++i) {
        const uint32_t u32Row = (m_u32Head + m_u32RowsInUse) % m_u32NumRows;
        m_Rows[u32Row] = lines[i];
        m_RowStartsMessage[u32Row] = i == 0 ? 1 : 0;
        ++m_u32RowsInUse;
    }
    // The tail equals the head both when the ring is empty and when it is full; m_u32RowsInUse
    // tells the two apart.
    m_u32Tail = (m_u32Head + m_u32RowsInUse) % m_u32NumRows;
    m_bNotFull = m_u32RowsInUse < m_u32NumRows ? 1 : 0;
}

void CHUDTextBoxComponent::AddLine(const std::string& text) {
    if (m_bLogLines) g_Log.Write("HUD: " + text);
    std::vector<std::string> lines;
    // The width is widened to a signed type so the comparison with the signed row width does not
    // turn unsigned. A text exactly as wide as the row goes through WordWrap.
    if (static_cast<int64_t>(m_Font.GetTextWidth(text)) < m_s32RowWidth) {
        lines.push_back(text);
    } else {
        WordWrap(text, m_Font.m_Spec, static_cast<float>(m_s32RowWidth), lines);
    }
    AddMessageLines(lines);
}

void CHUDTextBoxComponent::AddMessage(const std::string& sender, const std::string& text) {
    AddLine(sender + ": " + text);
}

void CHUDTextBoxComponent::AddCharacterMessage(uint32_t character, const std::string& text) {
    // An index past the table gives an empty name, so the row starts with the colon.
    const char* name = character < CHARACTER_SHORT_NAMES.size() ? CHARACTER_SHORT_NAMES[character] : "";
    AddLine(std::string(name) + ": " + text);
}

uint32_t CHUDTextBoxComponent::RowStep() const {
    // The font's own line can be taller than its size (more so in the large
    // sizes): rows then keep two pixels between their lines.
    const CFont2D* pFont = m_Font.GetFont();
    const uint32_t u32Line = pFont ? pFont->m_u32LineHeight : 0;
    // A point size of 20 with a line height of 23 gives a step of 25; without a font the size
    // alone counts.
    return std::max(m_Font.m_Spec.m_u32PointSize, u32Line) + 2;
}

void CHUDTextBoxComponent::Draw() {
    if (!m_bVisible) return;
    CHUDComponent::Draw();
    const float step = static_cast<float>(RowStep());
    float y = m_fTextY;
    // Walks all rows from the head, used or not: free rows are empty strings, which QueueHUDText
    // skips.
    for (uint32_t i = 0; i < m_u32NumRows && i < m_Rows.size(); ++i) {
        QueueHUDText(m_Rows[(m_u32Head + i) % m_u32NumRows], m_fTextX, y, m_u32TextColor, m_Font.m_Spec);
        y += step;
    }
}
