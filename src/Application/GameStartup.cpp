#include <cstdio>
#include <string>

#include "Application/Campaign.h"
#include "Application/Console.h"
#include "Application/Dialog.h"
#include "Application/Emcee.h"
#include "Application/FatalError.h"
#include "Application/FullKeyboard.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/LoadAssetFile.h"
#include "Application/MainWindow.h"
#include "Application/ParticleBuffer.h"
#include "Application/SaveState.h"
#include "Application/TestHooks.h"
#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Core/Log.h"
#include "Core/PackedFile.h"
#include "Core/Random.h"
#include "Core/Timer.h"
#include "Core/WordWrap.h"
#include "Display/Display.h"
#include "Display/Cursor.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Display/DisplayObject2D.h"
#include "Display/LaserStraightBeam.h"
#include "Display/LensFlare.h"
#include "Display/RenderStates.h"
#include "Display/SkyBox.h"
#include "Display/TextMaster.h"
#include "Effects/AnimSequence.h"
#include "Effects/Effect.h"
#include "Effects/ParticleEmitter.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponentScripts.h"
#include "Input/Input.h"
#include "Input/KeyNames.h"
#include "Pilots/AITemplate.h"
#include "MenuSystem/MenuSystem.h"
#include "Pilots/LocalPilot.h"
#include "Platform/Clock.h"
#include "Platform/DisplayLoss.h"
#include "Platform/Files.h"
#include "Platform/StopSignals.h"
#include "Ships/AbilityFactory.h"
#include "Ships/Projectile.h"
#include "Ships/Shield.h"
#include "Ships/Ship.h"
#include "Ships/Weapon.h"
#include "Sound/Music.h"
#include "Sound/Sound.h"
#include "Sound/SoundFile.h"
#include "Sound/SoundSystem.h"
#include "World/Level.h"
#include "World/LevelObject.h"
#include "World/PhysicEffectObject.h"

float g_fFloatToIntBias = 0.0f;

namespace {

constexpr const char* TIPS_FILE = "scripts\\tips.txt";
constexpr const char* CONFIG_FILE = "config.ini";
constexpr const char* SAVE_STATE_FILE = "Quorvex.dat";

constexpr uint32_t LOADING_TEXT_COLOR = 0xFFDDDDFF;
constexpr uint32_t TIP_TITLE_COLOR = 0xFFDDDDDD;
constexpr uint32_t TIP_TEXT_COLOR = 0xFFFFFFFF;
constexpr float TIP_MARGIN = 48.0f;

}  // namespace

void EndLoadingOnStopSignal() {
    const int signal = plat::StopSignal();
    if (signal == 0) return;
    g_Log.Write(std::string(plat::StopSignalName(signal)) +
                " received while the game was loading: it ends there, its settings and progress saved");
    SaveSettingsAndProgress();
    std::fflush(nullptr);
    std::_Exit(0);
}

