// The shipped pack's specials, each used by the ship that carries it, the
// way a player meets them: a target dead ahead, locked on, the SPECIAL key.
// Their shots must leave forwards and hurt the target; the beams must run
// from their muzzles; the console's CURSORDIST moves the aim.
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Application/Console.h"
#include "Core/AssetStore.h"
#include "Definitions/InputTables.h"
#include "Display/LaserStraightBeam.h"
#include "Ships/Extra.h"
#include "Ships/PackGameFixture.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/Specials.h"

namespace {

const plat::Vec3 kForward{0, 0, -1};

class ShippedSpecials : public PackGameTest {
protected:
    void TearDown() override {
        g_fCursorDist = DEFAULT_CURSOR_DIST;
        PackGameTest::TearDown();
    }

    // A copy of the pack's ship in the slot, resting at the point and facing
    // -Z, its camera behind it and its aim on the middle of the screen.
    CShip& Fly(const char* pszName, uint8_t u8Slot, const plat::Vec3& at) {
        CShip* pTemplate = nullptr;
        g_Assets.GetAsset(pszName, pTemplate);
        auto ship = std::make_unique<CShip>();
        *ship = *pTemplate;
        ship->SetSlotIndex(u8Slot);
        ship->Spawn();
        ship->SetPosition(&at);
        ship->UpdateMatrix();
        ship->m_fThrottle = ship->m_fCurSpeed = 0.0f;
        m_Pilots[u8Slot].LookFrom(at - kForward * 8.0f, at + kForward * 100.0f);
        ship->m_pPilot = &m_Pilots[u8Slot];
        m_Arena->m_pSlots[u8Slot] = ship.get();
        m_Ships.push_back(std::move(ship));
        return *m_Ships.back();
    }

    void Frame() {
        m_Clock.Advance(16);
        g_Game.UpdateFrameTime();
        m_Arena->Frame();
        for (ScriptedPilot& pilot : m_Pilots) pilot.Clear();
    }

    // Targets the ship in slot 1 and holds the aim on it until the lock is
    // full (at most ten seconds).
    void LockOn(CShip& shooter) {
        ASSERT_TRUE(shooter.SetTarget(1));
        for (int i = 0; i < 600 && shooter.m_fLockProgress != 1.0f; ++i) Frame();
        ASSERT_EQ(shooter.m_fLockProgress, 1.0f);
    }

    // The special's start, with a full meter.
    void UseSpecial(CShip& shooter) {
        shooter.m_fSpecialMeter = shooter.m_fSpecialMax;
        m_Pilots[shooter.m_u8SlotIndex].Press(GAME_ACTION_SPECIAL);
        Frame();
        ASSERT_TRUE(shooter.m_pSpecial->IsRunning());
    }

    ScriptedPilot m_Pilots[8];
};

struct SpecialCase {
    const char* pszShip;
    const char* pszSpecial;
    float fTargetDistance;
    // The specials without weapons of their own hurt through the ship's
    // guns, which they leave working.
    bool bFiresGuns;
};

class EverySpecial : public ShippedSpecials, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(EverySpecial, HurtsATargetDeadAheadWithShotsThatLeaveForwards) {
    const SpecialCase& c = GetParam();
    CShip& shooter = Fly(c.pszShip, 0, {0, 0, 0});
    CShip& target = Fly("Jake", 1, kForward * c.fTargetDistance);
    target.m_pPilot = nullptr;
    ASSERT_TRUE(shooter.m_pSpecial);
    ASSERT_EQ(shooter.m_pSpecial->m_strName, c.pszSpecial);
    LockOn(shooter);
    if (HasFatalFailure()) return;
    const float fHull = target.m_fHull, fShield = target.m_Shield.m_fEnergy;

