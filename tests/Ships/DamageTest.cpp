/*
 * Hands hand-made hits straight to ships in arena slots and reads back hull, meters, kills and
 * deaths, so no projectile has to fly. The attacker is known only by its slot number, which is why
 * the tests change teams, ship states or the slot table between hits. The last test covers the hit
 * counter and its timing instead of damage.
 */
#include "Ships/DamageInfo.h"
#include "Ships/ShipsFixture.h"

namespace {

constexpr int32_t kBootyGet = 3;
constexpr int32_t kEmp = 4;

// Builds a plain hull hit. Clearing first leaves special damage and push off, so a test adds only
// what it needs.
DamageInfo Hull(uint8_t attacker, float hull, int32_t type = 0) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = attacker;
    info.m_fHullDamage = hull;
    info.m_s32DamageType = type;
    info.m_s32WeaponId = 7;
    return info;
}

TEST_F(ShipsTest, HullDamageIsRefusedFromItselfTeamMatesAndOnceDestroyed) {
    CShip& ship = AddShip(1, {0, 0, 0});
    AddShip(2, {0, 0, 50});
    ship.m_u8Team = m_Arena.m_pSlots[2]->m_u8Team = 0;
    DamageInfo own = Hull(1, 10.0f);
    EXPECT_FALSE(ship.TakeDamage(own));
    // Both ships are already in team 0, but the team shields them only once the arena plays a team
    // game.
    m_Arena.m_bTeamGame = true;
    DamageInfo mate = Hull(2, 10.0f);
    EXPECT_FALSE(ship.TakeDamage(mate));
    EXPECT_EQ(ship.m_fHull, 100.0f);
    DamageInfo nobody = Hull(255, 10.0f);
    EXPECT_TRUE(ship.TakeDamage(nobody));
    EXPECT_EQ(ship.m_fHull, 90.0f);
    EXPECT_EQ(ship.m_bHitThisFrame, 1);

    // Its own blast passes, kills, and counts for nobody.
    DamageInfo blast = Hull(1, 200.0f, kExplosionSelf);
    // The same attacker slot was refused above; the explosion type is what lets this hit through.
    // 200 against a hull of 90 destroys the ship.
    EXPECT_TRUE(ship.TakeDamage(blast));
    EXPECT_FALSE(ship.IsActive());
    EXPECT_EQ(ship.m_s32Deaths, 0);
    EXPECT_EQ(m_Arena.m_pSlots[2]->m_s32Kills, 0);
    DamageInfo late = Hull(255, 1.0f);
    EXPECT_FALSE(ship.TakeDamage(late));
}

TEST_F(ShipsTest, AKillCreditsTheKillerAndTheFullMeterPlaysOnce) {
    CShip& victim = AddShip(1, {0, 0, 0});
    CShip& killer = AddShip(2, {0, 0, 50});
    CopyEffectAsset("MeterFull", killer.m_EffectVolumeFull);
    killer.m_fSpecialMeter = 85.0f;
    DamageInfo hit = Hull(2, 60.0f);
    victim.TakeDamage(hit);
    EXPECT_EQ(victim.m_u8LastAttacker, 2);
    EXPECT_EQ(victim.m_u32HitsInARow, 1u);
    // The first 60 leave a hull of 40, so this second hit from the same slot both extends the
    // streak and kills.
    victim.TakeDamage(hit);
    EXPECT_EQ(victim.m_u32HitsInARow, 2u);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(victim.m_s32Deaths, 1);
    EXPECT_EQ(killer.m_s32Kills, 1);
    EXPECT_EQ(killer.m_fSpecialMeter, 95.0f);
    EXPECT_FALSE(killer.m_EffectVolumeFull.IsActive());
    killer.AddSpecialCharge(10.0f);
    // 95 + 10 passes the limit and is held at 100, and reaching full starts the effect. It is
    // reset next so that a second start on an already full meter would be noticed.
    EXPECT_TRUE(killer.m_EffectVolumeFull.IsActive());
    killer.m_EffectVolumeFull.Reset();
    killer.AddSpecialCharge(10.0f);
    EXPECT_FALSE(killer.m_EffectVolumeFull.IsActive());
    EXPECT_EQ(killer.m_fSpecialMeter, 100.0f);

    // A destroyed ship is not destroyed again by a hull change.
    victim.AdjustHull(-50.0f);
    EXPECT_EQ(victim.m_s32Deaths, 1);
    // A shot from a freed slot credits nobody.
    CShip& third = AddShip(3, {0, 0, -50});
    // The slot is emptied before the hit arrives, as when a shot outlives its ship's place in the
    // arena.
    m_Arena.m_pSlots[2] = nullptr;
    DamageInfo orphan = Hull(2, 500.0f);
    third.TakeDamage(orphan);
    EXPECT_FALSE(third.IsActive());
    EXPECT_EQ(third.m_s32Deaths, 0);
    EXPECT_EQ(killer.m_s32Kills, 1);
}