bool CGame::Init() {
    if (m_bCreated) return false;
    Reset();
    SeedStartupRandom();
    CLevel::RestartSpawnRing();
    g_fFloatToIntBias = 8388608.0f;
    g_Config.Load(CONFIG_FILE);
    // The window may have taken long to make.
    EndLoadingOnStopSignal();

    if (!g_Display.Create()) FatalError("Failed to initialize display");
    EndLoadingOnStopSignal();
    const bool bFullScreen = !g_Config.m_bStartWindowed;
    if (!g_Display.SetDisplayMode(g_Config.GetDisplayMode(1, bFullScreen)) &&
        !g_Display.SetDisplayMode(g_Config.GetDisplayMode(0, bFullScreen))) {
        FatalError("Failed to set display mode");
    }
    EndLoadingOnStopSignal();
    g_GraphicsPack.Open("Graphics.zip");
    g_MeshesPack.Open("Meshes.zip");
    EndLoadingOnStopSignal();
    if (!g_TextMaster.Create()) FatalError("Failed to initialize text master");
    EndLoadingOnStopSignal();
    LoadTips();
    ShowLoadingScreen();
    // A loading as slow as a busy machine's, for the test that a stop
    // signal ends it at once.
    if (ReadHookNumber("QUORVEX_HOLD_LOADING").value_or(0) == 1) {
        g_Log.Write("Loading held until a stop signal");
        while (plat::StopSignal() == 0) plat::SleepMs(10);
    }
    EndLoadingOnStopSignal();

    if (!g_Input.Create()) FatalError("Failed to initialize input");
    g_Input.m_KeyBindings = g_Config.m_KeyBindings;

    if (!g_Music.Create()) FatalError("Failed to initialize music");
    g_Music.SetVolume(g_Config.m_fMusicVolume);

    if (!g_Sound.Create(1)) FatalError("Failed to initialize sound");
    g_SoundsPack.Open("Sounds.zip");
    g_Sound.SetDopplerFactor(0.0f);
    g_Sound.SetMasterVolume(g_Config.m_fSoundVolume);
    EndLoadingOnStopSignal();

    if (!g_Timer.Start()) FatalError("Failed to initialize timer");
    LoadAssets();
    g_Assets.GetAsset("Game_HUD", m_pHUD);
    g_Display.SetModeChangedHandler([this] {
        if (m_pHUD) m_pHUD->LayoutForScreen();
    });

    // The menus' pointer; the aiming mark only has to exist.
    CDisplayObject2D* pCursor = nullptr;
    CDisplayAnim* pReticle = nullptr;
    g_Assets.GetAsset("Cursor", pCursor);
    g_Assets.GetAsset("Reticle", pReticle);
    g_Cursor.Create(CURSOR_MODE_TOP_LEFT, pCursor);
    g_Cursor.m_fSpeed = g_Config.m_fMouseSensitivity * CURSOR_BASE_SPEED;
    // The text-entry keyboard has no create step of its own.
    g_FullKeyboard.m_pKeys = &g_Input.m_Keyboard;
    g_FullKeyboard.m_s32PendingReleases = 0;
    g_FullKeyboard.m_bCreated = 1;
    g_FullKeyboard.m_bReady = 1;
    g_Console.Init(g_Input.m_Keyboard.m_u8KeyHistory, &g_FullKeyboard);
    // A script without generic phrases leaves the announcer unready: the
    // game runs, the songs go unnamed.
    g_Emcee.Load(EMCEE_SCRIPT);
    EndLoadingOnStopSignal();
    g_MenuSystem.LoadMainMenu("Scripts\\Menus\\Main.txt");
    g_SaveState.Load(SAVE_STATE_FILE);
    EndLoadingOnStopSignal();

    if (!CreateParticleVertexBuffer()) {
        // Every particle system draws through this buffer; a game without
        // it would fail at the first effect instead of here.
        FatalError("Failed to create the particle vertex buffer");
    }

    m_bReady = 1;
    m_bCreated = 1;
    m_pStateFunction = &CGame::MenuState;
    PostInit();
    g_TextMaster.Clear(TEXT_CLEAR_STRINGS | TEXT_CLEAR_FONTS);
    g_Config.CopyToGameSettings(g_GameSettings);
    return true;
}

bool CGame::PostInit() {
    BuildProjectileCollisionTemplate();
    g_LocalPilot.Init();
    m_bReady = 1;
    return true;
}

void CGame::LoadAssets() {
    LoadAssetFile<CDisplayAnim>("Scripts\\DisplayAnims.txt");
    LoadAssetFile<CSkyBox>("Scripts\\Skybox.txt");
    LoadAssetFile<C3DAnimSequence>("Scripts\\3DAnimSeqs.txt");
    LoadAssetFile<CDisplayMesh>("Scripts\\Meshes.txt");
    LoadAssetFile<CAITemplate>("Scripts\\AITemplates.txt");
    LoadAssetFile<CSoundFile>("Scripts\\SoundFiles.txt");
    LoadAssetFile<CSound2D>("Scripts\\Sound2Ds.txt");
    LoadAssetFile<CSound3D>("Scripts\\Sound3Ds.txt");
    LoadAssetFile<CDisplayObject2D>("Scripts\\DisplayObject2Ds.txt");
    LoadAssetFile<CLaserStraightBeam>("Scripts\\lasers.txt");
    LoadAssetFile<CParticleEmitter>("Scripts\\ParticleSytems.txt");
    LoadAssetFile<CEffect>("Scripts\\EffectSystems.txt");
    LoadAssetFile<CLensFlare>("Scripts\\LensFlares.txt");
    LoadAssetFile<CShield>("Scripts\\Shield.txt");
    LoadAssetFile<CProjectile>("Scripts\\Projectiles.txt");
    LoadAssetFile<CWeapon>("Scripts\\Weapons.txt");
    LoadExtras();
    LoadSpecials();
    LoadAssetFile<CLevel>("Scripts\\Levels.txt");
    LoadAssetFile<CLevelObject>("Scripts\\LevelObjects.txt");
    LoadAssetFile<CShip>("Scripts\\Ships.txt");
    LoadAssetFile<CShip>("Scripts\\TutorialShips.txt");
    LoadAssetFile<CPhysicEffectObject>("Scripts\\PhysicEffectObjects.txt");
    LoadHUDComponentScripts();
    LoadAssetFile<CHUD>("Scripts\\HUD.txt");
    LoadAssetFile<CDialog>("Scripts\\Dialog.txt");
    LoadAssetFile<CCampaign>("Scripts\\Campaigns.txt");
    LoadGameConstants();
}

