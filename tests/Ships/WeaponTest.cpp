/*
 * Exercises one weapon from script to shot: keywords are parsed, the gun is mounted in a ship's
 * bank, and a trigger pull either launches projectiles or is refused. Each test builds its script
 * from a shared prefix that names the Bolt projectile, so Bolt has to be loaded first. Refusals
 * are checked one condition at a time, with the others satisfied, and the evidence is the return
 * value or the fixture's projectile count. Time stands still unless a test advances the clock.
 */
#include "Ships/Weapon.h"

#include "Application/LoadAssetFile.h"
#include "Ships/ShipsFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

const std::string kBoltScript =
    "Projectile Bolt Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 ShieldDamage 10 TopSpeed 120";

class WeaponTest : public ShipsTest {
protected:
    // Runs before each test body, because every script made by Gun refers to Bolt by name.
    WeaponTest() { EXPECT_TRUE(Load<CProjectile>(kBoltScript)); }
    std::string Gun(const std::string& extra) { return "Weapon Laser Asset_Type Level Projectile Bolt " + extra; }
};

TEST_F(WeaponTest, LoadingReadsTheKeywordsAndTheAmmunitionDefaultsAndNeedsAProjectile) {
    CWeapon* gun = Load<CWeapon>(Gun(
        "FireType WEAPON WarmUpTime 300 RepeatDelay 100 AmmoMax 20 EnergyUse 3 NeedsLock True SmartTargeting 1 "
        "SoundFireVol 0.5 SoundFireVolPair 0.8 EffectFire Flash"));
    ASSERT_TRUE(gun);
    // The script gives no id; loading supplies it, and the weapon hands the same id to its
    // projectile, as checked below.
    EXPECT_EQ(gun->m_s32WeaponId, 7);
    EXPECT_EQ(gun->m_s32FireType, FIRE_TYPE_WEAPON);
    EXPECT_EQ(gun->m_u32WarmUpMs, 300u);
    EXPECT_EQ(gun->m_fAmmoMax, 20.0f);
    EXPECT_EQ(gun->m_fAmmo, 20.0f);
    // Without AmmoRegen in the script the rate comes from loading; the last gun in this test shows
    // that an explicit value wins.
    EXPECT_FLOAT_EQ(gun->m_fAmmoRegen, 0.55f);
    EXPECT_EQ(gun->m_bNeedsLock, 1);
    EXPECT_EQ(gun->m_bSmartTargeting, 1);
    // One EffectFire keyword fills the second muzzle's slot too, so a paired gun can flash on both
    // sides.
    EXPECT_EQ(gun->m_EffectFire[1].m_pEvents, FindEffect("Flash")->m_pEvents);
    EXPECT_EQ(gun->m_bReady, 0);
    EXPECT_EQ(gun->m_pProjectile->m_s32WeaponId, 7);
    EXPECT_FLOAT_EQ(Load<CWeapon>(Gun("AmmoMax 20 AmmoRegen 2"))->m_fAmmoRegen, 2.0f);

    m_Dir.Write("Scripts/Weapons.txt", "Weapon Bare Asset_Type Game RepeatDelay 10");
    EXPECT_FATAL(LoadAssetFile<CWeapon>("Scripts\\Weapons.txt"),
                 "Unable to intialize object from: Scripts\\Weapons.txt of type class CWeapon");
}

TEST_F(WeaponTest, HazeAndCustomWeaponsShortenTheRepeatDelayAndEmpBlocksEveryShot) {
    CShip& ship = AddShip(0, {0, 0, 0});
    ship.m_u16Status = SHIP_STATUS_HAZE;
    ship.m_u32Abilities = ABILITY_CUSTOM_WEAPONS;
    CWeapon& gun = Mount(ship, 0, Gun("RepeatDelay 100"));
    EXPECT_TRUE(gun.TryFire(ship.m_FinalMatrix));
    // The two conditions together cut the 100 ms delay to about two thirds: 66 ms after the first
    // shot is too early, 67 ms is enough.
    m_Clock.Advance(66);
    EXPECT_FALSE(gun.TryFire(ship.m_FinalMatrix));
    m_Clock.Advance(1);
    EXPECT_TRUE(gun.TryFire(ship.m_FinalMatrix));
    // A full second rules out the repeat delay, leaving the EMP level as the reason for the
    // refusal.
    m_Clock.Advance(1000);
    ship.AdjustEmpLevel(0.5f);
    EXPECT_FALSE(gun.TryFire(ship.m_FinalMatrix));
    EXPECT_EQ(m_Projectiles.size(), 2u);
}

