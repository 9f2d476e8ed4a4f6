// Computer pilots of the shipped pack in the whole game, headless: duels in
// a stand-in arena on the fake clock, the random table filled from fixed
// seeds.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/AssetStore.h"
#include "Core/Config.h"
#include "Core/Random.h"
#include "Display/RenderStates.h"
#include "Pilots/AIPilot.h"
#include "Ships/Extra.h"
#include "Ships/PackGameFixture.h"
#include "Ships/ScriptedPilot.h"
#include "World/Level.h"

namespace {

struct DuelResult {
    float fDamage = 0.0f;       // shield and hull the target lost
    float fMeanOffCentre = 0.0f;  // of the target from the pilot's screen centre while in front
    float fNearest = 1e9f;
};

class AIPackDuel : public PackGameTest {
protected:
    void SetUp() override {
        PackGameTest::SetUp();
        g_bUseAI = 1;
    }

    CShip& AddPackShip(const char* pszAsset, uint8_t u8Slot, const plat::Vec3& at) {
        CShip* pTemplate = nullptr;
        g_Assets.GetAsset(pszAsset, pTemplate);
        auto ship = std::make_unique<CShip>();
        *ship = *pTemplate;
        ship->SetSlotIndex(u8Slot);
        ship->Spawn();
        ship->SetPosition(&at);
        ship->UpdateMatrix();
        m_Arena->m_pSlots[u8Slot] = ship.get();
        m_Ships.push_back(std::move(ship));
        return *m_Ships.back();
    }

    // A computer Beth of the skill after Razor, who flies straight on at
    // half speed (away from Beth unless the test says otherwise), for the
    // seconds; Razor's hull and shield made tough enough not to die when
    // the damage is to be compared.
    DuelResult Duel(int32_t s32Skill, uint32_t u32Seed, int seconds, float fTargetToughness = 1.0f) {
        g_RandomTable.Fill(u32Seed);
        // One arena's lookups at a time: the old one goes first.
        m_Arena.reset();
        m_Ships.clear();
        m_Arena = std::make_unique<StandInArena>();
        CShip& beth = AddPackShip("Beth", 1, {0, 0, 0});
        CShip& razor = AddPackShip("Razor", 2, m_VecTargetStart);
        if (m_bGunsOnly) {
            beth.m_pExtra.reset();
            beth.m_pSpecial.reset();
        }
        razor.SetDirection(&m_VecTargetBack, &kUp);
        razor.UpdateMatrix();
        razor.m_fHullMax = razor.m_fHull = razor.m_fHullMax * fTargetToughness;
        razor.m_Shield.m_fMaxEnergy = razor.m_Shield.m_fEnergy = razor.m_Shield.m_fMaxEnergy * fTargetToughness;
        const float fFull = razor.m_fHull + razor.m_Shield.m_fEnergy;
        razor.m_pPilot = &m_Straight;
        m_Pilot = std::make_unique<CAIPilot>();
        EXPECT_TRUE(m_Pilot->AttachToShip(beth, s32Skill));

        g_Game.UpdateFrameTime();  // the frames start now
        DuelResult result;
        double fOffCentre = 0.0;
        int inFront = 0;
        for (int i = 0; i < seconds * 60 && razor.IsActive(); ++i) {
            m_Clock.Advance(16);
            g_Game.UpdateFrameTime();
            m_Arena->Frame();
            result.fNearest =
                std::min(result.fNearest, plat::Vec3Length(razor.m_VecPosition - beth.m_VecPosition));
            // Where Razor shows on Beth's pilot's screen, while in front.
            const plat::Vec3 inView = plat::Vec3TransformCoord(razor.m_VecPosition, *m_Pilot->GetViewMatrix());
            if (inView.z > 0.0f) {
                const plat::Vec3 onScreen = plat::Vec3TransformCoord(inView, g_ProjectionMat);
                fOffCentre += std::hypot(onScreen.x, onScreen.y);
                ++inFront;
            }
        }
        result.fDamage = fFull - razor.m_fHull - razor.m_Shield.m_fEnergy;
        result.fMeanOffCentre = inFront ? static_cast<float>(fOffCentre / inFront) : 1e9f;
        beth.m_pPilot = nullptr;
        return result;
    }

