/*
 * Reads a table block from the HUD script, allocates its cells once the block is complete, and
 * draws them as queued text with an optional icon in one column. Until FinishInit has made the
 * cells, SetCell drops its text and Draw has no rows to show. Script values are kept beside the
 * scaled ones, so each Rescale starts again from the script's numbers and rounding does not add
 * up. Column widths are worked out from the current texts at every draw, so a changed cell needs
 * no further call.
 */
#include "HUD/HUDTextTableComponent.h"

#include <algorithm>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "Display/FitText.h"
#include "HUD/HUDScript.h"

CHUDTextTableComponent::CHUDTextTableComponent() { Reset(); }

bool CHUDTextTableComponent::Reset() {
    m_u32NumRows = m_u32NumColumns = m_u32RowsInUse = 0;
    m_fColumnWidth = m_fScriptColumnWidth = 0.0f;
    m_fTableWidth = m_fScriptTableWidth = 0.0f;
    m_fRowPadding = m_fScriptRowPadding = 0.0f;
    m_u32NumColors = 0;
    m_Colors.clear();
    m_u32IconColumn = 0;
    // No real column number reaches this value, so ColumnWidths and Draw fit nothing until the
    // script names a column.
    m_u32FitColumn = NO_FIT_COLUMN;
    m_fTextX = m_fTextY = m_fScriptTextX = m_fScriptTextY = 0.0f;
    m_Cells.clear();
    m_Font = HUDFont{};
    m_RowColorIndex.clear();
    m_RowIcon.clear();
    m_pIcons = nullptr;
    m_ShowColumn.clear();
    return CHUDComponent::Reset();
}

bool CHUDTextTableComponent::Release() {
    m_Cells.clear();
    m_Colors.clear();
    m_RowColorIndex.clear();
    m_RowIcon.clear();
    m_ShowColumn.clear();
    return CHUDComponent::Release();
}

const char* CHUDTextTableComponent::GetBlockKeyword() const { return HUD_KEYWORD_TEXT_TABLE; }

bool CHUDTextTableComponent::ParseKeywords(CDataBuffer& buffer) {
    // The base class sees the keyword first; one that it takes never reaches the tests below.
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_FONT)) {
        ReadFontSpec(buffer, m_Font.m_Spec, m_Font.m_u32ScriptSize);
    } else if (buffer.IsKeyword(HUD_KEYWORD_ROWS)) {
        m_u32NumRows = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_COLUMNS)) {
        m_u32NumColumns = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_COLUMN_WIDTH)) {
        m_fScriptColumnWidth = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TABLE_WIDTH)) {
        m_fScriptTableWidth = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_FIT_COLUMN)) {
        m_u32FitColumn = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_ROW_PADDING)) {
        m_fScriptRowPadding = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_OFFSET)) {
        m_fScriptTextX = buffer.GetFloat();
        m_fScriptTextY = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_NUM_COLORS)) {
        m_u32NumColors = buffer.GetInt();
        // The colours exist only from here on, so the count has to come before the first text
        // colour: with the array still empty, every index is past its end and ends the block.
        AllocateOrFail(m_Colors, m_u32NumColors,
                       "CHUDTextTableComponent::ParseKeywords : Unable to allocate array of colors for text table",
                       0xFFFFFFFFu);
    } else if (buffer.IsKeyword(HUD_KEYWORD_ICONS)) {
        g_Assets.GetAsset(buffer.GetString(), m_pIcons);
        m_u32IconColumn = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_COLOR)) {
        const uint32_t index = buffer.GetInt();
        if (index >= m_Colors.size()) {
            // Not a colour of this table: the keyword ends the block here.
            buffer.StepBack();
            // The first step back undid the index, this one the keyword itself, so the next reader
            // meets the keyword again.
            buffer.StepBack();
            return false;
        }
        m_Colors[index] = ReadColor(buffer);
    } else {
        return false;
    }
    return true;
}

bool CHUDTextTableComponent::Verify() {
    // The column width is required even with a table width, although ColumnWidths then starts its
    // columns from 0 and does not use it.
    return CHUDComponent::Verify() && !m_Font.m_Spec.m_strFaceName.empty() && m_Font.m_u32ScriptSize != 0 &&
           m_u32NumRows != 0 && m_u32NumColumns != 0 && m_u32NumColors != 0 && !m_Colors.empty() &&
           m_fScriptColumnWidth != 0.0f;
}