TEST_F(ShipsTest, StatesAbilitiesAndSpecialDamageChangeWhatTheHullTakes) {
    CShip& ship = AddShip(1, {0, 0, 0});
    CShip& thief = AddShip(2, {0, 0, 50});
    ship.m_u16Status = SHIP_STATUS_NULLIFY;
    DamageInfo hit = Hull(2, 20.0f);
    ship.TakeDamage(hit);
    EXPECT_EQ(ship.m_fHull, 100.0f);
    EXPECT_EQ(ship.m_fSpecialMeter, 82.0f);

    ship.m_u16Status = 0;
    // The thief starts at half so that its gains are not cut off at the maximum. The 20 hull
    // points move from 100 and 50 to 80 and 70; one point of extra energy and five of weapon
    // energy move as well.
    thief.m_fHull = 50.0f;
    thief.m_fWeaponEnergy = thief.m_fExtraEnergy = 50.0f;
    DamageInfo booty = Hull(2, 20.0f);
    booty.m_s32SpecialDamageType = kBootyGet;
    booty.m_fSpecialDamage = 10.0f;
    ship.TakeDamage(booty);
    EXPECT_EQ(ship.m_fHull, 80.0f);
    EXPECT_EQ(thief.m_fHull, 70.0f);
    EXPECT_EQ(thief.m_fExtraEnergy, 51.0f);
    EXPECT_EQ(thief.m_fWeaponEnergy, 55.0f);
    EXPECT_EQ(ship.m_fExtraEnergy, 99.0f);
    EXPECT_EQ(ship.m_fWeaponEnergy, 95.0f);

    DamageInfo emp = Hull(2, 0.0f);
    emp.m_s32SpecialDamageType = kEmp;
    emp.m_fSpecialDamage = 30.0f;
    ship.TakeDamage(emp);
    EXPECT_EQ(ship.m_fEmpLevel, 30.0f);

    ship.m_u32Abilities = ABILITY_GUTS | ABILITY_RAGE;
    ship.m_fExtraEnergy = 50.0f;
    // Ten points of damage return two to the extra energy, 50 to 52, and bring the meter to 84.
    DamageInfo gut = Hull(2, 10.0f);
    ship.TakeDamage(gut);
    EXPECT_FLOAT_EQ(ship.m_fExtraEnergy, 52.0f);
    EXPECT_FLOAT_EQ(ship.m_fSpecialMeter, 84.0f);
}

// Both halves cover one second: 10 frames of 100 ms with two credits, then 20 frames of 50 ms with
// one. The count must be 20 either way.
TEST_F(ShipsTest, TwoBeamHitsAFrameCountTwentyHitsASecond) {
    CShip& ship = AddShip(1, {0, 0, 0});
    for (int frame = 0; frame < 10; ++frame) {
        m_Clock.Advance(100);
        ship.CreditHit(true);
        ship.CreditHit(true);
    }
    EXPECT_EQ(ship.m_u32HitCounter, 20u);
    ship.m_u32HitCounter = 0;
    g_Game.m_fFrameSeconds = 0.05f;
    for (int frame = 0; frame < 20; ++frame) {
        m_Clock.Advance(50);
        ship.CreditHit(true);
    }
    EXPECT_EQ(ship.m_u32HitCounter, 20u);
    // The streak runs out after a second without hits.
    g_Game.m_fFrameSeconds = 0.1f;
    // Eleven frames of 0.1 s make 1.1 s, clear of the one second limit.
    for (int frame = 0; frame < 11; ++frame) ship.Update();
    EXPECT_EQ(ship.m_u32HitCounter, 0u);
}

}  // namespace
