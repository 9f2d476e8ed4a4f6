#pragma once
#include <cstdint>
#include <string>

#include "MenuSystem/MenuLinks.h"

class CDataBuffer;
class CMenuImage;
class CMenuText;
class CShip;
class CToolTip;

// How tooltip boxes look: the patterns of their item and description texts
// and of their background, and their spacing, shared by the equipment
// lists with the tooltips they build.
struct ToolTipStyle {
    uint32_t u32Inset = 0, u32Padding = 0, u32Width = 0;
    CMenuText* pItemTemplate = nullptr;
    CMenuText* pTipTemplate = nullptr;
    CMenuImage* pBackground = nullptr;

    // "BG", "Item_Text", "Tip_Text", "Tip_Width", "Tip_Padding",
    // "Tip_Inset".
    bool ParseKeyword(CDataBuffer& buffer);
};

// An item text with a tooltip box: hovering the item lights the box's
// background and description lines, which fade in through their own
// colours.
class CToolTipLink : public CAllActiveLink {
public:
    ASSET_TYPE_NAME(CToolTipLink)

    CToolTipLink();
    bool Reset() override;
    void PostUpdate() override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    CToolTip* m_pToolTip;
    std::string m_strItemText;
    std::string m_strDescription;
    // Its width is asked for before the build and is the box's own after
    // it, as the height is.
    ToolTipStyle m_Style;
    uint32_t m_u32Height;

protected:
    bool Build() override;

private:
    // The second part when it is the box's background.
    CMenuImage* BuiltBackground() const;
    void FitBackground(CMenuImage& background) const;
};

// A ship's equipment as headed lists of tooltip links: abilities, extra,
// special and weapons.
class CEquipmentLink : public CMenuObjectLink {
public:
    ASSET_TYPE_NAME(CEquipmentLink)

    CEquipmentLink();
    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    CShip* m_pShip;
    ToolTipStyle m_TipStyle;
    // Where the next part goes, relative to the link; "Tip_Height" sets its
    // start.
    int32_t m_s32RunningY;
    CMenuText* m_pHeadingTemplate;

protected:
    bool TakesReference() const override { return false; }
    bool Build() override;

private:
    void AddHeading(const char* pszText);
    // A tooltip link for the tooltip of that name at the running y; false
    // when no such tooltip is stored.
    bool AddTip(const CToolTipLink& prototype, const char* pszName, bool bDoubled);
};