void CHUDTextTableComponent::FinishInit() {
    // The base position goes into the script offset, so that Rescale scales both together. A
    // second call on the same values would add the base twice.
    m_fScriptTextX += static_cast<float>(m_s32BaseX);
    m_fScriptTextY += static_cast<float>(m_s32BaseY);
    // The script values serve unscaled until Rescale runs.
    m_fTextX = m_fScriptTextX;
    m_fTextY = m_fScriptTextY;
    m_fColumnWidth = m_fScriptColumnWidth;
    m_fTableWidth = m_fScriptTableWidth;
    m_fRowPadding = m_fScriptRowPadding;
    AllocateOrFail(m_Cells, m_u32NumRows, "CHUDTextTableComponent::Init : Unable to allocate enough memory for text table rows");
    constexpr const char* COLUMNS_MESSAGE =
        "CHUDTextTableComponent::Init : Unable to allocate enough memory for text table columns";
    // Multiplied in 64 bits because a 32-bit product can wrap: 65536 rows of 65536 columns would
    // give 0 and pass the limit.
    if (uint64_t{m_u32NumRows} * m_u32NumColumns > HUD_MAX_ARRAY_ENTRIES) FatalError("%s", COLUMNS_MESSAGE);
    for (auto& row : m_Cells) AllocateOrFail(row, m_u32NumColumns, COLUMNS_MESSAGE);
    AllocateOrFail(m_RowColorIndex, m_u32NumRows,
                   "CHUDTextTableComponent::Init : Unable to allocate enough memory for color index array");
    AllocateOrFail(m_ShowColumn, m_u32NumColumns,
                   "CHUDTextTableComponent::Init : Unable to allocate enough memory for show column array", uint8_t{1});
    // Without icons the array stays empty, so m_RowIcon may be indexed only after a test of
    // m_pIcons, as Draw does.
    if (m_pIcons) {
        AllocateOrFail(m_RowIcon, m_u32NumRows,
                       "CHUDTextTableComponent::Init : Unable to allocate enough memory for icon index array", NO_ICON);
    }
    // All rows count as in use at first. The loops over rows stop at this number and at the size
    // of m_Cells, so a larger number reads nothing past the end.
    m_u32RowsInUse = m_u32NumRows;
    m_Font.Fit();
}

void CHUDTextTableComponent::Rescale() {
    CHUDComponent::Rescale();
    // Horizontal measures take the X scale, vertical ones the Y scale; the font is fitted on its
    // own.
    m_fTextX = ScaleXf(m_fScriptTextX);
    m_fColumnWidth = ScaleXf(m_fScriptColumnWidth);
    m_fTableWidth = ScaleXf(m_fScriptTableWidth);
    m_fTextY = ScaleYf(m_fScriptTextY);
    m_fRowPadding = ScaleYf(m_fScriptRowPadding);
    m_Font.Fit();
    if (m_pIcons) m_pIcons->SetScale(m_fScaleX, m_fScaleY);
}

void CHUDTextTableComponent::SetCell(uint32_t row, uint32_t column, const std::string& text) {
    if (row < m_Cells.size() && column < m_Cells[row].size()) m_Cells[row][column] = text;
}

void CHUDTextTableComponent::Clear() {
    for (auto& row : m_Cells)
        for (std::string& cell : row) cell.clear();
    for (uint32_t& index : m_RowColorIndex) index = 0;
    // Frame 0 is not NO_ICON: a cleared row that is still in use keeps the room for its icon.
    for (int16_t& icon : m_RowIcon) icon = 0;
}

// About three blanks of the font: half a size was one, and titles one blank
// apart read as one line of words.
float CHUDTextTableComponent::ColumnGap() const { return static_cast<float>(m_Font.m_Spec.m_u32PointSize); }

