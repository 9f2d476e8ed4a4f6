/*
 * Follows a ship from its script line into flight: what the loader reads and refuses, how a
 * pilot's actions and steering point move the throttle, guns and turn, how Update accelerates and
 * recharges, and what a copied ship keeps. Load puts a template into the asset store and Fly
 * copies it into an arena slot and spawns it; the tests then set pilot or ship fields and call
 * ProcessControls or Update. Frames last 0.1 s, so a rate per second shows as a tenth in each
 * update. Script speeds and accelerations are divided by 12 on loading, so TopSpeed 600 becomes
 * 50.
 */
#include "Ships/Ship.h"

#include <cmath>

#include "Application/LoadAssetFile.h"
#include "Display/RenderStates.h"
#include "Input/Input.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/ShipsFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

class ShipTest : public ShipsTest {
protected:
    // The Laser script names Bolt as its projectile, so Bolt is loaded first.
    ShipTest() {
        Load<CProjectile>("Projectile Bolt Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 "
                          "ShieldDamage 10 TopSpeed 1200 Range 12000");
        Load<CWeapon>("Weapon Laser Asset_Type Level Projectile Bolt RepeatDelay 100 EnergyUse 1");
    }

    // A ship loaded from the script, copied into a slot, flown by the pilot.
    CShip& Fly(const std::string& script, uint8_t u8Slot, ScriptedPilot* pPilot, const plat::Vec3& at = {0, 0, 0}) {
        CShip* pTemplate = Load<CShip>(script);
        EXPECT_TRUE(pTemplate);
        // The ship lives on the heap because the arena slot keeps a raw pointer to it; moving the
        // unique_ptr into m_Ships, or growing that vector, leaves the address and earlier returned
        // references valid.
        auto ship = std::make_unique<CShip>();
        *ship = *pTemplate;
        ship->SetSlotIndex(u8Slot);
        ship->SetPosition(&at);
        ship->UpdateMatrix();
        // A spawned ship starts with throttle and speed at half its top speed, which is where the
        // 25 of 50 and 250 of 500 in the tests come from.
        ship->Spawn();
        ship->m_pPilot = pPilot;
        m_Arena.m_pSlots[u8Slot] = ship.get();
        m_Ships.push_back(std::move(ship));
        return *m_Ships.back();
    }

    // Each script made here names its ship S, so a test that looks the ship up in the store asks
    // for that name.
    static std::string Hull(const std::string& extra) {
        return "Ship S Asset_Type Level Mesh Cube HullMax 100 Shield TestShield ShieldMax 50 " + extra;
    }
};