TEST_F(WeaponTest, APairedWeaponHoldsTwiceTheAmmunitionAndSpendsTwoAShot) {
    CShip& ship = AddShip(0, {0, 0, 0});
    CWeapon& gun = Mount(ship, 0, Gun("AmmoMax 10 EnergyUse 1"), true);
    gun.m_VecMuzzleOffset[0] = {-1, 0, 0};
    gun.m_VecMuzzleOffset[1] = {1, 0, 0};
    // Pairing doubles the script's 10 rounds to 20 and its energy use of 1 to 2, so one pull takes
    // 20 down to 18.
    EXPECT_EQ(gun.m_fAmmo, 20.0f);
    EXPECT_EQ(gun.m_fEnergyUse, 2.0f);
    gun.Pair();  // once only
    EXPECT_EQ(gun.m_fAmmo, 20.0f);
    EXPECT_TRUE(gun.TryFire(ship.m_FinalMatrix));
    EXPECT_EQ(gun.m_fAmmo, 18.0f);
    ASSERT_EQ(m_Projectiles.size(), 2u);
    EXPECT_EQ(m_Projectiles[0]->m_VecPosition.x, -1.0f);
    EXPECT_EQ(m_Projectiles[1]->m_VecPosition.x, 1.0f);
    EXPECT_EQ(m_Projectiles[1]->m_s32WeaponId, 7);
    EXPECT_EQ(m_Projectiles[1]->m_pOwner, &ship);
    // Without a free projectile nothing is launched and the trigger fails.
    g_LevelLookups.pfnGetFreeProjectile = nullptr;
    // Moves past any repeat delay, so the failure can come from the missing projectile alone.
    m_Clock.Advance(1000);
    EXPECT_FALSE(gun.TryFire(ship.m_FinalMatrix));
}

TEST_F(WeaponTest, FireBankChecksEnergyLockAndTheGroupMaskFiresInBankOrder) {
    CShip& ship = AddShip(0, {0, 0, 0});
    Mount(ship, 0, Gun("EnergyUse 30"));
    Mount(ship, 2, Gun("EnergyUse 10"));
    CWeapon& locked = Mount(ship, 4, Gun("NeedsLock True"));
    // Enough for either gun but not for both, which need 40. The remainder reveals the order: 5 if
    // bank 0 went first, 25 if bank 2 had.
    ship.m_fWeaponEnergy = 35.0f;
    // Bit n selects bank n, so 1, 4 and 16 stand for banks 0, 2 and 4.
    ship.m_u32WeaponGroups = 1 | 4 | 16;
    ship.FireWeaponGroups();
    // Bank 0 first takes 30, bank 2 then lacks energy; bank 4 lacks its lock.
    EXPECT_EQ(ship.m_fWeaponEnergy, 5.0f);
    EXPECT_EQ(m_Projectiles.size(), 1u);
    EXPECT_EQ(ship.m_u32LastFireMs, g_Timer.GetElapsedMs());
    // Almost locked is not locked: the progress must reach 1.
    ship.m_fLockProgress = 0.999f;
    ship.FireBank(4);
    EXPECT_EQ(m_Projectiles.size(), 1u);
    ship.m_fLockProgress = 1.0f;
    ship.FireBank(4);
    EXPECT_EQ(m_Projectiles.size(), 2u);
    EXPECT_EQ(m_Projectiles.back()->m_s32WeaponId, locked.m_s32WeaponId);
    // A bank never mounted is never ready.
    ship.FireBank(1);
    EXPECT_EQ(m_Projectiles.size(), 2u);
}