// First finds the widest text of each column, then, for a table with a width, compares the sum of
// the shown columns with that width and shrinks the fit column or hands out the rest.
std::vector<float> CHUDTextTableComponent::ColumnWidths() const {
    // With a table width the cells alone set the columns, which then share
    // out what is left of that width.
    const bool bShared = m_fTableWidth > 0.0f;
    std::vector<float> widths(m_u32NumColumns, bShared ? 0.0f : m_fColumnWidth);
    const float gap = ColumnGap();
    for (uint32_t row = 0; row < m_u32RowsInUse && row < m_Cells.size(); ++row) {
        for (uint32_t column = 0; column < m_Cells[row].size() && column < widths.size(); ++column) {
            // An empty cell adds no gap either, so with a table width a column without text starts
            // at 0.
            if (m_Cells[row][column].empty()) continue;
            const float text = static_cast<float>(m_Font.GetTextWidth(m_Cells[row][column])) + gap;
            widths[column] = std::max(widths[column], text);
        }
    }
    if (!bShared) return widths;
    float fUsed = 0.0f;
    uint32_t u32Shown = 0;
    for (uint32_t column = 0; column < widths.size() && column < m_ShowColumn.size(); ++column) {
        // Draw gives a hidden column no room, so it neither uses up width nor gets a share.
        if (!m_ShowColumn[column]) continue;
        fUsed += widths[column];
        ++u32Shown;
    }
    const bool bFits = m_u32FitColumn < widths.size() && m_u32FitColumn < m_ShowColumn.size() &&
                       m_ShowColumn[m_u32FitColumn];
    // With a table of 300, a fit column of 200 and others of 150 in sum, 350 are used; the fit
    // column gets 300 - 150 = 150 and the sum drops to 300.
    if (bFits && fUsed > m_fTableWidth) {
        const float fLeft = m_fTableWidth - (fUsed - widths[m_u32FitColumn]);
        // Where the others leave no more than the gap, no text would have room, so the fit column
        // keeps its width and the table runs over.
        if (fLeft > gap) {
            fUsed -= widths[m_u32FitColumn] - fLeft;
            widths[m_u32FitColumn] = fLeft;
        }
    }
    // Also keeps the division below from dividing by 0 when all columns are hidden.
    if (u32Shown == 0 || fUsed >= m_fTableWidth) return widths;
    // With a table of 300, 180 used and three columns shown, each gets (300 - 180) / 3 = 40 more.
    const float fShare = (m_fTableWidth - fUsed) / static_cast<float>(u32Shown);
    for (uint32_t column = 0; column < widths.size() && column < m_ShowColumn.size(); ++column)
        if (m_ShowColumn[column]) widths[column] += fShare;
    return widths;
}

void CHUDTextTableComponent::Draw() {
    if (!m_bVisible) return;
    CHUDComponent::Draw();
    // Stays 0 for an image without a first animation, and then no icon frame passes the range test
    // below.
    const uint32_t iconFrames =
        m_pIcons && !m_pIcons->m_ppAnims.empty() && m_pIcons->m_ppAnims[0] ? m_pIcons->m_ppAnims[0]->m_u16NumFrames : 0;
    const float rowStep = m_fRowPadding + static_cast<float>(m_Font.m_Spec.m_u32PointSize);
    const std::vector<float> widths = ColumnWidths();
    float y = m_fTextY;
    for (uint32_t row = 0; row < m_u32RowsInUse && row < m_Cells.size(); ++row, y += rowStep) {
        const uint32_t index = m_RowColorIndex[row];
        // A colour index past the table's colours falls back to the first.
        const uint32_t color = m_Colors[index < m_Colors.size() ? index : 0];
        float x = m_fTextX;
        for (uint32_t column = 0; column < m_Cells[row].size(); ++column) {
            // FinishInit gives m_ShowColumn one entry for each column of a row, so the index needs
            // no test of its own.
            if (!m_ShowColumn[column]) continue;
            if (m_pIcons && column == m_u32IconColumn && m_RowIcon[row] != NO_ICON) {
                if (m_RowIcon[row] >= 0 && static_cast<uint32_t>(m_RowIcon[row]) < iconFrames) {
                    // One image serves all rows, so its frame and position are set anew before
                    // each draw.
                    m_pIcons->m_u16CurrentFrame = static_cast<uint16_t>(m_RowIcon[row]);
                    m_pIcons->SetPosition(TruncToInt(x + 0.5f), TruncToInt(y + 2.0f * m_fScaleY + 0.5f));
                    m_pIcons->Draw();
                }
                // The text moves right even when the frame was out of range and nothing was drawn.
                // An icon 16 wide at scale 1.5 takes (16 + 3) * 1.5 = 28.5 pixels.
                x += (static_cast<float>(m_pIcons->m_u32Width) + 3.0f) * m_fScaleX;
            }
            if (column == m_u32FitColumn) {
                // The width includes the gap, so the gap is taken off to get the room for the
                // text: 150 with a gap of 12 leaves 138.
                const FittedText fitted = FitTextToRoom(m_Font.m_Spec, m_Cells[row][column], widths[column] - ColumnGap());
                QueueHUDText(fitted.m_strText, x, y + fitted.m_fDown, color, fitted.m_Spec);
            } else {
                QueueHUDText(m_Cells[row][column], x, y, color, m_Font.m_Spec);
            }
            x += widths[column];
        }
    }
}
