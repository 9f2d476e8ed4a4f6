#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Display/ScreenFade.h"

class CDataBuffer;
class CDisplayObject2D;
class CMenu;
class CSound2D;

struct SpecialMenuBinding {
    std::string m_strMenuName;
    int32_t m_s32Id;
};

struct MenuSound {
    CSound2D* m_pSound = nullptr;
    // Game-clock milliseconds.
    uint32_t m_u32LastPlayed = 0;
};

// Sound kinds for CMenuSystem::PlaySound.
inline constexpr uint32_t MENU_SOUND_ACTIVATE = 0;
inline constexpr uint32_t MENU_SOUND_CLICK = 1;

// The menus: the main script and what it imports, the menu on screen, the
// switch behind a short black fade, the history for going back, the menus
// the game opens by number, the two menu sounds and the menu cursor. Game
// states and menu scripts also talk through m_Notification.
class CMenuSystem : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CMenuSystem)

    CMenuSystem();
    ~CMenuSystem() override;
    CMenuSystem(const CMenuSystem&) = delete;
    CMenuSystem& operator=(const CMenuSystem&) = delete;

    bool Reset() override;
    // The fade's buffer, the history, the bindings and every pointer into
    // the asset store; before the assets and the display go.
    bool Release() override;

    bool LoadMainMenu(const std::string& strPath);
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    void Update();
    void Render();
    void ChangeMenu(CMenu* pMenu, bool bAtOnce);
    void GoBack(bool bAtOnce);
    void ShowSpecialMenu(int32_t s32Id, bool bAtOnce);
    void DoSwitch();
    void PlaySound(uint32_t u32Kind);
    void ApplyCursor();
    void RefreshAllMenus();

    bool IsFading() const { return m_Fade.m_bReady != 0; }
    // Whether the menu on screen is the one bound to that special menu.
    bool IsShowing(int32_t s32SpecialMenu) const;

    uint8_t m_bForwardSwitch;
    CScreenFade m_Fade;
    int32_t m_Notification;
    std::vector<CMenu*> m_History;
    CMenu* m_pCurrentMenu;
    CMenu* m_pNextMenu;
    std::vector<SpecialMenuBinding> m_SpecialMenus;
    MenuSound m_ClickSound;
    MenuSound m_ActivateSound;
    std::string m_CursorName;

private:
    void StartFade();
    // Reads top-level keywords until the file's end or an unknown one.
    void ReadImport(const std::string& strFile);

    // Special-menu ids asked for without a binding, logged once each.
    std::set<int32_t> m_UnboundLogged;
};

extern CMenuSystem g_MenuSystem;

// Creates the cursor again with another image and mode, keeping where it
// is and how fast it moves.
void RecreateCursor(int32_t s32Mode, CDisplayObject2D* pSprite);