    UseSpecial(shooter);
    if (HasFatalFailure()) return;
    int shots = 0, backwards = 0;
    std::set<const CProjectile*> seen;
    for (int i = 0; i < 300 && target.m_fHull == fHull && target.m_Shield.m_fEnergy == fShield; ++i) {
        if (c.bFiresGuns) m_Pilots[0].Hold(GAME_ACTION_FIRE);
        Frame();
        for (auto& shot : m_Arena->m_Projectiles) {
            if (!shot->m_bAlive || shot->m_pOwner != &shooter || !seen.insert(shot.get()).second) continue;
            // Projectiles fly against their matrix's third row.
            ++shots;
            if (plat::Vec3Dot(-shot->m_VecDirection, kForward) < 0.5f) ++backwards;
        }
    }
    EXPECT_GT(shots, 0);
    EXPECT_EQ(backwards, 0) << "of " << shots << " shots";
    EXPECT_TRUE(target.m_fHull < fHull || target.m_Shield.m_fEnergy < fShield)
        << c.pszSpecial << " left the target untouched";
}

// Wasted's blast reaches 100 units around the ship before it jumps away.
INSTANTIATE_TEST_SUITE_P(
    Shipped, EverySpecial,
    ::testing::Values(SpecialCase{"Beth", "Laser Hammer", 120, false},
                      SpecialCase{"Chief", "Police Brutality", 120, false},
                      SpecialCase{"Jessica", "Ecstasy", 120, false}, SpecialCase{"Jazz", "Purple Haze", 120, true},
                      SpecialCase{"Laura", "Booty Get", 120, false},
                      SpecialCase{"Maelcum", "Devil's Rain", 120, false},
                      SpecialCase{"Miranda", "Plasma Cloak", 120, true},
                      SpecialCase{"Razor", "Steppin' Razor", 120, false},
                      SpecialCase{"Jake", "Def Con One", 120, false}, SpecialCase{"TargetDrone", "Wasted", 60, false}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) {
        std::string name;
        for (const char* p = info.param.pszSpecial; *p; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        }
        return name;
    });

float DistanceToLine(const plat::Vec3& point, const plat::Vec3& from, const plat::Vec3& along) {
    const plat::Vec3 d = point - from;
    const plat::Vec3 u = plat::Vec3Normalize(along);
    return plat::Vec3Length(d - u * plat::Vec3Dot(d, u));
}

// The near end of a beam, in the world.
plat::Vec3 NearEnd(const CLaserStraightBeam& laser) {
    const plat::Matrix& m = *laser.m_pOwnerMatrix;
    return plat::Vec3{m.m[3][0], m.m[3][1], m.m[3][2]} +
           plat::Vec3{m.m[2][0], m.m[2][1], m.m[2][2]} * laser.m_fStartOffset;
}

TEST_F(ShippedSpecials, TheHammersBeamStartsAtItsMuzzleForTheSpecialsWholeLife) {
    CShip& beth = Fly("Beth", 0, {0, 0, 0});
    beth.m_fThrottle = beth.m_fCurSpeed = 40.0f;
    UseSpecial(beth);
    if (HasFatalFailure()) return;
    auto& hammer = dynamic_cast<CLaserHammer&>(*beth.m_pSpecial);
    int frames = 0;
    for (int i = 0; i < 600 && hammer.IsRunning(); ++i) {
        // A little steering, so the beam has to follow the ship.
        m_Pilots[0].m_fX = 0.6f;
        Frame();
        if (!hammer.m_pBeam) continue;
        const CLaserStraightBeam& laser = hammer.m_pBeam->m_Stages[0].m_Effect.m_Lasers.at(0);
        if (!laser.m_bActive) continue;
        ++frames;
        const plat::Vec3 muzzle =
            plat::Vec3TransformCoord(hammer.m_Weapons[0].m_VecMuzzleOffset[0], beth.m_FinalMatrix);
        ASSERT_LT(plat::Vec3Length(NearEnd(laser) - muzzle), 0.5f) << "at frame " << i;
        ASSERT_LT(laser.m_fEndOffset, laser.m_fStartOffset);
    }
    EXPECT_FALSE(hammer.IsRunning());
    // The meter's 80 pays the start and about 2.8 s of beam.
    EXPECT_GT(frames, 100);
}

TEST_F(ShippedSpecials, TheNeutronProjectorsBeamStartsAtItsMuzzleUntilItFades) {
    CShip& jessica = Fly("Jessica", 0, {0, 0, 0});
    CWeapon& projector = jessica.m_Weapons[2];
    ASSERT_EQ(projector.m_strName, "Neutron Projector");
    // Past the repeat delay since the game's clock began.
    m_Clock.Advance(1000);
    Frame();
    jessica.FireBank(2);
    ASSERT_TRUE(projector.m_pLastProjectile);
    ASSERT_TRUE(projector.m_EffectFire[0].IsActive());
    const CLaserStraightBeam& laser = projector.m_EffectFire[0].m_Lasers.at(0);
    int frames = 0;
    for (int i = 0; i < 200 && (i == 0 || laser.m_bActive); ++i) {
        Frame();
        if (!laser.m_bActive) continue;
        ++frames;
        ASSERT_LT(plat::Vec3Length(NearEnd(laser) - projector.m_VecMuzzlePosition[0]), 0.5f) << "at frame " << i;
    }
    EXPECT_GT(frames, 30);
}

TEST_F(ShippedSpecials, EveryWeaponAShipFiresFromBothMuzzlesIsHeard) {
    const CAssetGroup* pShips = g_Assets.FindTypeGroup(CShip::TYPE_NAME);
    ASSERT_TRUE(pShips);
    int paired = 0;
    for (CAsset* pAsset : *pShips) {
        CShip& ship = static_cast<CShip&>(*pAsset);
        auto check = [&](const CWeapon& weapon, const std::string& where) {
            if (!weapon.m_bCreated || !weapon.m_bPaired) return;
            ++paired;
            if (weapon.m_pFireSound) {
                EXPECT_GT(weapon.m_fFireVolume, 0.0f) << ship.m_strName << ": " << where;
            }
        };
        for (const CWeapon& weapon : ship.m_Weapons) check(weapon, weapon.m_strName);
        for (const CExtra* pAbility : {ship.m_pExtra.get(), ship.m_pSpecial.get()}) {
            if (!pAbility) continue;
            for (const CWeapon& weapon : pAbility->m_Weapons) check(weapon, pAbility->m_strName);
        }
    }
    // The guns of most ships, Police Brutality and Devil's Rain.
    EXPECT_GT(paired, 10);
}

TEST_F(ShippedSpecials, CursorDistMovesThePointFocusShotsAndTheHammerAimAt) {
    CShip& beth = Fly("Beth", 0, {0, 0, 0});
    // The camera above the ship, so the aim ray crosses the ship's line
    // and the distance along it matters.
    m_Pilots[0].LookFrom({0, 6, 8}, {0, 0, -100});
    Frame();
    for (const char* pszDistance : {"360", "900"}) {
        g_Console.m_strCommand = std::string("SET CURSORDIST ") + pszDistance;
        g_Console.RunCommand();
        ASSERT_EQ(g_fCursorDist, std::stof(pszDistance));
        const plat::Vec3 aim = beth.m_VecAimOrigin + beth.m_VecAimDirection * g_fCursorDist;
        m_Clock.Advance(1000);
        CWeapon& laser = beth.m_Weapons[0];
        ASSERT_TRUE(laser.TryFire(beth.m_FinalMatrix));
        EXPECT_LT(DistanceToLine(aim, laser.m_VecMuzzlePosition[1], -laser.m_pLastProjectile->m_VecDirection), 1e-2f)
            << pszDistance;
    }
    UseSpecial(beth);
    if (HasFatalFailure()) return;
    const auto& hammer = dynamic_cast<const CLaserHammer&>(*beth.m_pSpecial);
    const plat::Matrix& m = hammer.m_HammerMatrix;
    EXPECT_LT(DistanceToLine(beth.m_VecAimOrigin + beth.m_VecAimDirection * 900.0f, {m.m[3][0], m.m[3][1], m.m[3][2]},
                             {-m.m[2][0], -m.m[2][1], -m.m[2][2]}),
              1e-2f);
}

}  // namespace
