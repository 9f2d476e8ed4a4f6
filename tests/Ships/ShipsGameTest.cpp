// The shipped pack in the whole game, headless: a bare ship fires the pack's
// "Laser" at another in a stand-in arena, over frames of the fake clock.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Display/DisplayMesh.h"
#include "Display/RenderStates.h"
#include "Ships/Extra.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/PackGameFixture.h"
#include "Ships/StandInArena.h"

namespace {

// Puts ships built around the pack's own assets into the arena and plays frames on the fake clock.
// m_Ships owns the ships while the arena slots hold raw pointers, so a ship must stay in m_Ships
// as long as its slot is in use.
class ShippedPackGame : public PackGameTest {
protected:
    // A bare fighter of the pack in its shield, facing -Z.
    CShip& AddShip(uint8_t u8Slot, const plat::Vec3& position) {
        CShield* pShield = nullptr;
        CDisplayMesh* pFighter = nullptr;
        g_Assets.GetAsset("FighterShield", pShield);
        g_Assets.GetAsset("Fighter", pFighter);
        auto ship = std::make_unique<CShip>();
        ship->m_pMesh = pFighter;
        ship->m_Shield = *pShield;
        ship->m_Shield.m_fMaxEnergy = ship->m_Shield.m_fEnergy = 100.0f;
        // Equal coefficients make the expected damage independent of the face that a bolt strikes:
        // each hit costs half.
        for (float& coef : ship->m_Shield.m_fCoefs) coef = 0.5f;
        ship->m_fHullMax = ship->m_fHull = 100.0f;
        ship->m_fWeaponEnergyMax = ship->m_fWeaponEnergy = 100.0f;
        ship->SetPosition(&position);
        ship->UpdateMatrix();
        ship->Spawn();
        // The ship has no pilot to aim it, so the aim is set by hand, from its own position
        // straight along -Z.
        ship->m_VecAimOrigin = position;
        ship->m_VecAimDirection = {0, 0, -1};
        ship->SetSlotIndex(u8Slot);
        m_Arena->m_pSlots[u8Slot] = ship.get();
        m_Ships.push_back(std::move(ship));
        return *m_Ships.back();
    }

    // Frames of 16 ms with the shooter's trigger held, until the test says
    // stop (at most five seconds).
    template <class Done>
    void FireUntil(CShip& shooter, Done done) {
        // The condition is tested before each frame and running out of frames is no failure here,
        // so callers check the outcome themselves. 300 frames of 16 ms make 4.8 s.
        for (int i = 0; i < 300 && !done(); ++i) {
            m_Clock.Advance(16);
            // The frame time is taken from the clock, so the clock has to move first.
            g_Game.UpdateFrameTime();
            shooter.FireBank(0);
            m_Arena->Frame();
        }
    }

