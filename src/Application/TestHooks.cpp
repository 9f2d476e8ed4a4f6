#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/TestHooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Application/MainWindow.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Core/Timer.h"
#include "Definitions/InputTables.h"
#include "HUD/HUDTextBoxComponent.h"
#include "Input/Input.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuSystem.h"
#include "Pilots/Pilot.h"
#include "Platform/Clock.h"
#include "Platform/Window.h"
#include "Ships/Ship.h"
#include "World/Level.h"

std::optional<uint32_t> ReadHookNumber(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
}

uint32_t SeedStartupRandom() {
    const uint32_t seed = ReadHookNumber("QUORVEX_SEED").value_or(plat::TimeMs());
    g_RandomTable.Fill(seed);
    SeedRandom(seed);
    // Pirate luck draws from the C library's generator.
    std::srand(seed);
    return seed;
}

namespace {

// As a launch menu does: the menus show the playing screen (when the
// scripts have one), so Esc opens the match's menu and the title does not
// cover the fight. A LAN match has its own, as the others play on.
void ShowPlayingMenu(const char* pszMenu) {
    CMenu* pPlaying = nullptr;
    g_Assets.GetAsset(pszMenu, pPlaying, false);
    if (pPlaying) g_MenuSystem.ChangeMenu(pPlaying, true);
}

}  // namespace

void StartMatchFromHook() {
    CHUDTextBoxComponent::m_bLogLines = ReadHookNumber("QUORVEX_LOG_HUD_TEXT").value_or(0) != 0;
    GameSettings& settings = g_GameSettings;
    settings.m_strPlayerShip = "Beth";
    if (const char* pszServer = std::getenv("QUORVEX_NET_JOIN"); pszServer && *pszServer) {
        settings.m_s32GameMode = 6;
        settings.m_strServerAddress = pszServer;
        if (settings.m_strPlayerName.empty()) settings.m_strPlayerName = "Client";
        g_Game.StartGame();
        // A join that found no server has shown why; that screen stays.
        if (g_Game.m_pStateFunction == &CGame::ClientState) ShowPlayingMenu("lan_playing");
        return;
    }
    const char* pszLevel = std::getenv("QUORVEX_START_MATCH");
    if (!pszLevel || !*pszLevel) return;
    const bool bHost = ReadHookNumber("QUORVEX_NET_HOST").value_or(0) == 1;
    settings.m_s32GameMode = bHost ? 5 : 2;
    if (bHost && settings.m_strPlayerName.empty()) settings.m_strPlayerName = "Host";
    settings.m_strLevel = pszLevel;
    const int32_t skills[GAME_SETTINGS_SLOTS - 1] = {10, 30, 50, 50, 70, 90, 100};
    for (size_t i = 0; i + 1 < GAME_SETTINGS_SLOTS; ++i) {
        // A host keeps all but one of the slots for the players who join.
        settings.m_strOpponentShips[i] = bHost && i > 0 ? "NONE" : "RANDOM";
        settings.m_s32AISkill[i] = skills[i];
    }
    settings.m_s32KillLimit = 10;
    settings.m_s32RespawnTime = 3000;
    settings.m_s32RoundLength = static_cast<int32_t>(ReadHookNumber("QUORVEX_ROUND_SECONDS").value_or(0) * 1000u);
    settings.m_fStrengthCoefficient.fill(1.0f);
    g_Game.StartGame();
    ShowPlayingMenu(bHost ? "lan_playing" : "playing");
}

namespace {

// A key line of QUORVEX_KEY_FILE as a set-1 scan code; 0 for none.
uint8_t KeyOfLine(std::string strLine) {
    while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == ' ')) strLine.pop_back();
    if (strLine.empty()) return 0;
    if (strLine == "PAUSE") return plat::SCAN_PAUSE;
    // The digit keys' names come first: "2" is the key 2, as the bindings
    // name it, and only another number is a scan code.
    if (const uint8_t u8Named = LookupNameValue(strLine, KEY_NAMES); u8Named != 0) return u8Named;
    if (strLine.find_first_not_of("0123456789") == std::string::npos && strLine.size() <= 3) {
        const int value = std::atoi(strLine.c_str());
        return value > 0 && value < 256 ? static_cast<uint8_t>(value) : 0;
    }
    return 0;
}

const char* StateName() {
    const CGame::StateFunction state = g_Game.m_pStateFunction;
    if (state == &CGame::HostState) return "host";
    if (state == &CGame::ClientState) return "client";
    if (state == &CGame::MenuState) return "menu";
    if (state == &CGame::FastActionState) return "fast_action";
    if (state == &CGame::CampaignState) return "campaign";
    if (state == &CGame::Mode7State) return "mode7";
    return "none";
}

void LogClockAndShips() {
    // The game clock and the system time it read as it counted on: their
    // difference is the game clock's own, however busy the machine.
    const uint32_t u32Game = g_Timer.GetElapsedMs();
    const uint32_t u32System = g_Timer.m_bReady ? g_Timer.m_u32LastTick : plat::TimeMs();
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "Clock: game %u system %u state %s help %d", u32Game, u32System,
                  StateName(), CGame::IsHelpScreenShown() ? 1 : 0);
    g_Log.Write(buffer);
    CLevel* pLevel = g_Game.m_pLevel;
    if (!pLevel || !pLevel->m_bReady) return;
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        if (pLevel->m_ShipSlots[g].m_bFree) continue;
        CShip& ship = *pLevel->GetShip(g);
        // The last shot of any of its weapons, in game-clock milliseconds.
        uint32_t u32LastShot = 0;
        for (const CWeapon& weapon : ship.m_Weapons) u32LastShot = std::max(u32LastShot, weapon.m_u32LastShotMs);
        std::snprintf(buffer, sizeof buffer,
                      "Ship %u: pos %.2f %.2f %.2f hull %.2f kills %d deaths %d shot %u active %d pilot %d", g,
                      ship.m_VecPosition.x, ship.m_VecPosition.y, ship.m_VecPosition.z, ship.m_fHull,
                      ship.m_s32Kills, pLevel->m_SlotInfo[g].m_s32Deaths, u32LastShot, ship.IsActive() ? 1 : 0,
                      ship.m_pPilot ? static_cast<int>(ship.m_pPilot->m_u8Kind) : 0);
        g_Log.Write(buffer);
    }
}

}  // namespace

