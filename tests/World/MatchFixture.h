#pragma once
#include <memory>
#include <string>

#include "Application/GameSetup.h"
#include "Core/Timer.h"
#include "Definitions/Characters.h"
#include "Pilots/AITemplate.h"
#include "Platform/Clock.h"
#include "Ships/Shield.h"
#include "Ships/Ship.h"
#include "World/LevelFixture.h"

// Matches on the cube mesh: a ship asset for every character the level may
// draw at random ("Beth" to "Razor", 100 hull, 50 shield), the "default"
// computer-pilot template, a fake game clock and a free-for-all setup with
// every opponent "NONE".
class MatchTest : public LevelTest {
protected:
    MatchTest() {
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        Load<CShield>("Shield TestShield Asset_Type Level Mesh Cube");
        auto pTemplate = std::make_unique<CAITemplate>();
        pTemplate->m_strName = DEFAULT_AI_TEMPLATE_NAME;
        g_Assets.Add(pTemplate.release());
        for (size_t i = 1; i <= 8; ++i) {
            Load<CShip>(std::string("Ship ") + CHARACTER_SHORT_NAMES[i] +
                        " Asset_Type Level Mesh Cube HullMax 100 Shield TestShield ShieldMax 50");
        }
        g_GameSettings = GameSettings{};
        g_GameSettings.m_s32GameMode = 2;
        g_GameSettings.m_strPlayerShip = "Beth";
        for (std::string& name : g_GameSettings.m_strOpponentShips) name = "NONE";
        g_GameSettings.m_fStrengthCoefficient.fill(1.0f);
        g_GameSettings.m_fDifficulty = 1.0f;
    }
    ~MatchTest() override {
        g_GameSettings = GameSettings{};
        g_Timer.Release();
        plat::InstallClock(nullptr);
    }

    // A level on the script, started.
    std::unique_ptr<CLevel> Started(const std::string& script) {
        auto level = MakeLevel(script);
        level->Start();
        return level;
    }

    static void Opponents(std::initializer_list<const char*> names) {
        size_t i = 0;
        for (const char* name : names) g_GameSettings.m_strOpponentShips[i++] = name;
    }

    plat::FakeClock m_Clock{1000};
};