    // The distance the bolt that hit the shield had flown.
    float HitDistance(CShield& shield) {
        // A bolt keeps the objects it has struck in m_AlreadyHit, which links the damage to the
        // flight distance it depends on. The first match wins, so old hits must be cleared before
        // a second measurement. Without a match the test is marked failed and 0 is returned.
        for (auto& shot : m_Arena->m_Projectiles) {
            for (CCollidableObject* pHit : shot->m_AlreadyHit) {
                if (pHit == &shield) return shot->m_fDistance;
            }
        }
        ADD_FAILURE() << "no bolt hit the shield";
        return 0.0f;
    }
};

TEST_F(ShippedPackGame, ALaserBoltCostsTheShieldItsDamageTimesTheFaceCoefficientThenTheHull) {
    CWeapon* pLaser = nullptr;
    g_Assets.GetAsset("Laser", pLaser);
    CShip& shooter = AddShip(0, {0, 0, 0});
    CShip& target = AddShip(1, {0, 0, -60});
    shooter.m_Weapons[0] = *pLaser;
    // The assignment replaced the whole of bank 0, along with whatever AddShip's SetSlotIndex had
    // set there, so the index is set again.
    shooter.SetSlotIndex(0);
    const ProjectileStage& bolt = pLaser->m_pProjectile->m_Stages[0];

    FireUntil(shooter, [&] { return target.m_Shield.m_fEnergy < 100.0f; });
    ASSERT_LT(target.m_Shield.m_fEnergy, 100.0f);
    const float d = HitDistance(target.m_Shield);
    EXPECT_GT(d, 40.0f);
    // Damage falls off linearly with the distance flown, and the face coefficient then halves it:
    // a bolt worth 10 that has lost 2 on the way costs the shield 4.
    EXPECT_NEAR(target.m_Shield.m_fEnergy, 100.0f - (bolt.m_fShieldDamage - bolt.m_fShieldDamageDec * d) * 0.5f,
                1e-3f);
    EXPECT_EQ(target.m_fHull, 100.0f);
    EXPECT_EQ(shooter.m_Shield.m_fEnergy, 100.0f);
    EXPECT_LT(shooter.m_fWeaponEnergy, 100.0f);

    // A shield that gives out passes the hull damage on.
    target.m_Shield.m_fEnergy = 1.0f;
    // The first hit would otherwise still be listed, and HitDistance could return its distance in
    // place of the new one.
    for (auto& shot : m_Arena->m_Projectiles) shot->m_AlreadyHit.clear();
    FireUntil(shooter, [&] { return target.m_fHull < 100.0f; });
    EXPECT_EQ(target.m_Shield.m_fEnergy, 0.0f);
    const float d2 = HitDistance(target.m_Shield);
    // The coefficient belongs to the shield alone; the hull takes its damage unhalved, less its
    // own falloff over the distance.
    EXPECT_NEAR(target.m_fHull, 100.0f - (bolt.m_fHullDamage - bolt.m_fHullDamageDec * d2), 1e-3f);
}

// Steers the pilot's ship onto the target: its camera behind the ship, the
// steering point where the target shows on that camera's screen.
void SteerOnto(ScriptedPilot& pilot, const CShip& ship, const CShip& target) {
    // GetDirection points out of the ship's tail, so adding it moves the camera 8 units behind and
    // subtracting it looks ahead.
    const plat::Vec3 back = plat::Vec3Normalize(ship.GetDirection());
    pilot.LookFrom(ship.m_VecPosition + back * 8.0f, ship.m_VecPosition - back * 100.0f);
    const plat::Vec4 clip = plat::Vec3Transform(plat::Vec3TransformCoord(target.m_VecPosition, pilot.m_View),
                                                g_ProjectionMat);
    // Behind the camera the division by w would mirror the point and steer the wrong way, so this
    // case is settled before dividing.
    if (clip.w <= 0.0f) {
        pilot.m_fX = 0.0f;  // behind: turn hard
        pilot.m_fY = 0.5f;
        return;
    }
    // Clip coordinates from -1 to 1 become screen positions from 0 to 1, with y flipped because
    // the screen counts downwards: 0.5 gives x = 0.75 but y = 0.25. A target off the screen is
    // clamped to the edge, which asks for a full turn.
    pilot.m_fX = std::clamp((clip.x / clip.w + 1.0f) * 0.5f, 0.0f, 1.0f);
    pilot.m_fY = std::clamp((1.0f - clip.y / clip.w) * 0.5f, 0.0f, 1.0f);
}

TEST_F(ShippedPackGame, BethTurnsOntoRazorAndFiresUntilRazorDies) {
    CShip* pBeth = nullptr;
    CShip* pRazor = nullptr;
    g_Assets.GetAsset("Beth", pBeth);
    g_Assets.GetAsset("Razor", pRazor);
    auto beth = std::make_unique<CShip>();
    auto razor = std::make_unique<CShip>();
    *beth = *pBeth;
    *razor = *pRazor;
    ScriptedPilot pilot;
    const plat::Vec3 bethAt{0, 0, 0}, razorAt{60, 20, -150};
    for (auto [pShip, u8Slot, at] : {std::tuple{beth.get(), 0, bethAt}, std::tuple{razor.get(), 1, razorAt}}) {
        pShip->SetSlotIndex(static_cast<uint8_t>(u8Slot));
        pShip->Spawn();
        // The position is set after Spawn here, and the matrix is updated from it before the first
        // frame.
        pShip->SetPosition(&at);
        pShip->UpdateMatrix();
        m_Arena->m_pSlots[u8Slot] = pShip;
    }
    beth->m_pPilot = &pilot;
    ASSERT_TRUE(beth->SetTarget(1));
    // Beth stands at the origin, so Razor's position is also the direction to it. Against a
    // heading of -Z the angle is acos(150 / 162.8), about 23 degrees.
    const float fStartingAngle = std::acos(plat::Vec3Dot(plat::Vec3Normalize(-beth->GetDirection()),
                                                         plat::Vec3Normalize(razor->m_VecPosition)));

    // The limit of 4000 frames is 64 s of game time, which ends the loop if Razor survives.
    int frames = 0;
    for (; frames < 4000 && razor->IsActive(); ++frames) {
        SteerOnto(pilot, *beth, *razor);
        // Clear comes after the steering, so it must leave m_fX and m_fY alone and drop only the
        // actions.
        pilot.Clear();
        const plat::Vec3 to = plat::Vec3Normalize(razor->m_VecPosition - beth->m_VecPosition);
        // Fire once roughly on target.
        if (plat::Vec3Dot(to, plat::Vec3Normalize(-beth->GetDirection())) > 0.95f) pilot.Hold(GAME_ACTION_FIRE);
        m_Clock.Advance(16);
        g_Game.UpdateFrameTime();
        m_Arena->Frame();
        if (frames == 200) {
            // Rounding can push the dot product of two unit vectors just past 1, where acos
            // returns NaN; the clamp prevents that.
            const float fAngle = std::acos(std::clamp(
                plat::Vec3Dot(plat::Vec3Normalize(-beth->GetDirection()),
                              plat::Vec3Normalize(razor->m_VecPosition - beth->m_VecPosition)),
                -1.0f, 1.0f));
            EXPECT_LT(fAngle, fStartingAngle * 0.5f) << "Beth does not turn onto Razor";
        }
    }
    EXPECT_FALSE(razor->IsActive()) << "after " << frames << " frames";
    EXPECT_EQ(beth->m_s32Kills, 1);
    EXPECT_EQ(beth->m_fSpecialMeter, 100.0f);
    EXPECT_EQ(razor->m_s32Deaths, 1);
    EXPECT_EQ(beth->m_s32Deaths, 0);
    EXPECT_TRUE(beth->IsActive());
    // The arena slots still point at both ships, so the fixture takes them over to keep them alive
    // beyond the test body.
    m_Ships.push_back(std::move(beth));
    m_Ships.push_back(std::move(razor));
}

// Every shipped ship in a melee of eight, its pilot firing and using its
// extra and special over and over; the destroyed come back. No fatal
// message, and every ability class of the pack runs at least once.
TEST_F(ShippedPackGame, EveryShippedShipUsesItsAbilitiesInAMelee) {
    const char* names[] = {"Beth",    "Chief",  "Jessica", "Jazz",    "Laura",      "Maelcum",
                           "Miranda", "Razor",  "Jake",    "Trainee", "TargetDrone"};
    std::set<std::string> used;
    ScriptedPilot pilots[8];
    // Eleven names fill eight slots in two rounds. The second starts at Jake and wraps round after
    // TargetDrone, with Beth to Laura flying again, so no slot stays empty.
    for (size_t first = 0; first < std::size(names); first += 8) {
        for (uint8_t u8Slot = 0; u8Slot < 8; ++u8Slot) {
            CShip* pTemplate = nullptr;
            g_Assets.GetAsset(names[(first + u8Slot) % std::size(names)], pTemplate);
            auto ship = std::make_unique<CShip>();
            *ship = *pTemplate;
            ship->SetSlotIndex(u8Slot);
            ship->Spawn();
            // The ships start four to a row, with the second row 30 higher and each slot 20
            // further along -Z: slot 5 is at (40, 30, -100).
            const plat::Vec3 at{40.0f * (u8Slot % 4), 30.0f * (u8Slot / 4), -20.0f * u8Slot};
            ship->SetPosition(&at);
            ship->UpdateMatrix();
            ship->m_pPilot = &pilots[u8Slot];
            m_Arena->m_pSlots[u8Slot] = ship.get();
            m_Ships.push_back(std::move(ship));
        }
        const std::string fatal = CatchFatalError([&] {
            for (int frame = 0; frame < 2000; ++frame) {
                for (uint8_t u8Slot = 0; u8Slot < 8; ++u8Slot) {
                    CShip& ship = *m_Arena->m_pSlots[u8Slot];
                    ScriptedPilot& pilot = pilots[u8Slot];
                    // Clearing comes before the check for a destroyed ship, so its pilot holds
                    // nothing over until the respawn, which is tried on every 50th frame.
                    pilot.Clear();
                    if (!ship.IsActive()) {
                        if (frame % 50 == 0) ship.Spawn();
                        continue;
                    }
                    // Each ship chases the one in the next slot, and slot 7 closes the ring with
                    // slot 0.
                    SteerOnto(pilot, ship, *m_Arena->m_pSlots[(u8Slot + 1) % 8]);
                    pilot.Hold(GAME_ACTION_FIRE);
                    // The slot offset staggers the presses: slot 0 uses its extra on frames 0, 60
                    // and 120, slot 1 on 53 and 113.
                    if ((frame + u8Slot * 7) % 60 == 0) pilot.Press(GAME_ACTION_EXTRA);
                    if ((frame + u8Slot * 11) % 90 == 0) {
                        ship.SetTarget(static_cast<uint8_t>((u8Slot + 1) % 8));
                        // The lock and the meter are filled by hand so that a special is not held
                        // up waiting for either. This follows SetTarget so that nothing done there
                        // can undo it.
                        ship.m_fLockProgress = 1.0f;
                        ship.m_fSpecialMeter = ship.m_fSpecialMax;
                        pilot.Press(GAME_ACTION_SPECIAL);
                    }
                }
                m_Clock.Advance(16);
                g_Game.UpdateFrameTime();
                m_Arena->Frame();
                for (CShip* pShip : m_Arena->m_pSlots) {
                    for (const CExtra* pAbility : {pShip->m_pExtra.get(), pShip->m_pSpecial.get()}) {
                        // Abilities are sampled once after each frame, and the set keeps each type
                        // name once however often it runs.
                        if (pAbility && pAbility->IsRunning()) used.insert(pAbility->GetTypeName());
                    }
                }
            }
        });
        EXPECT_EQ(fatal, kNoFatalError);
        // The slots are emptied for the next round, but the old ships stay alive in m_Ships.
        for (CShip*& pSlot : m_Arena->m_pSlots) pSlot = nullptr;
    }
    // The names are joined only when the count is wrong, since the message is built on failure
    // alone.
    EXPECT_EQ(used.size(), 21u) << [&] {
        std::string all;
        for (const std::string& name : used) all += name + "; ";
        return all;
    }();
}

}  // namespace
