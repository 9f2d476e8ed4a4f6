/*
 * Builds a tooltip item with its background box, and a ship's equipment list made of such items.
 * Parsing fills a style and the texts, and Build then turns them into sub-objects copied from
 * templates and registered in g_Assets. The equipment list hands its style to a prototype link,
 * copies that for each entry and stacks the copies with a running y. A tooltip's parts keep a
 * fixed order, which later width updates rely on to find the background and the lines.
 */
#include "MenuSystem/ToolTipLinks.h"

#include <algorithm>
#include <vector>

#include "Core/AssetStore.h"
#include "Core/WordWrap.h"
#include "Definitions/Abilities.h"
#include "Definitions/Combat.h"
#include "Display/DisplayObject2D.h"
#include "MenuSystem/ComplexText.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuText.h"
#include "Ships/Extra.h"
#include "Ships/Ship.h"

namespace {

// A registered copy of a template showing the text, placed relative to
// its link.
CMenuText* CopyText(const CMenuText& source, const std::string& strText, float fX, float fY) {
    // Working on a copy leaves the template's own text and position unchanged. The offset is added
    // to the start the copy takes from the template. The reference must be valid, so both Build
    // methods check their text templates before anything is copied.
    auto* pText = new CMenuText(source);
    pText->SetText(strText);
    pText->SetDefaultName();
    pText->MoveStartBy(fX, fY);
    g_Assets.Add(pText);
    return pText;
}

}  // namespace

// False tells the caller that the keyword is none of these. Both links ask the style first, so a
// keyword added here hides one of the same name in them or in their bases.
bool ToolTipStyle::ParseKeyword(CDataBuffer& buffer) {
    if (buffer.IsKeyword("BG")) {
        g_Assets.GetAsset(buffer.GetString(), pBackground);
    } else if (buffer.IsKeyword("Item_Text")) {
        g_Assets.GetAsset(buffer.GetString(), pItemTemplate);
    } else if (buffer.IsKeyword("Tip_Text")) {
        g_Assets.GetAsset(buffer.GetString(), pTipTemplate);
    } else if (buffer.IsKeyword("Tip_Width")) {
        u32Width = buffer.GetInt();
    } else if (buffer.IsKeyword("Tip_Padding")) {
        u32Padding = buffer.GetInt();
    } else if (buffer.IsKeyword("Tip_Inset")) {
        u32Inset = buffer.GetInt();
    } else {
        return false;
    }
    return true;
}

// m_pToolTip and m_u32Height have no initialisers in the class, so this call gives them their
// first values.
CToolTipLink::CToolTipLink() { CToolTipLink::Reset(); }

bool CToolTipLink::Reset() {
    CAllActiveLink::Reset();
    m_bRoot = 1;
    m_pToolTip = nullptr;
    m_strItemText.clear();
    m_strDescription.clear();
    m_Style = ToolTipStyle{};
    m_u32Height = 0;
    return true;
}

bool CToolTipLink::ParseKeywords(CDataBuffer& buffer) {
    if (m_Style.ParseKeyword(buffer)) return true;
    if (buffer.IsKeyword("Tip_Height")) {
        m_u32Height = buffer.GetInt();
    } else if (buffer.IsKeyword("Src")) {
        CToolTip* pTip = nullptr;
        // A name without a tooltip leaves both texts as they were. The order of keywords matters:
        // a Title or Desc after Src replaces the copied text, and one before it is overwritten.
        g_Assets.GetAsset(buffer.GetString(), pTip, false);
        if (pTip) {
            m_strItemText = pTip->m_strTitle;
            m_strDescription = pTip->m_strDescription;
        }
    } else if (buffer.IsKeyword("Title")) {
        m_strItemText = buffer.GetString();
    } else if (buffer.IsKeyword("Desc")) {
        m_strDescription = buffer.GetString();
    } else {
        return CAllActiveLink::ParseKeywords(buffer);
    }
    return true;
}

