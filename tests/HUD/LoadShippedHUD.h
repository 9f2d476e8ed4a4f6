#pragma once
#include "Application/LoadAssetFile.h"
#include "Core/AssetStore.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponentScripts.h"
#include "Sound/Sound.h"

// The pack's 2D display assets, HUD components and "Game_HUD" from the
// working folder's Scripts (the graphics archive open). A bare lock-on sound
// stands in for the sound system's.
inline CHUD* LoadShippedHUD() {
    LoadAssetFile<CDisplayAnim>("Scripts\\DisplayAnims.txt");
    LoadAssetFile<CDisplayObject2D>("Scripts\\DisplayObject2Ds.txt");
    LoadHUDComponentScripts();
    auto* pSound = new CSound2D;
    pSound->m_strName = "HUDLockOn";
    g_Assets.Add(pSound);
    LoadAssetFile<CHUD>("Scripts\\HUD.txt");
    CHUD* pHUD = nullptr;
    g_Assets.GetAsset("Game_HUD", pHUD);
    return pHUD;
}
