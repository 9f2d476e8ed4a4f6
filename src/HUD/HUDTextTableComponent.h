#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HUD/HUDComponent.h"
#include "HUD/HUDText.h"

// A table of text cells in rows of one colour each, with an optional icon
// column and columns that can be hidden: the weapon and score lists.
class CHUDTextTableComponent : public CHUDComponent {
public:
    ASSET_TYPE_NAME(CHUDTextTableComponent)

    static constexpr int16_t NO_ICON = -1;
    static constexpr uint32_t NO_FIT_COLUMN = 0xFFFFFFFFu;

    CHUDTextTableComponent();

    bool Reset() override;
    bool Release() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;
    void Rescale() override;
    void Draw() override;

    // A cell outside the table is not written.
    void SetCell(uint32_t row, uint32_t column, const std::string& text);
    // Every cell empty, every row colour 0 and, with icons, icon frame 0.
    void Clear();
    // The pixels each column takes on screen, by column: the scaled column
    // width, or more where a cell's text in the font in use is wider, so
    // that no text runs into the next column (small screens round the
    // font up more than the width). A table with a width ("Table_Width")
    // sizes its shown columns by their cells alone and shares the rest of
    // that width out among them equally; where the cells need more than
    // that width, the fit column ("Fit_Column") gets what the others
    // leave, and its texts are drawn smaller to keep within it.
    std::vector<float> ColumnWidths() const;

    uint32_t m_u32NumRows;
    uint32_t m_u32NumColumns;
    uint32_t m_u32RowsInUse;
    float m_fColumnWidth;
    float m_fScriptColumnWidth;
    float m_fTableWidth;  // 0: none
    float m_fScriptTableWidth;
    float m_fRowPadding;
    float m_fScriptRowPadding;
    uint32_t m_u32NumColors;
    std::vector<uint32_t> m_Colors;
    uint32_t m_u32IconColumn;
    uint32_t m_u32FitColumn;  // NO_FIT_COLUMN: none
    float m_fTextX;
    float m_fTextY;
    float m_fScriptTextX;
    float m_fScriptTextY;
    // Row by row.
    std::vector<std::vector<std::string>> m_Cells;
    HUDFont m_Font;
    std::vector<uint32_t> m_RowColorIndex;
    // Present only with an icon image.
    std::vector<int16_t> m_RowIcon;
    CDisplayObject2D* m_pIcons;
    std::vector<uint8_t> m_ShowColumn;

protected:
    const char* GetBlockKeyword() const override;
    // Air between a column's widest text and the next column.
    float ColumnGap() const;
    void FinishInit() override;
};