TEST_F(ShipTest, EveryKeywordLandsAndTheTurnFactorsBecomeRates) {
    CShip* ship = Load<CShip>(
        "Ship Tester Asset_Type Level Mesh Cube HullMax 80 CharacterID jazz Abilities BERSERKER GUTS "
        "Acceleration 120 Deceleration 60 TopSpeed 600 TurnSpeed 90 TurnSpeedLow 0.5 TurnSpeedHigh 0.9 "
        "WeaponEnergyMax 70 WeaponCharge 5 Weapon 0 Laser x2 WeaponPos 0 1 1 2 3 WeaponAmmoMax 0 12 "
        "WeaponAmmoRegen 0 0.5 WeaponBank 0 2 7 Shield TestShield ShieldMax 40 ShieldCharge 3 "
        "ShieldCoefs 1 2 3 4 5 6 EffectEngine Trail EffectVolumeFull Full");
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->m_s32CharacterId, 4);
    EXPECT_EQ(ship->m_strDisplayName, "Jimmy Jazz");
    EXPECT_EQ(ship->m_strName, "Tester");
    // 514 is 512 + 2, one bit for each of the two abilities listed.
    EXPECT_EQ(ship->m_u32Abilities, 514u);
    // 120 / 12 = 10; the deceleration (60 to 5) and the top speed (600 to 50) scale the same way.
    EXPECT_FLOAT_EQ(ship->m_fAcceleration, 10.0f);
    EXPECT_FLOAT_EQ(ship->m_fDeceleration, 5.0f);
    EXPECT_FLOAT_EQ(ship->m_fTopSpeed, 50.0f);
    EXPECT_FLOAT_EQ(ship->m_fTurnSpeed, 90.0f * 0.017453292f);
    // TurnSpeedLow and TurnSpeedHigh are fractions in the script but are stored as rates in
    // radians per second, here 0.5 and 0.9 of 90 degrees.
    EXPECT_FLOAT_EQ(ship->m_fTurnLow, 0.5f * ship->m_fTurnSpeed);
    EXPECT_FLOAT_EQ(ship->m_fTurnHigh, 0.9f * ship->m_fTurnSpeed);
    EXPECT_EQ(ship->m_fWeaponEnergyMax, 70.0f);
    EXPECT_EQ(ship->m_fWeaponEnergy, 70.0f);
    EXPECT_EQ(ship->m_fWeaponCharge, 5.0f);
    const CWeapon& gun = ship->m_Weapons[0];
    EXPECT_EQ(gun.m_bPaired, 1);
    EXPECT_EQ(gun.m_bCreated, 1);
    EXPECT_EQ(gun.m_bReady, 0);
    // WeaponPos takes the bank, the muzzle and then the offset, so "0 1 1 2 3" is muzzle 1 of bank
    // 0 at (1, 2, 3).
    EXPECT_EQ(gun.m_VecMuzzleOffset[1], (plat::Vec3{1, 2, 3}));
    EXPECT_EQ(gun.m_fAmmoMax, 12.0f);
    EXPECT_EQ(gun.m_fAmmoRegen, 0.5f);
    // The expected mask holds bits 0 and 2 only; the 7 in the WeaponBank line leaves no bit 7
    // behind.
    EXPECT_EQ(ship->m_u32WeaponGroups, 1u | 4u);
    EXPECT_EQ(ship->m_Shield.m_fMaxEnergy, 40.0f);
    EXPECT_EQ(ship->m_Shield.m_fRecharge, 3.0f);
    EXPECT_EQ(ship->m_Shield.m_fCoefs[5], 6.0f);
    // Comparing m_pEvents shows that the ship refers to the same events as the loaded effect
    // asset.
    EXPECT_EQ(ship->m_EffectEngine.m_pEvents, FindEffect("Trail")->m_pEvents);
    EXPECT_EQ(ship->m_EffectVolumeFull.m_pEvents, FindEffect("Full")->m_pEvents);
    EXPECT_EQ(ship->m_fHull, 80.0f);
    EXPECT_EQ(ship->m_u8CollisionKind, COLLIDE_SHIP);
}

TEST_F(ShipTest, BadBanksMuzzlesNamesAndAShiplessShieldAreTheLoadersFatalMessage) {
    // Each line has one bad value: bank 5, muzzle 2 of bank 0, bank 5 again, bank 7, and a
    // character that is not known. Muzzle 1 and bank 0 load in the test above.
    for (const char* extra : {"Weapon 5 Laser", "WeaponPos 0 2 0 0 0", "WeaponPos 5 0 0 0 0", "WeaponAmmoMax 7 3",
                              "CharacterID Nobody TopSpeed 5"}) {
        m_Dir.Write("Scripts/Ships.txt", Hull(extra));
        EXPECT_FATAL(LoadAssetFile<CShip>("Scripts\\Ships.txt"),
                     "Unable to intialize object from: Scripts\\Ships.txt of type class CShip")
            << extra;
    }
    // Nothing is out of range here; the ship just names no shield, and that alone stops the load.
    m_Dir.Write("Scripts/Ships.txt", "Ship Bare Asset_Type Level Mesh Cube HullMax 10");
    EXPECT_FATAL(LoadAssetFile<CShip>("Scripts\\Ships.txt"),
                 "Unable to intialize object from: Scripts\\Ships.txt of type class CShip");

    // One class reads both files.
    m_Dir.Write("Scripts/Ships.txt", Hull("CharacterID Beth"));
    m_Dir.Write("Scripts/TutorialShips.txt", "Ship Drone Asset_Type Level Mesh Cube Shield TestShield");
    LoadAssetFile<CShip>("Scripts\\Ships.txt");
    LoadAssetFile<CShip>("Scripts\\TutorialShips.txt");
    CShip* pDrone = nullptr;
    CShip* pBeth = nullptr;
    g_Assets.GetAsset("Drone", pDrone);
    g_Assets.GetAsset("S", pBeth);
    EXPECT_EQ(pBeth->m_strDisplayName, "Beth Morgan");
    // Without a CharacterID the display name falls back to the asset name.
    EXPECT_EQ(pDrone->m_strDisplayName, "Drone");
}

