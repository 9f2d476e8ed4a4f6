/*
 * Drives groups of menu objects as one: a link passes movement, drawing, actions and refreshes on
 * to its parts and works out its own m_bActivated from theirs. Parts come from a brace list or an
 * external file and are shifted by the link's position once the block is read. The variants that
 * change highlighting let the parts update first and then decide which of them stay lit, while the
 * text line sets its parts' positions in PostUpdate.
 */
#include "MenuSystem/MenuLinks.h"

#include <algorithm>

#include "Application/FatalError.h"
#include "Input/Input.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuScript.h"
#include "MenuSystem/MenuSystem.h"
#include "MenuSystem/MenuText.h"

CMenuObjectLink::CMenuObjectLink() = default;

bool CMenuObjectLink::Release() {
    m_SubObjects.clear();
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

void CMenuObjectLink::Render() {
    for (CMenuObject* pObject : m_SubObjects) pObject->Render();
}

void CMenuObjectLink::PlaceRestarted(CMenuObject& object, float fX, float fY) {
    // A part that restarted is back at its script position, so the link's offset has to be added
    // again: a link at 100 puts a part with x 20 at 120. A part that did not restart still holds
    // the offset and would drift if moved.
    if (object.OnEnter()) object.MoveBy(fX, fY);
}

bool CMenuObjectLink::OnEnter() {
    // Runs first, so that a restarting link is back at its own start before its position is handed
    // to the parts.
    CMenuObject::OnEnter();
    for (CMenuObject* pObject : m_SubObjects) PlaceRestarted(*pObject, m_fX, m_fY);
    return m_bResetOnEnter != 0;
}

void CMenuObjectLink::DoAction(bool bSettingsOnly) {
    CMenuObject::DoAction(bSettingsOnly);
    for (CMenuObject* pObject : m_SubObjects) pObject->DoAction(bSettingsOnly);
}

bool CMenuObjectLink::UpdateParts() {
    // Taken before the base update, so the difference is this frame's movement, including a loop's
    // jump back: a link going from 10 to 14 carries each part by 4.
    const float fOldX = m_fX;
    const float fOldY = m_fY;
    CMenuObject::Update();
    // An empty group never counts as activated.
    bool bAll = !m_SubObjects.empty();
    for (CMenuObject* pObject : m_SubObjects) {
        pObject->Update();
        pObject->MoveBy(m_fX - fOldX, m_fY - fOldY);
        bAll = bAll && pObject->IsActivated();
    }
    return bAll;
}

void CMenuObjectLink::Update() {
    const bool bWasActivated = m_bActivated != 0;
    m_bActivated = UpdateParts() ? 1 : 0;
    if (m_bActivated && !bWasActivated) g_MenuSystem.PlaySound(MENU_SOUND_ACTIVATE);
}

void CMenuObjectLink::PostUpdate() {
    for (CMenuObject* pObject : m_SubObjects) pObject->PostUpdate();
}

void CMenuObjectLink::RefreshFromSettings() {
    CMenuObject::RefreshFromSettings();
    for (CMenuObject* pObject : m_SubObjects) pObject->RefreshFromSettings();
}

void CMenuObjectLink::SetActivated(bool bActivated) {
    // Only the parts take the flag; the link's own is worked out in Update.
    for (CMenuObject* pObject : m_SubObjects) pObject->SetActivated(bActivated);
}

void CMenuObjectLink::MoveBy(float fDx, float fDy) {
    CMenuObject::MoveBy(fDx, fDy);
    for (CMenuObject* pObject : m_SubObjects) pObject->MoveBy(fDx, fDy);
}

bool CMenuObjectLink::Init(CDataBuffer& buffer) {
    // A link already built refuses a second block until Release or Reset clears the flag.
    if (m_bCreated) return false;
    if (ReadsName()) m_strName = buffer.GetString();
    if (TakesReference() && buffer.IsKeyword("reference")) {
        CMenuObjectLink* pReference = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pReference);
        // Saved because the assignment below copies the base fields of the referenced link. The
        // parts are then shared by pointer, so both links drive the same objects.
        const std::string strName = m_strName;
        CMenuObject::operator=(*pReference);
        m_SubObjects = pReference->m_SubObjects;
        m_strName = strName;
    }
    while (ParseKeywords(buffer)) {
    }
    BuildAndPlace();
    return true;
}

void CMenuObjectLink::BuildAndPlace() {
    const bool bBuilt = Build();
    // The parts are shifted even when Build fails; only the loaded mark depends on it.
    for (CMenuObject* pObject : m_SubObjects) pObject->MoveBy(m_fX, m_fY);
    if (bBuilt) MarkLoaded();
}

