/*
 * Loads the menu scripts and decides which menu is current, how it is left and what sounds it
 * makes. A request stores the next menu and a direction, then either calls DoSwitch at once or
 * starts a fade, in which case Update calls DoSwitch when the fade reports the screen covered.
 * Going forward records the menu being left in the history; going back takes its target from
 * there. LoadMainMenu must run first, since Init shows the intro menu and creates the fade.
 */
#include "MenuSystem/MenuSystem.h"

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Definitions/MenuTables.h"
#include "Display/Cursor.h"
#include "Display/DisplayObject2D.h"
#include "Input/Input.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuScript.h"
#include "Sound/Sound.h"
#include "Sound/SoundBuffer.h"

CMenuSystem g_MenuSystem;

namespace {

constexpr uint32_t FADE_COLOR = 0xFF000000;
constexpr float FADE_IN_SECONDS = 0.2f;
constexpr float FADE_HOLD_SECONDS = 0.05f;
constexpr float FADE_OUT_SECONDS = 0.3f;
constexpr uint32_t SOUND_REPEAT_MS = 50;

}  // namespace

void RecreateCursor(int32_t s32Mode, CDisplayObject2D* pSprite) {
    // Position and speed are saved first and restored after the cursor is rebuilt, so changing the
    // sprite or mode does not move the pointer or alter its speed.
    const float fX = g_Cursor.m_fX;
    const float fY = g_Cursor.m_fY;
    const float fSpeed = g_Cursor.m_fSpeed;
    g_Cursor.Release();
    g_Cursor.Create(s32Mode, pSprite);
    g_Cursor.SetPos(fX, fY);
    g_Cursor.m_fSpeed = fSpeed;
}

CMenuSystem::CMenuSystem() { CMenuSystem::Reset(); }

CMenuSystem::~CMenuSystem() { CMenuSystem::Release(); }

// Leaves the special menu bindings, the cursor name and the set of logged ids alone; Release
// clears those before it calls this.
bool CMenuSystem::Reset() {
    m_History.clear();
    m_pCurrentMenu = nullptr;
    m_pNextMenu = nullptr;
    m_bForwardSwitch = 0;
    m_Notification = 0;
    m_ClickSound = MenuSound{};
    m_ActivateSound = MenuSound{};
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CMenuSystem::Release() {
    m_Fade.Release();
    m_History.clear();
    m_History.shrink_to_fit();
    m_SpecialMenus.clear();
    m_CursorName.clear();
    m_UnboundLogged.clear();
    return Reset();
}

bool CMenuSystem::LoadMainMenu(const std::string& strPath) {
    CDataBuffer buffer;
    CMenuFileGuard::OpenMain(buffer, strPath);
    return Init(buffer);
}

bool CMenuSystem::Init(CDataBuffer& buffer) {
    // An empty token ends the script just as the end of the buffer does; a word that no keyword
    // matches is fatal.
    while (!buffer.IsEnd() && *buffer.GetToken() != '\0') {
        if (!ParseKeywords(buffer)) FatalError("Unknown Keyword found when parsing menus: <%s>", buffer.GetToken());
    }
    // Must follow the parsing, which supplies the bindings and menus. It switches at once, so it
    // does not start the fade, which is created two steps later.
    ShowSpecialMenu(SPECIAL_MENU_INTRO, true);
    ApplyCursor();
    m_Fade.Create();
    m_bCreated = 1;
    m_bReady = 1;
    return true;
}

bool CMenuSystem::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("menu")) {
        CMenu* pMenu = new CMenu();
        pMenu->Init(buffer);
        g_Assets.Add(pMenu);
    } else if (buffer.IsKeyword("import")) {
        ReadImport(buffer.GetString());
    } else if (buffer.IsKeyword("special_menu")) {
        const std::string strSpecial = buffer.GetString();
        const std::string strMenu = buffer.GetString();
        // The menu is kept by name and looked up when shown, so a binding may stand before the
        // menu it names. If an id is bound twice, the first binding is used.
        m_SpecialMenus.push_back({strMenu, LookupNameValue(strSpecial, SPECIAL_MENUS)});
    } else if (buffer.IsKeyword("cursor")) {
        m_CursorName = buffer.GetString();
    } else if (buffer.IsKeyword("sound_activate")) {
        // Unlike the cursor, whose name is resolved after parsing, a sound is looked up right
        // here.
        g_Assets.GetAsset(buffer.GetString(), m_ActivateSound.m_pSound);
    } else if (buffer.IsKeyword("sound_click")) {
        g_Assets.GetAsset(buffer.GetString(), m_ClickSound.m_pSound);
    } else {
        return CAsset::ParseKeywords(buffer);
    }
    return true;
}