bool CToolTipLink::Build() {
    // Both text templates are required; the background may be left out.
    if (!m_Style.pItemTemplate || !m_Style.pTipTemplate) return false;
    const float fPadding = static_cast<float>(m_Style.u32Padding);
    m_SubObjects.push_back(CopyText(*m_Style.pItemTemplate, m_strItemText, fPadding, fPadding));
    CMenuImage* pBackground = nullptr;
    if (m_Style.pBackground) {
        pBackground = new CMenuImage(*m_Style.pBackground);
        pBackground->SetDefaultName();
        g_Assets.Add(pBackground);
        // The background must come second, after the item text and before the lines, because
        // BuiltBackground looks for it at index 1.
        m_SubObjects.push_back(pBackground);
    }
    // The member itself is rewritten, so a second Build without new texts would put the title in
    // front again.
    m_strDescription = m_strItemText + " - " + m_strDescription;
    std::vector<std::string> lines;
    // The requested width less padding on both sides: 200 with padding 10 wraps at 180. Padding
    // above half the width gives 0, not a negative width.
    const float fWrap = std::max(0.0f, static_cast<float>(m_Style.u32Width) - 2.0f * fPadding);
    WordWrap(m_strDescription, m_Style.pTipTemplate->NominalFont(), fWrap, lines);
    const float fLineHeight = static_cast<float>(m_Style.pTipTemplate->NominalLineHeight());
    float fY = 0.0f;
    uint32_t u32Widest = 0;
    for (const std::string& strLine : lines) {
        CMenuText* pLine = CopyText(*m_Style.pTipTemplate, strLine, fPadding, fPadding + fY);
        m_SubObjects.push_back(pLine);
        u32Widest = std::max(u32Widest, pLine->NominalWidth());
        fY += fLineHeight;
    }
    // From here the width is the box's own, so the wrap width has to be worked out earlier. A
    // widest line of 150 with padding 10 gives 170.
    m_Style.u32Width = u32Widest + 2 * m_Style.u32Padding;
    m_u32Height = static_cast<uint32_t>(fY + 0.5f) + 2 * m_Style.u32Padding;
    if (pBackground) FitBackground(*pBackground);
    return true;
}

CMenuImage* CToolTipLink::BuiltBackground() const {
    // Item text, background and at least one line make three parts. Without a background template,
    // index 1 would hold a line of text.
    if (!m_Style.pBackground || m_SubObjects.size() < 3) return nullptr;
    return dynamic_cast<CMenuImage*>(m_SubObjects[1]);
}

void CToolTipLink::FitBackground(CMenuImage& background) const {
    if (!background.m_pImage) return;
    // A side of 0 counts as 1, which keeps the divisions below from dividing by zero. A box 160
    // wide over an image 64 wide gets a scale of 2.5.
    const auto side = [](uint32_t u32Pixels) { return static_cast<float>(std::max<uint32_t>(u32Pixels, 1)); };
    background.m_fScaleX = static_cast<float>(m_Style.u32Width) / side(background.m_pImage->m_u32Width);
    background.m_fScaleY = static_cast<float>(m_u32Height) / side(background.m_pImage->m_u32Height);
}

// The box follows the texts' size on the screen of the moment.
void CToolTipLink::PostUpdate() {
    CAllActiveLink::PostUpdate();
    CMenuImage* pBackground = BuiltBackground();
    if (!pBackground) return;
    int32_t s32Widest = 0;
    // Starts at 2 to pass over the item text and the background, so the description lines alone
    // set the width.
    for (size_t i = 2; i < m_SubObjects.size(); ++i)
        if (auto* pText = dynamic_cast<CMenuText*>(m_SubObjects[i])) s32Widest = std::max(s32Widest, pText->ScaledWidth());
    m_Style.u32Width = static_cast<uint32_t>(s32Widest) + 4 * m_Style.u32Padding;
    FitBackground(*pBackground);
}

CEquipmentLink::CEquipmentLink() { CEquipmentLink::Reset(); }

bool CEquipmentLink::Reset() {
    CMenuObjectLink::Reset();
    m_pShip = nullptr;
    m_TipStyle = ToolTipStyle{};
    m_s32RunningY = 0;
    m_pHeadingTemplate = nullptr;
    return true;
}

bool CEquipmentLink::ParseKeywords(CDataBuffer& buffer) {
    if (m_TipStyle.ParseKeyword(buffer)) return true;
    if (buffer.IsKeyword("Ship")) {
        g_Assets.GetAsset(buffer.GetString(), m_pShip);
    } else if (buffer.IsKeyword("Heading_Text")) {
        g_Assets.GetAsset(buffer.GetString(), m_pHeadingTemplate);
    } else if (buffer.IsKeyword("Tip_Height")) {
        m_s32RunningY = static_cast<int32_t>(buffer.GetInt());
    } else {
        return CMenuObjectLink::ParseKeywords(buffer);
    }
    return true;
}