bool CMenuObjectLink::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("{")) {
        CMenuBraceGuard guard(m_strName);
        while (CMenu::CreateObject(m_SubObjects, buffer)) {
        }
        if (!buffer.IsKeyword("}")) {
            const std::string strToken = buffer.GetToken();
            buffer.StepBack();
            const std::string strBefore = buffer.GetToken();
            FatalError("Links must end with a '}' after listing sub-objects. <%s>, <%s>", strToken.c_str(),
                       strBefore.c_str());
        }
        return true;
    }
    if (buffer.IsKeyword("use")) {
        const std::string strFile = buffer.GetString();
        CDataBuffer file;
        CMenuFileGuard guard(file, strFile, "Unalble to open external file: ");
        while (!file.IsEnd() && *file.GetToken() != '\0' && CMenu::CreateObject(m_SubObjects, file)) {
        }
        return true;
    }
    if (buffer.IsKeyword("base")) FatalError("Sorry 'base' keyword is not defined for CMenuObjectLink");
    return CMenuObject::ParseKeywords(buffer);
}

CAllActiveLink::CAllActiveLink() { CAllActiveLink::Reset(); }

bool CAllActiveLink::Reset() {
    CMenuObjectLink::Reset();
    m_bRoot = 0;
    return true;
}

bool CAllActiveLink::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("root")) {
        m_bRoot = buffer.ReadBool();
        return true;
    }
    return CMenuObjectLink::ParseKeywords(buffer);
}

void CAllActiveLink::Update() {
    const bool bWasActivated = m_bActivated != 0;
    // UpdateParts instead of the plain link's Update, which would set the flag and play the sound
    // by the rule that all parts must be lit.
    UpdateParts();
    bool bAny = std::any_of(m_SubObjects.begin(), m_SubObjects.end(), [](CMenuObject* p) { return p->IsActivated(); });
    if (m_bRoot && !m_SubObjects.empty()) bAny = bAny || m_SubObjects.front()->IsActivated();
    m_bActivated = bAny ? 1 : 0;
    // Lighting all parts also means that a pointer crossing from one to another finds the next
    // already lit, so no further activation sound plays.
    for (CMenuObject* pObject : m_SubObjects) pObject->SetActivated(bAny);
    if (bAny && !bWasActivated) g_MenuSystem.PlaySound(MENU_SOUND_ACTIVATE);
    if (bAny && IsNewPress(g_Input.m_Mouse.m_u8History[0])) g_MenuSystem.PlaySound(MENU_SOUND_CLICK);
}

// The parts' own update already lit the one under the pointer; updating
// them again would fire a click twice in one frame.
void CSingleActiveLink::Update() {
    CMenuObjectLink::Update();
    // Among several lit parts the latest in list order wins: with the first and third lit, only
    // the third stays lit.
    CMenuObject* pLast = nullptr;
    for (CMenuObject* pObject : m_SubObjects)
        if (pObject->IsActivated()) pLast = pObject;
    for (CMenuObject* pObject : m_SubObjects) pObject->SetActivated(false);
    if (pLast) pLast->SetActivated(true);
}

void CTextInputLink::Update() {
    CMenuObjectLink::Update();
    // Without a new press the parts keep the state their own update gave them.
    if (!IsNewPress(g_Input.m_Mouse.m_u8History[0]) || m_SubObjects.empty()) return;
    const bool bOn = m_SubObjects.front()->IsActivated();
    m_bActivated = bOn ? 1 : 0;
    for (CMenuObject* pObject : m_SubObjects) pObject->SetActivated(bOn);
}

void CTextLine::PostUpdate() {
    CMenuObjectLink::PostUpdate();
    if (m_SubObjects.empty()) return;
    // The first part anchors the line. With it at (10, 100) and widths 50 and 30, the parts stand
    // at x 10, 60 and 90; if the third is an empty text 20 high, the next starts at (10, 120).
    const float fStartX = m_SubObjects.front()->m_fX;
    float fX = fStartX;
    float fY = m_SubObjects.front()->m_fY;
    for (CMenuObject* pObject : m_SubObjects) {
        pObject->m_fX = fX;
        pObject->m_fY = fY;
        auto* pText = dynamic_cast<CMenuText*>(pObject);
        // A part that is not a text takes the current position but adds no width, so the next part
        // starts at the same point.
        if (!pText) continue;
        if (pText->m_strText.empty()) {
            fX = fStartX;
            fY += static_cast<float>(pText->ScaledLineHeight());
        } else {
            fX += static_cast<float>(pText->ScaledWidth());
        }
    }
}