TEST_F(ShipTest, ControlsActOnPressOrHoldAsEachActionWants) {
    ScriptedPilot pilot;
    CShip& ship = Fly(Hull("Acceleration 120 Deceleration 60 TopSpeed 600 Weapon 0 Laser Weapon 1 Laser "
                           "WeaponEnergyMax 100"),
                      1, &pilot);
    // The target has a top speed of 240 / 12 = 20 and spawns at half of it, hence the 10 that
    // matching its speed must give.
    CShip& other = Fly(Hull("TopSpeed 240"), 2, nullptr, {0, 0, -50});
    // Throttle, groups and shots are the values after one ProcessControls from a throttle of 25
    // with no group selected. State 0x10 is a fresh press and 0x11 a key held on; actions that
    // work while held accept both, as the decelerate row shows. Throttle keys move at twice the
    // ship's rate: 2 x 10 x 0.1 = 2 gives 27, and 2 x 5 x 0.1 = 1 gives 24.
    struct Case {
        const char* name;
        uint32_t action;
        uint8_t state;
        float throttle;
        uint32_t groups;
        size_t shots;
    } cases[] = {
        {"max pressed", GAME_ACTION_THROTTLE_MAX, 0x10, 50.0f, 0, 0},
        {"max held does nothing", GAME_ACTION_THROTTLE_MAX, 0x11, 25.0f, 0, 0},
        {"zero", GAME_ACTION_THROTTLE_ZERO, 0x10, 0.0f, 0, 0},
        {"accelerate held", GAME_ACTION_THROTTLE_ACCELERATE, 0x11, 27.0f, 0, 0},
        {"decelerate held", GAME_ACTION_THROTTLE_DECELERATE, 0x10, 24.0f, 0, 0},
        {"match target", GAME_ACTION_THROTTLE_MATCH_TARGET, 0x10, 10.0f, 0, 0},
        {"group 1", GAME_ACTION_WGROUP_SELECT_1, 0x10, 25.0f, 1, 0},
        {"group 3 held", GAME_ACTION_WGROUP_SELECT_3, 0x11, 25.0f, 0, 0},
        {"group 3", GAME_ACTION_WGROUP_SELECT_3, 0x10, 25.0f, 4, 0},
        {"bank 2 held", GAME_ACTION_WEAPON_FIRE_2, 0x11, 25.0f, 0, 1},
        {"bank 1 pressed", GAME_ACTION_WEAPON_FIRE_1, 0x10, 25.0f, 0, 1},
        {"fire without groups", GAME_ACTION_FIRE, 0x11, 25.0f, 0, 0},
    };
    for (const Case& c : cases) {
        ship.m_fThrottle = 25.0f;
        ship.m_u32WeaponGroups = 0;
        ship.m_u8TargetSlot = 2;
        const size_t before = m_Projectiles.size();
        // A full second passes before each row, far beyond the laser's RepeatDelay of 100, so a
        // row's shot count never depends on what the row before it fired.
        m_Clock.Advance(1000);
        pilot.Clear();
        pilot.m_u8Actions[c.action] = c.state;
        ship.ProcessControls();
        EXPECT_FLOAT_EQ(ship.m_fThrottle, c.throttle) << c.name;
        EXPECT_EQ(ship.m_u32WeaponGroups, c.groups) << c.name;
        EXPECT_EQ(m_Projectiles.size() - before, c.shots) << c.name;
    }
    // Groups select the banks FIRE fires.
    ship.m_u32WeaponGroups = 3;
    pilot.Clear();
    pilot.Hold(GAME_ACTION_FIRE);
    // Neither bank has fired since the last row moved the clock on, so both are ready without
    // another advance.
    const size_t before = m_Projectiles.size();
    ship.ProcessControls();
    EXPECT_EQ(m_Projectiles.size() - before, 2u);
    // Targeting actions.
    ship.m_u8TargetSlot = 255;
    pilot.Clear();
    pilot.Press(GAME_ACTION_TARGET_NEXT);
    ship.ProcessControls();
    // The search starts from 255, no target, and slot 2 holds the only other ship.
    EXPECT_EQ(ship.m_u8TargetSlot, 2);
    (void)other;
}