void CEquipmentLink::AddHeading(const char* pszText) {
    m_SubObjects.push_back(CopyText(*m_pHeadingTemplate, pszText, 0.0f, static_cast<float>(m_s32RunningY)));
    m_s32RunningY += static_cast<int32_t>(m_pHeadingTemplate->NominalLineHeight());
}

bool CEquipmentLink::AddTip(const CToolTipLink& prototype, const char* pszName, bool bDoubled) {
    CToolTip* pTip = nullptr;
    // When no tooltip is found, nothing is added and the running y stays put. On success y is also
    // unchanged; moving on is left to the caller.
    g_Assets.GetAsset(pszName, pTip, false);
    if (!pTip) return false;
    auto* pLink = new CToolTipLink(prototype);
    pLink->m_pToolTip = pTip;
    pLink->m_strItemText = pTip->m_strTitle + (bDoubled ? " x2" : "");
    pLink->m_strDescription = pTip->m_strDescription;
    // Adds to the inset copied from the prototype, so entries share their x and differ in y.
    pLink->MoveStartBy(0.0f, static_cast<float>(m_s32RunningY));
    pLink->BuildAndPlace();
    g_Assets.Add(pLink);
    m_SubObjects.push_back(pLink);
    return true;
}

bool CEquipmentLink::Build() {
    if (!m_pShip || !m_pHeadingTemplate || !m_TipStyle.pItemTemplate || !m_TipStyle.pTipTemplate) return false;
    CToolTipLink prototype;
    prototype.m_Style = m_TipStyle;
    prototype.SetDefaultName();
    prototype.MoveStartBy(static_cast<float>(m_TipStyle.u32Inset), 0.0f);
    // With a heading line of 18 and an item line of 16, the gap is 23 and the item step 19, both
    // cut to whole numbers. Starting at 0, two abilities stand at 18 and 37 and leave y at 56;
    // taking back one step and adding the gap puts the next heading at 60.
    const int32_t s32Gap = static_cast<int32_t>(static_cast<float>(m_pHeadingTemplate->NominalLineHeight()) * 1.3f);
    const int32_t s32ItemStep =
        static_cast<int32_t>(static_cast<float>(m_TipStyle.pItemTemplate->NominalLineHeight()) * 1.2f);

    if (m_pShip->m_u32Abilities != 0) {
        AddHeading("Abilities:");
        for (const auto& row : ABILITY_FLAGS) {
            if (row.value == 0 || !m_pShip->HasAbility(row.value)) continue;
            if (AddTip(prototype, row.name, false)) m_s32RunningY += s32ItemStep;
        }
    }
    m_s32RunningY -= s32ItemStep;
    m_s32RunningY += s32Gap;

    // The tooltip is looked up before the heading is added, so no heading stands without an entry.
    // The y is left at the entry's top, from where the gap that follows is counted.
    const auto addAbility = [&](const CExtra* pAbility, const char* pszHeading) {
        if (!pAbility) return;
        const char* pszName = LookupNameByValue(pAbility->m_s32Id, EXTRA_SPECIAL_NAMES);
        CToolTip* pTip = nullptr;
        if (pszName) g_Assets.GetAsset(pszName, pTip, false);
        if (!pTip) return;
        AddHeading(pszHeading);
        AddTip(prototype, pszName, false);
    };
    addAbility(m_pShip->m_pExtra.get(), "Extra:");
    m_s32RunningY += s32Gap;
    addAbility(m_pShip->m_pSpecial.get(), "Special:");
    m_s32RunningY += s32Gap;

    AddHeading("Weapons:");
    for (const CWeapon& weapon : m_pShip->m_Weapons) {
        if (!weapon.m_bCreated || weapon.m_s32WeaponId <= 0) continue;
        const char* pszName = LookupNameByValue(weapon.m_s32WeaponId, WEAPON_NAMES);
        // The step is taken when a tip was really added, so a weapon without a name or tooltip
        // leaves no hole in the list. A paired weapon is one entry marked x2.
        if (pszName && AddTip(prototype, pszName, weapon.m_bPaired != 0)) m_s32RunningY += s32ItemStep;
    }
    m_s32RunningY -= s32ItemStep;

    // The parts built first draw last, on top of the boxes below them.
    std::reverse(m_SubObjects.begin(), m_SubObjects.end());
    return true;
}