void CMenuSystem::ReadImport(const std::string& strFile) {
    CDataBuffer file;
    CMenuFileGuard guard(file, strFile, "Unable to import file: ");
    // ParseKeywords may come back here for a nested import, and the guard bounds that recursion.
    // Unlike in Init, an unknown word ends the import without an error and the rest of the file is
    // not read.
    while (!file.IsEnd() && *file.GetToken() != '\0' && ParseKeywords(file)) {
    }
}

// The three phases add up to 0.55 seconds: 0.2, 0.05 and 0.3.
void CMenuSystem::StartFade() { m_Fade.Start(FADE_COLOR, FADE_IN_SECONDS, FADE_HOLD_SECONDS, FADE_OUT_SECONDS); }

void CMenuSystem::ChangeMenu(CMenu* pMenu, bool bAtOnce) {
    // A fade in progress already has a target, so a further request is dropped unless it must
    // happen at once.
    if (IsFading() && !bAtOnce) return;
    m_pNextMenu = pMenu;
    m_bForwardSwitch = 1;
    g_Input.m_bWaitForNewPress = 1;
    if (bAtOnce) {
        DoSwitch();
    } else {
        StartFade();
    }
}

void CMenuSystem::GoBack(bool bAtOnce) {
    if (m_History.empty()) return;
    m_pNextMenu = m_History.back();
    m_History.pop_back();
    // Tells DoSwitch neither to record the menu being left nor to call OnEnter on the one returned
    // to. After A opens B, going back shows A with an empty history.
    m_bForwardSwitch = 0;
    if (bAtOnce) {
        DoSwitch();
    } else {
        StartFade();
    }
}

bool CMenuSystem::IsShowing(int32_t s32SpecialMenu) const {
    if (!m_pCurrentMenu) return false;
    // The first binding of the id decides, and menus are compared by name.
    for (const SpecialMenuBinding& binding : m_SpecialMenus)
        if (binding.m_s32Id == s32SpecialMenu) return binding.m_strMenuName == m_pCurrentMenu->m_strName;
    return false;
}

void CMenuSystem::ShowSpecialMenu(int32_t s32Id, bool bAtOnce) {
    if (IsFading() && !bAtOnce) return;
    const SpecialMenuBinding* pBinding = nullptr;
    for (const SpecialMenuBinding& binding : m_SpecialMenus) {
        if (binding.m_s32Id == s32Id) {
            pBinding = &binding;
            break;
        }
    }
    if (!pBinding) {
        // The game opens it all the same; the current menu stays.
        if (m_UnboundLogged.insert(s32Id).second) {
            g_Log.Write("The menus bind no menu to special menu " + std::to_string(s32Id) + "; the current menu stays");
        }
        return;
    }
    g_Assets.GetAsset(pBinding->m_strMenuName, m_pNextMenu);
    // Reached during a fade only with bAtOnce: the target is replaced, but the direction and
    // history stay as they were and no new switch starts.
    if (IsFading()) return;
    m_bForwardSwitch = 1;
    g_Input.m_bWaitForNewPress = 1;
    if (bAtOnce) {
        DoSwitch();
    } else {
        StartFade();
    }
    // Comes after DoSwitch, which has just recorded the old menu, so an immediate switch ends with
    // no way back. With a fade, DoSwitch runs later and records the menu being left, which GoBack
    // can then return to.
    m_History.clear();
    m_History.shrink_to_fit();
}