TEST_F(ShipTest, TheWheelMovesTheLocalPlayersThrottleTenTimesFaster) {
    ScriptedPilot pilot;
    g_Input.m_KeyBindings[GAME_ACTION_THROTTLE_ACCELERATE] = 0x208;
    g_Input.m_KeyBindings[GAME_ACTION_THROTTLE_DECELERATE] = 0x209;
    // Both slots have the same bindings, but only slot 0, the local player, gets the wheel's
    // speed; slot 1 shows that a binding does not speed up anyone else.
    for (uint8_t u8Slot : {0, 1}) {
        CShip& ship = Fly(Hull("Acceleration 12 Deceleration 6 TopSpeed 6000"), u8Slot, &pilot);
        // This is the multiple of acceleration x dt: twice for a key, ten times that for the
        // wheel. With an acceleration of 12 / 12 = 1, one frame adds 2 in slot 0 and 0.2 in slot
        // 1.
        const float key = u8Slot == 0 ? 20.0f : 2.0f;
        pilot.Clear();
        pilot.Hold(GAME_ACTION_THROTTLE_ACCELERATE);
        ship.ProcessControls();
        EXPECT_FLOAT_EQ(ship.m_fThrottle, 250.0f + 0.1f * 1.0f * key) << int(u8Slot);
        pilot.Clear();
        pilot.Hold(GAME_ACTION_THROTTLE_DECELERATE);
        ship.ProcessControls();
        // The wheel takes back what it gave; keys decelerate at their rate.
        EXPECT_FLOAT_EQ(ship.m_fThrottle, u8Slot == 0 ? 250.0f : 250.0f + 0.2f - 0.1f) << int(u8Slot);
    }
}

TEST_F(ShipTest, FullThrottleReachesTopSpeedInTimeAndTheVelocityFollowsTheEngine) {
    ScriptedPilot pilot;
    CShip& ship = Fly(Hull("Acceleration 120 Deceleration 120 TopSpeed 600"), 1, &pilot);
    EXPECT_FLOAT_EQ(ship.m_fCurSpeed, 25.0f);
    ship.SetThrottle(1000.0f);
    // SetThrottle clamps to the top speed.
    EXPECT_FLOAT_EQ(ship.m_fThrottle, 50.0f);
    ship.Update();
    // 3.3 x acceleration x dt along the flight, against the third row.
    EXPECT_NEAR(ship.m_Physics.m_VecVelocity.z, -3.3f, 1e-4f);
    EXPECT_NEAR(ship.m_VecEngineVelocity.z, -3.3f, 1e-4f);
    // The speed climbs 10 x 0.1 = 1 per update from 25. One update is done, so 23 more bring it to
    // 49, and the next reaches exactly 50.
    for (int i = 0; i < 23; ++i) ship.Update();
    EXPECT_LT(ship.m_fCurSpeed, 50.0f);
    ship.Update();
    EXPECT_FLOAT_EQ(ship.m_fCurSpeed, 50.0f);
    // From then on the velocity stays within one step of the engine's.
    for (int i = 0; i < 40; ++i) {
        ship.Update();
        EXPECT_NEAR(ship.m_Physics.m_VecVelocity.z, -50.0f, 3.3f + 1e-3f);
        EXPECT_EQ(ship.m_Physics.m_VecVelocity, ship.m_VecEngineVelocity);
    }
}

