/*
 * Builds a menu screen from its script and runs the passes over its objects. Init reads the name
 * and an optional base, then ParseKeywords takes words until one is unknown. CreateObject finds a
 * type word in OBJECT_TYPES, makes the object, registers it with the asset store and lets it read
 * its own block. When the script is done, the objects take their values from the settings and then
 * apply them.
 */
#include "MenuSystem/Menu.h"

#include <memory>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/WordWrap.h"
#include "MenuSystem/ComplexText.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuInputConfigText.h"
#include "MenuSystem/MenuLinks.h"
#include "MenuSystem/MenuMesh.h"
#include "MenuSystem/MenuObject.h"
#include "MenuSystem/MenuScript.h"
#include "MenuSystem/MenuSlider.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/MenuTextInput.h"
#include "MenuSystem/MenuTransTriangles.h"
#include "MenuSystem/ToolTipLinks.h"

namespace {

using ObjectMaker = CMenuObject* (*)();

// Gives each class a plain function pointer of the same type, so a row in OBJECT_TYPES is enough
// to make a class known to scripts.
template <class T>
CMenuObject* Make() {
    return new T();
}

struct ObjectType {
    const char* pszKeyword;
    ObjectMaker make;
};

// The object classes a menu script can name.
constexpr ObjectType OBJECT_TYPES[] = {
    {"Image", Make<CMenuImage>},
    {"Text", Make<CMenuText>},
    {"timer", Make<CMenuTimer>},
    {"mesh", Make<CMenuMesh>},
    {"Text_Box", Make<CMenuTextInput>},
    {"Simple_Link", Make<CMenuObjectLink>},
    {"Single_Active_Link", Make<CSingleActiveLink>},
    {"List_Link", Make<CListLink>},
    {"Text_Input_Link", Make<CTextInputLink>},
    {"Click_Through", Make<CClickThrough>},
    {"Complex_Text", Make<CComplexText>},
    {"Input_Config", Make<CMenuInputConfigText>},
    {"All_Active_Link", Make<CAllActiveLink>},
    {"Input_Config_Link", Make<CConfigurationLink>},
    {"Text_Line_Link", Make<CTextLine>},
    {"Tool_Tip_Link", Make<CToolTipLink>},
    {"Equipment_Link", Make<CEquipmentLink>},
    {"Special_Text", Make<CSpecialMenuText>},
    {"Triangles_Trans", Make<CMenuTransTriangles>},
    {"Setting", Make<CSetSetting>},
    {"Slider", Make<CMenuSlider>},
    {"auto_text_list", Make<CAutoTextList>},
};

// A wrapped text stays registered but shows as one copy per line.
void AppendWrappedLines(CMenuText& text, std::vector<CMenuObject*>& objects) {
    std::vector<std::string> lines;
    WordWrap(text.m_strText, text.NominalFont(), static_cast<float>(text.m_u32WrapWidth), lines);
    const float fLineHeight = static_cast<float>(text.NominalLineHeight());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each line starts as a copy of the parsed text and differs from it in its wording,
        // position and name.
        auto* pLine = new CMenuText(text);
        pLine->SetText(lines[i]);
        // Line i starts i line heights lower: with a height of 20 the third line moves down by 40.
        pLine->MoveStartBy(0.0f, static_cast<float>(i) * fLineHeight);
        pLine->SetDefaultName();
        g_Assets.Add(pLine);
        objects.push_back(pLine);
    }
}

}  // namespace

CMenu::CMenu() { CMenu::Reset(); }

CMenu::~CMenu() = default;

bool CMenu::Reset() {
    // Drops the pointers only; the objects stay in the asset store.
    m_Objects.clear();
    m_bForceUpdate = 1;
    m_bUseSounds = 1;
    m_u32AssetType = 2;  // the "Menu" release group
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CMenu::Init(CDataBuffer& buffer) {
    m_strName = buffer.GetString();
    if (buffer.IsKeyword("base")) {
        CMenu* pBase = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pBase);
        // The assignment below overwrites the name with the base's, so it is kept aside and put
        // back. The object list is copied too: objects added afterwards join this menu and not its
        // base.
        const std::string strName = m_strName;
        *this = *pBase;
        m_strName = strName;
    }
    while (ParseKeywords(buffer)) {
    }
    // The refresh must come first. It moves the lists to the values in effect; applying before
    // that would write their starting items into the settings.
    RefreshFromSettings();
    ApplySettings();
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CMenu::CreateObject(std::vector<CMenuObject*>& objects, CDataBuffer& buffer) {
    // Makes no object but returns true, so the caller goes on reading.
    if (buffer.IsKeyword("*break")) return true;
    // Tooltips are only looked up by the links that show them.
    if (buffer.IsKeyword("tool_tip")) {
        auto* pTip = new CToolTip();
        g_Assets.Add(pTip);
        pTip->Init(buffer);
        return true;
    }
    for (const ObjectType& type : OBJECT_TYPES) {
        if (!buffer.IsKeyword(type.pszKeyword)) continue;
        CMenuObject* pObject = type.make();
        g_Assets.Add(pObject);
        pObject->Init(buffer);
        auto* pText = dynamic_cast<CMenuText*>(pObject);
        // The cast also accepts classes derived from CMenuText, so the keyword check limits
        // wrapping to objects scripted as Text.
        if (pText && pText->m_bWrap && std::string(type.pszKeyword) == "Text") {
            AppendWrappedLines(*pText, objects);
        } else {
            objects.push_back(pObject);
        }
        return true;
    }
    return false;
}

bool CMenu::ParseKeywords(CDataBuffer& buffer) {
    if (CreateObject(m_Objects, buffer)) return true;
    if (buffer.IsKeyword("use")) {
        const std::string strFile = buffer.GetString();
        CDataBuffer file;
        CMenuFileGuard guard(file, strFile, "Unalble to open external file: ");
        // The external file goes through this same function, so it can hold objects, menu keywords
        // and further "use" lines. Reading stops at its end or at the first word nothing takes,
        // and the outer script then continues.
        while (!file.IsEnd() && *file.GetToken() != '\0' && ParseKeywords(file)) {
        }
        return true;
    }
    if (buffer.IsKeyword("next_menu")) {
        m_strNextMenu = buffer.GetString();
        return true;
    }
    if (buffer.IsKeyword("use_sounds")) {
        m_bUseSounds = buffer.ReadBool();
        return true;
    }
    if (buffer.IsKeyword("force_update")) {
        m_bForceUpdate = buffer.ReadBool();
        return true;
    }
    return CAsset::ParseKeywords(buffer);
}

void CMenu::ApplySettings() {
    // With true, CMenuObject::DoAction returns early for action numbers below 16.
    for (CMenuObject* pObject : m_Objects) pObject->DoAction(true);
}

void CMenu::RefreshFromSettings() {
    for (CMenuObject* pObject : m_Objects) pObject->RefreshFromSettings();
}

void CMenu::Render() {
    for (CMenuObject* pObject : m_Objects) pObject->Render();
}

void CMenu::Update() {
    // An action may switch menus or end the game, but the objects stay in
    // the store, so walking on over them is safe.
    for (size_t i = 0; i < m_Objects.size(); ++i) m_Objects[i]->Update();
    // Runs when the whole Update pass is over, so a PostUpdate sees what every object did in it.
    PostUpdate();
}

void CMenu::PostUpdate() {
    for (CMenuObject* pObject : m_Objects) pObject->PostUpdate();
}

void CMenu::OnEnter() {
    for (CMenuObject* pObject : m_Objects) pObject->OnEnter();
}