TEST_F(WeaponTest, TheFireTypeAimsTheShot) {
    CShip& ship = AddShip(0, {0, 0, 0});
    ship.m_VecAimOrigin = {0, 0, 0};
    ship.m_VecAimDirection = {0, 0, -1};
    struct Case {
        const char* type;
        plat::Vec3 expected;  // the flight direction
    } cases[] = {
        {"FOCUS", plat::Vec3Normalize({-2, 0, -360})},
        {"WEAPON", {-1, 0, 0}},
        {"SHIP", {0, 0, -1}},
    };
    for (const Case& c : cases) {
        CWeapon& gun = Mount(ship, 0, Gun(std::string("FireType ") + c.type));
        gun.m_VecMuzzleOffset[0] = {2, 0, 0};
        ASSERT_TRUE(gun.TryFire(ship.m_FinalMatrix)) << c.type;
        const CProjectile& shot = *m_Projectiles.back();
        // A projectile's direction vector points opposite to its flight.
        const plat::Vec3 flight = -shot.m_VecDirection;
        EXPECT_NEAR(flight.x, c.expected.x, 1e-5f) << c.type;
        EXPECT_NEAR(flight.z, c.expected.z, 1e-5f) << c.type;
        // The launch matrix stays a rotation.
        const plat::Vec3 x{shot.m_WorldMatrix.m[0][0], shot.m_WorldMatrix.m[0][1], shot.m_WorldMatrix.m[0][2]};
        const plat::Vec3 y{shot.m_WorldMatrix.m[1][0], shot.m_WorldMatrix.m[1][1], shot.m_WorldMatrix.m[1][2]};
        EXPECT_NEAR(plat::Vec3Dot(x, flight), 0.0f, 1e-5f) << c.type;
        EXPECT_NEAR(plat::Vec3Dot(y, flight), 0.0f, 1e-5f) << c.type;
        EXPECT_NEAR(plat::Vec3Length(x), 1.0f, 1e-5f) << c.type;
        // A cross product equal to the third row means the matrix has no mirroring, which the
        // perpendicularity checks alone would miss.
        EXPECT_NEAR(plat::Vec3Dot(plat::Vec3Cross(x, y), shot.m_VecDirection), 1.0f, 1e-5f) << c.type;
    }
    // A FOCUS shot from a muzzle on the aim point goes the ship's way.
    CWeapon& gun = Mount(ship, 1, Gun(""));
    // With an object aimed at, the stored aim point replaces the point along the aim ray. Here it
    // coincides with the muzzle, so their difference has no direction to normalize.
    ship.m_pAimedObject = &ship.m_Shield;
    ship.m_VecAimPoint = {0, 0, 0};
    ASSERT_TRUE(gun.TryFire(ship.m_FinalMatrix));
    EXPECT_EQ(m_Projectiles.back()->m_VecDirection, (plat::Vec3{0, 0, 1}));
    // No owner, no shot.
    CWeapon* pLoose = Load<CWeapon>(Gun(""));
    // Set by hand so that readiness cannot explain the refusal.
    pLoose->m_bReady = 1;
    EXPECT_FALSE(pLoose->TryFire(ship.m_FinalMatrix));
    EXPECT_FALSE(pLoose->Fire(0));
}

TEST_F(WeaponTest, AmmunitionRegeneratesUpToItsMaximum) {
    CShip& ship = AddShip(0, {0, 0, 0});
    CWeapon& gun = Mount(ship, 0, Gun("AmmoMax 2 AmmoRegen 1"));
    EXPECT_TRUE(gun.TryFire(ship.m_FinalMatrix));
    EXPECT_TRUE(gun.TryFire(ship.m_FinalMatrix));
    EXPECT_FALSE(gun.TryFire(ship.m_FinalMatrix));
    // Each update adds a tenth of the rate here, so five bring the empty gun to 0.5; fifty more
    // would add 5 but stop at 2.
    for (int i = 0; i < 5; ++i) gun.Update(ship.m_FinalMatrix);
    EXPECT_FLOAT_EQ(gun.m_fAmmo, 0.5f);
    for (int i = 0; i < 50; ++i) gun.Update(ship.m_FinalMatrix);
    EXPECT_EQ(gun.m_fAmmo, 2.0f);
}

}  // namespace