TEST_F(ShipTest, SteeringNearTheCentreTurnsNothingAndAtTheEdgeTheFullRate) {
    ScriptedPilot pilot;
    CShip& ship = Fly(Hull("TopSpeed 600 TurnSpeed 90"), 1, &pilot);
    // This works out to 0.8 of the turn speed: half of the 0.6 that a ship at speed zero gets plus
    // half of the full rate, as the ship flies at half its top speed.
    const float turn = 0.5f * 0.6f * ship.m_fTurnSpeed / 0.6f * 0.6f + 0.5f * ship.m_fTurnSpeed;
    // 0.5 is the centre of the screen; an offset of 0.03 to either side must give exactly zero,
    // not just a small turn.
    for (float x : {0.47f, 0.5f, 0.53f}) {
        pilot.m_fX = pilot.m_fY = x;
        ship.Update();
        EXPECT_EQ(ship.m_fYaw, 0.0f) << x;
        EXPECT_EQ(ship.m_fPitch, 0.0f) << x;
    }
    pilot.m_fX = 0.0f;
    pilot.m_fY = 1.0f;
    // Equal throttle and speed keep Update from changing the speed, so the blend stays at one
    // half. A frame then turns 0.8 x 1.5708 x 0.1, about 0.126 radians.
    ship.m_fThrottle = ship.m_fCurSpeed = 25.0f;
    ship.Update();
    EXPECT_NEAR(ship.m_fTurn, turn * 0.1f, 1e-6f);
    EXPECT_NEAR(ship.m_fYaw, -ship.m_fTurn, 1e-6f);
    EXPECT_NEAR(ship.m_fPitch, -ship.m_fTurn, 1e-6f);
}

TEST_F(ShipTest, RechargeEmpAndNanobotsRunByTheSecond) {
    CShip& ship = Fly(Hull("WeaponEnergyMax 100 WeaponCharge 10"), 1, nullptr);
    ship.m_fWeaponEnergy = 0.0f;
    ship.Update();
    EXPECT_FLOAT_EQ(ship.m_fWeaponEnergy, 1.0f);
    ship.m_u16Status = SHIP_STATUS_HAZE;
    ship.Update();
    // The haze status multiplies the charge by 1.75: 1 + 1.75 = 2.75.
    EXPECT_FLOAT_EQ(ship.m_fWeaponEnergy, 2.75f);
    ship.AdjustEmpLevel(80.0f);
    // The level is capped at 50, then drains by 10 a second, 1 in this frame.
    EXPECT_EQ(ship.m_fEmpLevel, 50.0f);
    ship.Update();
    EXPECT_FLOAT_EQ(ship.m_fEmpLevel, 49.0f);
    ship.m_u32Abilities = ABILITY_NANOBOTS;
    ship.m_fHull = 50.0f;
    ship.Update();
    // Nanobots mend 0.06 in a frame, 0.6 a second at this hull size.
    EXPECT_FLOAT_EQ(ship.m_fHull, 50.06f);
}

