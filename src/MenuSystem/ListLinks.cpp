/*
 * Keeps the choices of a setting as menu objects with one current index, and hands drawing,
 * updating and the action to the current one alone. Next and Prev move the index through Step,
 * which passes over items that IsOffered turns down. RefreshFromSettings instead looks for the
 * item whose data equals the value in effect. The automatic list fills itself in Build with copies
 * of a template text and then behaves as a plain list.
 */
#include "MenuSystem/ListLinks.h"

#include <cstring>
#include <deque>

#include "Core/Config.h"
#include "Definitions/MenuTables.h"
#include "Display/Display.h"
#include "MenuSystem/MenuText.h"

namespace {

// A list offers no locked item, and no display mode the adapter lacks:
// the game could not switch to it.
bool IsOffered(const CMenuObject& item) {
    if (item.IsLocked()) return false;
    switch (item.m_s32Action) {
        case BUTTON_ACTION_SET_DISP_RESOLUTION:
            // A resolution item carries the width in the low half of its data and the height in
            // the high half, but no colour depth, hence the 0.
            return g_Display.HasAdapterMode(item.DataLow(), item.DataHigh(), 0);
        case BUTTON_ACTION_SET_DISP_BBP:
            return g_Display.HasAdapterMode(0, 0, item.DataByte(0));
        default:
            return true;
    }
}

bool ShowsDisplayMode(const CMenuObject& item) {
    switch (item.m_s32Action) {
        case BUTTON_ACTION_SET_DISP_RESOLUTION:
        case BUTTON_ACTION_SET_DISP_BBP:
        case BUTTON_ACTION_SET_DISP_VSYNC:
        case BUTTON_ACTION_SET_DISP_FULL:
            return true;
        default:
            return false;
    }
}

}  // namespace

CListLink::CListLink() { CListLink::Reset(); }

bool CListLink::Reset() {
    CMenuObjectLink::Reset();
    m_u32Index = 0;
    m_bLoop = 1;
    return true;
}

bool CListLink::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("loop")) {
        m_bLoop = buffer.ReadBool();
        return true;
    }
    return CMenuObjectLink::ParseKeywords(buffer);
}

void CListLink::Render() {
    // Current is null for an empty list, so this pass, Update and DoAction then do nothing.
    if (CMenuObject* pItem = Current()) pItem->Render();
}

void CListLink::Update() {
    if (CMenuObject* pItem = Current()) pItem->Update();
}

void CListLink::DoAction(bool bSettingsOnly) {
    if (CMenuObject* pItem = Current()) pItem->DoAction(bSettingsOnly);
}

bool CListLink::OnEnter() {
    CMenuObject::OnEnter();
    // Such a list starts from its first item at every entry, though the refresh below may still
    // move a display list.
    if (!m_bLoop) m_u32Index = 0;
    // A display list shows the mode in effect, not one left unapplied.
    if (!m_SubObjects.empty() && ShowsDisplayMode(*m_SubObjects.front())) RefreshFromSettings();
    // All items are placed, not just the current one, because Step can bring another into view
    // without a new OnEnter.
    for (CMenuObject* pItem : m_SubObjects) PlaceRestarted(*pItem, m_fX, m_fY);
    return m_bResetOnEnter != 0;
}

void CListLink::Next() { Step(true); }
void CListLink::Prev() { Step(false); }

// A looping list whose items are all locked gives up after one round,
// where it started.
void CListLink::Step(bool bForward) {
    const uint32_t u32Count = static_cast<uint32_t>(m_SubObjects.size());
    if (u32Count == 0) return;
    const uint32_t u32Start = m_u32Index;
    for (uint32_t u32Tried = 0; u32Tried < u32Count; ++u32Tried) {
        const uint32_t u32End = bForward ? u32Count - 1 : 0;
        if (!m_bLoop && m_u32Index == u32End) return;
        // Adding the count before taking 1 away keeps the unsigned index from dropping below zero:
        // with 4 items, Prev from 0 gives (0 + 4 - 1) % 4 = 3.
        m_u32Index = bForward ? (m_u32Index + 1) % u32Count : (m_u32Index + u32Count - 1) % u32Count;
        if (IsOffered(*m_SubObjects[m_u32Index])) return;
    }
    m_u32Index = u32Start;
}

void CListLink::RefreshFromSettings() {
    if (m_SubObjects.empty()) return;
    // The mode in effect once the display runs (a refused or fallen-back
    // mode is not it), before that the one config.ini starts with.
    const DisplayModeRecord mode =
        g_Display.m_bReady ? g_Display.GetDisplayMode() : g_Config.GetDisplayMode(1, !g_Config.m_bStartWindowed);
    uint32_t u32Value = 0;
    switch (m_SubObjects.front()->m_s32Action) {
        case BUTTON_ACTION_SET_DIFFICULTY:
            // Items hold a difficulty as the bits of a float, so the bits are compared, not the
            // numbers; 1.0f becomes 0x3F800000.
            std::memcpy(&u32Value, &g_Config.m_fDifficulty, sizeof u32Value);
            break;
        case BUTTON_ACTION_SET_DISP_RESOLUTION:
            // Packed the way the items hold it: 1024 by 768 gives 0x03000400.
            u32Value = (static_cast<uint32_t>(mode.m_u16Height) << 16) | mode.m_u16Width;
            break;
        case BUTTON_ACTION_SET_DISP_BBP:
            u32Value = mode.m_u8BitsPerPixel;
            break;
        case BUTTON_ACTION_SET_DISP_VSYNC:
            u32Value = mode.m_bVSync ? 1 : 0;
            break;
        case BUTTON_ACTION_SET_DISP_FULL:
            u32Value = mode.m_bFullScreen ? 1 : 0;
            break;
        default:
            return;
    }
    // The first match wins. Without a match the index stays where it was.
    for (uint32_t i = 0; i < m_SubObjects.size(); ++i) {
        if (m_SubObjects[i]->m_u32Data == u32Value) {
            m_u32Index = i;
            return;
        }
    }
}

CAutoTextList::CAutoTextList() { CAutoTextList::Reset(); }

bool CAutoTextList::Reset() {
    CListLink::Reset();
    m_strTypeName.clear();
    m_pTemplate = nullptr;
    return true;
}

bool CAutoTextList::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("template")) {
        g_Assets.GetAsset(buffer.GetString(), m_pTemplate);
    } else if (buffer.IsKeyword("typename")) {
        m_strTypeName = buffer.GetString();
    } else {
        return CListLink::ParseKeywords(buffer);
    }
    return true;
}

bool CAutoTextList::Build() {
    // A missing template or an unknown type name leaves the list empty but still counts as
    // success.
    if (!m_pTemplate) return true;
    const CAssetGroup* pGroup = g_Assets.FindTypeGroup(m_strTypeName);
    if (!pGroup) return true;
    // Copied first: a list of texts adds to the group it walks.
    const std::deque<CAsset*> assets = pGroup->m_Assets;
    for (CAsset* pAsset : assets) {
        auto* pText = new CMenuText(*m_pTemplate);
        pText->SetText(pAsset->m_strName);
        // Actions such as PICK_LEVEL read m_strData, so the asset name is both what the player
        // sees and what the action uses.
        pText->m_strData = pAsset->m_strName;
        g_Assets.Add(pText);
        m_SubObjects.push_back(pText);
    }
    return true;
}