// The game's keyboard device with the hook's key held down on top of
// whatever the device itself reads.
class CFrameHooks::HookedKeyboard : public plat::KeyboardDevice {
public:
    explicit HookedKeyboard(std::unique_ptr<plat::KeyboardDevice> pInner) : m_pInner(std::move(pInner)) {}
    plat::InputResult Acquire() override { return m_pInner->Acquire(); }
    void Unacquire() override { m_pInner->Unacquire(); }
    plat::InputResult GetState(plat::KeyboardState& out) override {
        const plat::InputResult result = m_pInner->GetState(out);
        if (result == plat::InputResult::Ok && m_u8Held != 0) {
            out.keys[m_u8Held] = plat::kInputDown;
            m_bRead = true;
        }
        return result;
    }
    // The held key's going down and up are events too, so the text lines,
    // which type from the events, see the press as the game sees a hand's.
    plat::InputResult GetEvents(plat::InputEvents& out) override {
        const plat::InputResult result = m_pInner->GetEvents(out);
        if (result == plat::InputResult::Ok) {
            for (uint32_t i = 0; i < m_Pending.count; ++i) out.Add(m_Pending.events[i]);
        }
        m_Pending.count = 0;
        return result;
    }
    void Hold(uint8_t u8Key) {
        if (m_u8Held != 0) m_Pending.Add({m_u8Held, false});
        if (u8Key != 0) m_Pending.Add({u8Key, true});
        m_u8Held = u8Key;
        m_bRead = false;
    }
    bool WasRead() const { return m_bRead; }

private:
    std::unique_ptr<plat::KeyboardDevice> m_pInner;
    uint8_t m_u8Held = 0;
    bool m_bRead = false;
    plat::InputEvents m_Pending;
};

CFrameHooks::CFrameHooks() {
    if (const char* pszFile = std::getenv("QUORVEX_KEY_FILE"); pszFile && *pszFile) m_strKeyFile = pszFile;
    m_LogClockMs = ReadHookNumber("QUORVEX_LOG_CLOCK_MS");
    if (m_LogClockMs && *m_LogClockMs == 0) m_LogClockMs.reset();
}

CFrameHooks::~CFrameHooks() {
    if (m_KeyFd >= 0) ::close(m_KeyFd);
}

void CFrameHooks::ReadKeyFile() {
    if (m_strKeyFile.empty()) return;
    if (m_KeyFd < 0) {
        m_KeyFd = ::open(m_strKeyFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_KeyFd < 0) return;
    }
    char buffer[256];
    for (ssize_t got; (got = ::read(m_KeyFd, buffer, sizeof buffer)) > 0;) m_strPending.append(buffer, got);
    PressOrReleaseKey();
}

void CFrameHooks::PressOrReleaseKey() {
    std::unique_ptr<plat::KeyboardDevice>& pDevice = g_Input.m_Keyboard.m_pDID;
    if (!pDevice) return;
    if (pDevice.get() != m_pKeyboard) {
        // A keyboard made anew: the key it never saw is not held in it.
        auto pHooked = std::make_unique<HookedKeyboard>(std::move(pDevice));
        m_pKeyboard = pHooked.get();
        pDevice = std::move(pHooked);
        m_u8HeldKey = 0;
    }
    plat::WindowEvent event;
    if (m_u8HeldKey != 0) {
        // Held until the keyboard has read it, so every state that reads
        // keys sees the press, however seldom it reads.
        constexpr uint32_t HOLD_FRAMES_UNREAD = 8;
        if (!m_pKeyboard->WasRead() && ++m_u32HeldFrames < HOLD_FRAMES_UNREAD) return;
        event.scanCode = m_u8HeldKey;
        event.type = plat::WindowEventType::KeyUp;
        m_pKeyboard->Hold(0);
        m_u8HeldKey = 0;
        HandleWindowEvent(event);
        // The next key goes down a frame later, or the game would read the
        // two presses of one key as one held down.
        return;
    }
    for (size_t end; m_u8HeldKey == 0 && (end = m_strPending.find('\n')) != std::string::npos;) {
        const uint8_t u8Key = KeyOfLine(m_strPending.substr(0, end));
        m_strPending.erase(0, end + 1);
        if (u8Key == 0) continue;
        m_u8HeldKey = u8Key;
        m_u32HeldFrames = 0;
        m_pKeyboard->Hold(u8Key);
        event.scanCode = u8Key;
        event.type = plat::WindowEventType::KeyDown;
        HandleWindowEvent(event);
    }
}

void CFrameHooks::BeforeEvents() { ReadKeyFile(); }

void CFrameHooks::AfterFrame() {
    if (!m_LogClockMs) return;
    const uint32_t u32Now = plat::TimeMs();
    if (m_u32LastClockLog != 0 && u32Now - m_u32LastClockLog < *m_LogClockMs) return;
    m_u32LastClockLog = u32Now == 0 ? 1 : u32Now;
    LogClockAndShips();
}