void CMenuSystem::DoSwitch() {
    if (m_bForwardSwitch) {
        // The menu being switched to never goes on its own history.
        if (m_pCurrentMenu && m_pCurrentMenu != m_pNextMenu) m_History.push_back(m_pCurrentMenu);
        m_pCurrentMenu = m_pNextMenu;
        if (m_pCurrentMenu) m_pCurrentMenu->OnEnter();
    } else {
        m_pCurrentMenu = m_pNextMenu;
    }
    if (!m_pCurrentMenu) return;
    // Done in both directions, so a menu returned to also gets its settings applied.
    m_pCurrentMenu->PostUpdate();
    m_pCurrentMenu->ApplySettings();
}

void CMenuSystem::Update() {
    if (!m_pCurrentMenu) return;
    // In the covered frame the old menu gets a last update and the new one its first. The flag is
    // then cleared, as otherwise the next frame would switch again.
    if (m_Fade.m_bCovered) {
        m_pCurrentMenu->Update();
        DoSwitch();
        if (m_pCurrentMenu) m_pCurrentMenu->Update();
        m_Fade.m_bCovered = 0;
    }
    if (IsFading()) {
        m_Fade.Update();
        m_pCurrentMenu->Update();
        return;
    }
    // Runs in the first update outside a fade after a forward switch, so OnEnter is called here in
    // addition to the call in DoSwitch. Clearing the flag keeps it from recurring each frame.
    if (m_bForwardSwitch) {
        m_pCurrentMenu->OnEnter();
        m_bForwardSwitch = 0;
    }
    m_pCurrentMenu->Update();
}

void CMenuSystem::Render() {
    if (!m_pCurrentMenu) return;
    m_pCurrentMenu->Render();
    if (IsFading()) m_Fade.Render();
}

void CMenuSystem::PlaySound(uint32_t u32Kind) {
    if (!m_pCurrentMenu || !m_pCurrentMenu->m_bUseSounds) return;
    MenuSound* pSound = u32Kind == MENU_SOUND_ACTIVATE ? &m_ActivateSound
                        : u32Kind == MENU_SOUND_CLICK  ? &m_ClickSound
                                                       : nullptr;
    if (!pSound) return;
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    // Each kind has its own time, so a click does not silence an activation. After a play at 1000
    // ms, 1050 is still refused and 1051 passes. Unsigned subtraction keeps the difference right
    // when the timer wraps.
    if (u32Now - pSound->m_u32LastPlayed <= SOUND_REPEAT_MS) return;
    if (pSound->m_pSound) {
        if (CSoundBuffer* pVoice = pSound->m_pSound->GetBuffer()) pVoice->Play();
    }
    // The time is stamped even when no sound is set or no buffer was free.
    pSound->m_u32LastPlayed = u32Now;
}

void CMenuSystem::ApplyCursor() {
    // Without a "cursor" keyword the existing cursor is left as it is.
    if (m_CursorName.empty()) return;
    CDisplayObject2D* pImage = nullptr;
    g_Assets.GetAsset(m_CursorName, pImage);
    RecreateCursor(CURSOR_MODE_TOP_LEFT, pImage);
}

void CMenuSystem::RefreshAllMenus() {
    const CAssetGroup* pGroup = g_Assets.FindTypeGroup(CMenu::TYPE_NAME);
    if (!pGroup) return;
    // The group is looked up by the type name of CMenu, which is what the cast relies on. Menus
    // not on screen are refreshed too.
    for (CAsset* pAsset : *pGroup) static_cast<CMenu*>(pAsset)->RefreshFromSettings();
}