    static constexpr plat::Vec3 kUp{0, 1, 0};
    plat::Vec3 m_VecTargetStart{300, 100, -700};
    plat::Vec3 m_VecTargetBack{0, 0, 1};  // flying away
    // Beth flies without her extra and special, whose damage would swamp
    // what aim alone makes.
    bool m_bGunsOnly = false;
    ScriptedPilot m_Straight;
    std::unique_ptr<CAIPilot> m_Pilot;
};

TEST_F(AIPackDuel, AComputerPilotClosesOnAStraightFlyerAndWearsItDown) {
    const DuelResult result = Duel(70, 1, 30);
    EXPECT_LT(result.fNearest, 500.0f);
    const CShip& razor = *m_Ships[1];
    EXPECT_LT(razor.m_Shield.m_fEnergy, razor.m_Shield.m_fMaxEnergy);
    EXPECT_LT(razor.m_fHull, razor.m_fHullMax);
    // Beth's own template, with its weights.
    EXPECT_EQ(m_Pilot->m_s32HitRun, 30);
    EXPECT_EQ(m_Pilot->m_s32Distance, 20);
}

TEST_F(AIPackDuel, ASkilledPilotAimsCloserAndHitsHarder) {
    // Razor crosses Beth's path.
    m_VecTargetStart = {-400, 50, -600};
    m_VecTargetBack = {-1, 0, 0};
    m_bGunsOnly = true;
    float fDamage[2] = {}, fOffCentre[2] = {};
    const int32_t skills[2] = {100, 0};
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        for (int k = 0; k < 2; ++k) {
            const DuelResult result = Duel(skills[k], seed, 20, 20.0f);
            fDamage[k] += result.fDamage;
            fOffCentre[k] += result.fMeanOffCentre;
        }
    }
    EXPECT_LT(fOffCentre[0] * 1.25f, fOffCentre[1]) << fOffCentre[0] << " against " << fOffCentre[1];
    EXPECT_GT(fDamage[0], fDamage[1] * 1.25f) << fDamage[0] << " against " << fDamage[1];
}

}  // namespace

namespace {

// Seven computer pilots and a player flying straight in "End of Space", for
// two simulated minutes; a destroyed ship comes back after three seconds.
TEST_F(AIPackDuel, SevenComputerPilotsFightInEndOfSpaceAndEveryKillIsSomebodysDeath) {
    g_RandomTable.Fill(5);
    CLevel* pLevel = nullptr;
    g_Assets.GetAsset("End of Space", pLevel);
    pLevel->BuildFromScript();
    std::vector<CCollidableObject*> scenery(pLevel->LevelObjectsBegin(), pLevel->LevelObjectsEnd());
    const char* names[8] = {"Beth", "Chief", "Jessica", "Jazz", "Laura", "Maelcum", "Miranda", "Razor"};
    const int32_t skills[8] = {0, 10, 30, 50, 50, 70, 90, 100};
    CAIPilot pilots[8];
    for (uint8_t slot = 0; slot < 8; ++slot) {
        CShip& ship = AddPackShip(names[slot], slot, pLevel->m_VecSpawnPoints[slot] * 0.5f);
        if (slot == 0) {
            ship.m_pPilot = &m_Straight;
        } else {
            pilots[slot].m_pHomeLevel = pLevel;
            pilots[slot].AttachToShip(ship, skills[slot]);
        }
    }
    uint32_t deadSince[8] = {};
    const std::string fatal = CatchFatalError([&] {
        for (int i = 0; i < 120 * 60; ++i) {
            m_Clock.Advance(16);
            g_Game.UpdateFrameTime();
            m_Arena->Frame(scenery);
            for (uint8_t slot = 0; slot < 8; ++slot) {
                CShip& ship = *m_Ships[slot];
                if (ship.IsActive()) continue;
                if (deadSince[slot] == 0) deadSince[slot] = m_Clock.NowMs();
                if (m_Clock.NowMs() - deadSince[slot] < 3000) continue;
                const plat::Vec3 at = pLevel->m_VecSpawnPoints[slot] * 0.5f;
                ship.Spawn();
                ship.SetPosition(&at);
                ship.UpdateMatrix();
                deadSince[slot] = 0;
            }
        }
    });
    EXPECT_EQ(fatal, kNoFatalError);
    int32_t kills = 0, deaths = 0, computerKills = 0;
    for (uint8_t slot = 0; slot < 8; ++slot) {
        kills += m_Ships[slot]->m_s32Kills;
        deaths += m_Ships[slot]->m_s32Deaths;
        if (slot > 0) computerKills += m_Ships[slot]->m_s32Kills;
        m_Ships[slot]->m_pPilot = nullptr;
    }
    EXPECT_GT(computerKills, 0);
    EXPECT_EQ(kills, deaths);
    pLevel->Release();
}

}  // namespace