TEST_F(ShipTest, AShipThatCannotMoveOrHasNoPilotStaysFinite) {
    CShip& still = Fly(Hull("TurnSpeed 90"), 1, nullptr);
    ScriptedPilot pilot;
    pilot.m_fX = 0.0f;
    // A top speed of zero would make any speed ratio 0 / 0, and a NaN from it would spread into
    // the world matrix, so every element is checked below.
    CShip& stuck = Fly(Hull("TurnSpeed 90 TopSpeed 0"), 2, &pilot);
    for (int i = 0; i < 20; ++i) {
        still.Update();
        stuck.Update();
    }
    for (const CShip* pShip : {&still, &stuck}) {
        for (const auto& row : pShip->m_WorldMatrix.m) {
            for (float v : row) ASSERT_TRUE(std::isfinite(v));
        }
    }
    EXPECT_EQ(still.m_fYaw, 0.0f);
    // After twenty updates the yaw is still one frame's step, 0.6 x 1.5708 x 0.1 or about 0.094,
    // so m_fYaw is a turn per frame and not a sum.
    EXPECT_NEAR(stuck.m_fYaw, -0.6f * stuck.m_fTurnSpeed / 0.6f * 0.6f * 0.1f, 1e-6f);
}

TEST_F(ShipTest, SpawnStateStrengthAndACopyThatOutlivesItsTemplate) {
    CShip* pTemplate = Load<CShip>(Hull("TopSpeed 600 WeaponEnergyMax 80 WeaponCharge 4 ShieldCharge 2 TurnSpeed 90"));
    ASSERT_TRUE(pTemplate);
    auto copy = std::make_unique<CShip>();
    *copy = *pTemplate;
    *copy = *copy;  // nothing happens
    copy->SetSlotIndex(3);
    copy->Spawn();
    // Energy is run down between two spawns to show that a respawn refills it; respawning a living
    // ship adds no death.
    copy->m_fExtraEnergy = 3.0f;
    copy->Spawn();
    EXPECT_EQ(copy->m_fExtraEnergy, 100.0f);
    EXPECT_EQ(copy->m_fSpecialMeter, 80.0f);
    EXPECT_EQ(copy->m_Shield.m_fEnergy, 50.0f);
    // The owner and matrix pointers must lead to the copy itself. Any left on the template would
    // dangle once the store is freed below.
    EXPECT_EQ(copy->m_Shield.m_pOwner, copy.get());
    EXPECT_EQ(copy->m_Shield.m_CollisionObject.m_pObjectMatrix, &copy->m_WorldMatrix);
    EXPECT_EQ(copy->m_Shield.m_CollisionObject.m_s32Kind, 8);
    EXPECT_EQ(copy->m_CollisionObject.m_pObjectMatrix, &copy->m_WorldMatrix);
    EXPECT_EQ(copy->m_Weapons[0].m_pOwner, copy.get());
    EXPECT_EQ(copy->m_s32Deaths, 0);
    EXPECT_EQ(copy->m_pPilot, nullptr);

    // Hull and shield capacity take the full factor: 100 to 50 and 50 to 25. Weapon energy, both
    // charge rates and the turn speed go only halfway there, by (1 + 0.5) / 2 = 0.75, so 80
    // becomes 60.
    copy->ScaleStrength(0.5f);
    EXPECT_FLOAT_EQ(copy->m_fWeaponEnergyMax, 60.0f);
    EXPECT_FLOAT_EQ(copy->m_fWeaponCharge, 3.0f);
    EXPECT_FLOAT_EQ(copy->m_fHullMax, 50.0f);
    EXPECT_FLOAT_EQ(copy->m_Shield.m_fMaxEnergy, 25.0f);
    EXPECT_FLOAT_EQ(copy->m_Shield.m_fEnergy, 25.0f);
    EXPECT_FLOAT_EQ(copy->m_Shield.m_fRecharge, 1.5f);
    EXPECT_FLOAT_EQ(copy->m_fTurnSpeed, 0.75f * 90.0f * 0.017453292f);

    // The template goes; the copy flies on (the sanitizer build checks).
    g_Assets.FreeAll();
    m_Arena.m_pSlots[3] = copy.get();
    copy->Update();
    copy->m_Shield.Update();
    EXPECT_TRUE(copy->IsActive());
}

}  // namespace
