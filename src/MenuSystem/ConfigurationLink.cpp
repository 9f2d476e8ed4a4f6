/*
 * Builds a scrolling list of key-binding buttons, one for each action in a range, from a template
 * file. Parsing the template keyword creates the buttons, and the link owns them until
 * FreeButtons. Scrolling changes the first shown index and shifts all the buttons together, while
 * drawing and updating touch only the shown window.
 */
#include "MenuSystem/ConfigurationLink.h"

#include <algorithm>

#include "Application/FatalError.h"
#include "Core/Config.h"
#include "Core/DataBuffer.h"
#include "Definitions/InputTables.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "MenuSystem/MenuScript.h"
#include "MenuSystem/MenuText.h"

namespace {

// The row of a game action's name; -1 when the table lacks it.
int32_t FindGameAction(const std::string& strName) {
    for (size_t i = 0; i < GAME_ACTION_COUNT; ++i)
        if (strName == GAME_ACTION_IDS[i]) return static_cast<int32_t>(i);
    return -1;
}

template <class T>
T* FirstOfClass(const std::vector<CMenuObject*>& objects) {
    for (CMenuObject* pObject : objects)
        if (std::string(pObject->GetTypeName()) == T::TYPE_NAME) return static_cast<T*>(pObject);
    return nullptr;
}

}  // namespace

CConfigurationLink::CConfigurationLink() { CConfigurationLink::Reset(); }

CConfigurationLink::~CConfigurationLink() { FreeButtons(); }

void CConfigurationLink::FreeButtons() {
    for (CMenuObject* pButton : m_SubObjects) delete pButton;
    // Emptying the list lets Release, Reset and the destructor follow one another without deleting
    // a button twice.
    m_SubObjects.clear();
}

bool CConfigurationLink::Reset() {
    FreeButtons();
    CListLink::Reset();
    m_u32FirstAction = 0;
    m_u32LastAction = GAME_ACTION_COUNT - 1;
    // Zero means no count was given; the template keyword then shows all the buttons it built.
    m_u32Show = 0;
    m_fSpacing = 20.0f;
    return true;
}

bool CConfigurationLink::Release() {
    FreeButtons();
    return CListLink::Release();
}

// Actions past the table would index the bindings out of range.
bool CConfigurationLink::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("button_start")) {
        const int32_t s32Action = FindGameAction(buffer.GetString());
        // An unknown name leaves the limit as it was.
        if (s32Action >= 0) m_u32FirstAction = static_cast<uint32_t>(s32Action);
    } else if (buffer.IsKeyword("button_finish")) {
        const int32_t s32Action = FindGameAction(buffer.GetString());
        if (s32Action >= 0) m_u32LastAction = static_cast<uint32_t>(s32Action);
    } else if (buffer.IsKeyword("spacing")) {
        m_fSpacing = buffer.GetFloat();
    } else if (buffer.IsKeyword("show")) {
        m_u32Show = buffer.GetInt();
    } else if (buffer.IsKeyword("button_template")) {
        const std::string strFile = buffer.GetString();
        const size_t uBefore = m_SubObjects.size();
        // Buttons are built at once, so the range and spacing must come earlier in the block. Both
        // ends are included: actions 3 to 5 give three buttons.
        for (uint32_t u32Action = m_u32FirstAction; u32Action <= m_u32LastAction; ++u32Action) AddButton(u32Action, strFile);
        if (m_u32Show == 0) m_u32Show = static_cast<uint32_t>(m_SubObjects.size() - uBefore);
    } else {
        return CListLink::ParseKeywords(buffer);
    }
    return true;
}

void CConfigurationLink::AddButton(uint32_t u32Action, const std::string& strFile) {
    CDataBuffer file;
    CMenuFileGuard guard(file, strFile, "Unalble to open external file: ");
    if (!file.IsKeyword("All_Active_Link")) {
        FatalError("CConfigurationLink::AddButton - Only All_Active_Links may be used in Configuration Links");
    }
    auto* pButton = new CAllActiveLink();
    pButton->Init(file);
    pButton->SetDefaultName();
    if (auto* pKey = FirstOfClass<CMenuInputConfigText>(pButton->m_SubObjects)) {
        pKey->m_s32ActionIndex = static_cast<int32_t>(u32Action);
        // Default binding in the low 16 bits, current one in the high 16: 0x0110 and 0x0125 pack
        // to 0x01250110. The key text is refreshed after both fields are set.
        pKey->m_u32Data = g_Config.m_DefaultKeyBindings[u32Action] |
                          (static_cast<uint32_t>(g_Config.m_KeyBindings[u32Action]) << 16);
        pKey->UpdateKeyText();
    }
    if (auto* pLabel = FirstOfClass<CMenuText>(pButton->m_SubObjects)) pLabel->SetText(GAME_ACTION_NAMES[u32Action]);
    // Placed relative to the link, which moves every part by its own
    // position once the block is read.
    pButton->MoveBy(0.0f, m_fSpacing * static_cast<float>(m_SubObjects.size()));
    m_SubObjects.push_back(pButton);
}

template <class F>
void CConfigurationLink::ForShown(F&& f) {
    // Clamped to the list: with 6 buttons, index 3 and 5 to show, only 3, 4 and 5 are visited.
    const size_t uEnd = std::min<size_t>(m_SubObjects.size(), static_cast<size_t>(m_u32Index) + m_u32Show);
    for (size_t i = m_u32Index; i < uEnd; ++i) f(*m_SubObjects[i]);
}

void CConfigurationLink::Render() {
    ForShown([](CMenuObject& button) { button.Render(); });
}

void CConfigurationLink::Update() {
    ForShown([](CMenuObject& button) { button.Update(); });
}

void CConfigurationLink::DoAction(bool bSettingsOnly) {
    // Reaches the buttons scrolled out of view too, unlike Render and Update.
    for (CMenuObject* pButton : m_SubObjects) pButton->DoAction(bSettingsOnly);
}

// The window never scrolls past the last button built.
void CConfigurationLink::Next() {
    // With 10 buttons and 4 shown, the index stops at 6.
    if (m_u32Index + m_u32Show >= m_SubObjects.size()) return;
    ++m_u32Index;
    // Hidden buttons move as well, which keeps the first shown one on the top row: at index 2 and
    // spacing 20, the button built at 40 stands at 0.
    for (CMenuObject* pButton : m_SubObjects) pButton->MoveBy(0.0f, -m_fSpacing);
}

void CConfigurationLink::Prev() {
    // Also keeps the unsigned index from wrapping below zero.
    if (m_u32Index == 0) return;
    --m_u32Index;
    for (CMenuObject* pButton : m_SubObjects) pButton->MoveBy(0.0f, m_fSpacing);
}