void CGame::LoadTips() {
    m_Tips.clear();
    std::string strText;
    if (!plat::ReadTextFile(TIPS_FILE, strText)) return;
    size_t uStart = 0;
    while (uStart < strText.size()) {
        size_t uEnd = strText.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = strText.size();
        if (uEnd > uStart) m_Tips.push_back(strText.substr(uStart, uEnd - uStart));
        uStart = uEnd + 1;
    }
}

void CGame::ShowLoadingScreen() {
    CFont2D* pFont = g_TextMaster.GetFont(g_DefaultFont);
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const float fWidth = mode.m_u16Width;
    const float fHeight = mode.m_u16Height;

    g_Display.ClearTo(0, 0, 0);
    g_Display.BeginScene();
    // Immediate text draws with whatever states are current; the glyphs only
    // blend through their alpha under the font block.
    ApplyStateBlockFont();
    const char* pszLoading = "Now Loading...";
    g_TextMaster.TextOut(pszLoading, (fWidth - static_cast<float>(pFont->GetTextWidth(pszLoading))) * 0.5f,
                         fHeight * 0.5f - static_cast<float>(pFont->m_u32LineHeight), LOADING_TEXT_COLOR,
                         g_DefaultFont, TEXT_ALL_CHARS, true);
    if (!m_Tips.empty()) {
        const size_t uTip =
            m_Tips.size() == 1 ? 0 : static_cast<size_t>(g_RandomTable.Next()) % m_Tips.size();
        std::vector<std::string> lines;
        // Input is not up yet: the keys are named as the settings bind them.
        WordWrap(
            WithBoundKeys(m_Tips[uTip], g_Config.m_KeyBindings), [pFont](const std::string& text) { return static_cast<float>(pFont->GetTextWidth(text.c_str())); },
            fWidth - TIP_MARGIN, lines);
        const float fSize = static_cast<float>(g_DefaultFont.m_u32PointSize);
        const float fTop = fHeight - (fSize + 2.0f) * static_cast<float>(lines.size() + 5);
        g_TextMaster.TextOut("Tip of the Day", 8.0f, fTop, TIP_TITLE_COLOR, g_DefaultFont, TEXT_ALL_CHARS, true);
        float fY = fTop + fSize + 5.0f;
        for (const std::string& line : lines) {
            g_TextMaster.TextOut(line.c_str(), 16.0f, fY, TIP_TEXT_COLOR, g_DefaultFont, TEXT_ALL_CHARS, true);
            fY += fSize + 2.0f;
        }
    }
    g_Display.EndScene();
    g_Display.Present();
}

bool CGame::Shutdown() {
    if (!m_bCreated || m_bShuttingDown) return false;
    m_bShuttingDown = true;
    // Cleared however the shutdown is left: one a fatal error reporter
    // leaves by throwing is unfinished, and a later call finishes it.
    struct Running {
        bool& bFlag;
        ~Running() { bFlag = false; }
    } running{m_bShuttingDown};
    EndGame();
    // Saved before anything is let go: each released subsystem hands back
    // the value read at start-up (the cursor its speed, the sound system
    // its volume), not the one the player set. Reset at once, so nothing
    // after this (a display lost while the window goes) writes either file
    // again: a save needs a file that was read.
    g_Config.Save();
    g_Config.Reset();
    g_SaveState.Save();
    g_SaveState.Reset();
    plat::HoldUntilDisplayLostAt("saved");
    // A match whose end was cut short keeps its level, which points into
    // the store about to be freed.
    UnloadLevel();
    // The cursor points at its sprite, which the store is about to free.
    g_Cursor.Release();
    // The menus point into the store and hold a buffer of the display.
    g_MenuSystem.Release();
    g_Assets.ReleaseAssets(255);
    g_Assets.FreeAll();
    m_pHUD = nullptr;
    g_Timer.Release();
    g_Sound.Release();
    g_Music.Release();
    g_Input.Release();
    // The text lines that were open went with the game.
    g_FullKeyboard.Reset();
    // A help screen left up belonged to this run: a next start opens on
    // its menu.
    for (uint8_t& bShown : g_bHelpScreen) bShown = 0;
    // Its history, colour and debug options belonged to this run.
    g_Console.Reset();
    // The next start reads the announcer's script again.
    g_Emcee.Release();
    g_TextMaster.Release();
    // The buffer belongs to the device and must go before it.
    ReleaseParticleVertexBuffer();
    g_Display.Release();
    m_Tips.clear();
    Reset();
    return true;
}
