/*
 * Feeds hand-made damage records and collisions to a ship's shield and checks what it loses, what
 * reaches the hull, which hits are refused and how it looks. TakeDamage is the centre: it weighs
 * the attacker's slot and team, the ship's status and the face that was hit before it takes
 * energy. Collide adds contact damage and remembers recent contacts, while Update ages those
 * contacts, fades the hit flash, recharges the energy and picks the colour. Steps that rely on
 * time passing need Update calls between the hits.
 */
#include "Ships/Shield.h"

#include "Ships/DamageInfo.h"
#include "Ships/ShipsFixture.h"

namespace {

// Clear comes first so that each field not given here, such as the special damage and the
// properties, starts from its cleared state.
DamageInfo Hit(uint8_t attacker, float shield, float hull = 0.0f, int32_t type = 0) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = attacker;
    info.m_fShieldDamage = shield;
    info.m_fHullDamage = hull;
    info.m_s32DamageType = type;
    return info;
}

constexpr int32_t kPhase = 2;

TEST_F(ShipsTest, ShieldDefaultsAndAShieldWithoutAMeshFailsItsCheck) {
    CShield* pShield = nullptr;
    g_Assets.GetAsset("TestShield", pShield);
    for (float coef : pShield->m_fCoefs) EXPECT_EQ(coef, 1.0f);
    EXPECT_EQ(pShield->m_u8CollisionKind, COLLIDE_SHIELD);
    EXPECT_EQ(pShield->m_u8CollidesWith, COLLIDE_ALL);
    EXPECT_EQ(pShield->m_fSizeX, 1.0f);
    EXPECT_EQ(Load<CShield>("Shield NoMesh Asset_Type Level SizeX 2"), nullptr);
    // A shield with no energy to hold shows none, and never divides by 0.
    CShip& ship = AddShip(1, {0, 0, 0}, 0.0f);
    ship.m_Shield.m_fHitFlash = 1.0f;
    ship.m_Shield.Update();
    EXPECT_EQ(ship.m_Shield.m_fAlpha, 0.0f);
}

TEST_F(ShipsTest, ShieldDamageIsScaledByTheFaceHitAndTheRestReachesTheHullOnlyWhenItIsDown) {
    CShip& ship = AddShip(1, {0, 0, 0});
    const float coefs[6] = {1, 1, 0.5f, 1, 1, 1};
    std::copy(coefs, coefs + 6, ship.m_Shield.m_fCoefs);
    // The face code picks the coefficient: face 2 has 0.5, so 20 of damage costs 10.
    ship.m_Shield.m_CollisionObject.m_s32FaceCode = 2;
    DamageInfo info = Hit(2, 20.0f, 30.0f);
    EXPECT_TRUE(ship.m_Shield.TakeDamage(info));
    EXPECT_EQ(ship.m_Shield.m_fEnergy, 90.0f);
    EXPECT_EQ(ship.m_fHull, 100.0f);
    EXPECT_EQ(ship.m_Shield.m_fHitFlash, 1.0f);

    // PHASE goes through a full shield.
    info = Hit(2, 20.0f, 30.0f, kPhase);
    // The shield still loses its scaled 10, but the hull takes the full 30, as the face
    // coefficient does not apply to it.
    EXPECT_TRUE(ship.m_Shield.TakeDamage(info));
    EXPECT_EQ(ship.m_Shield.m_fEnergy, 80.0f);
    EXPECT_EQ(ship.m_fHull, 70.0f);

    // Once empty, hits go on to the hull.
    ship.m_Shield.m_CollisionObject.m_s32FaceCode = 0;
    info = Hit(2, 500.0f, 30.0f);
    // The 500 only empties the 80 that was left. The surplus is not turned into hull damage, so
    // the hull loses just its own 30.
    EXPECT_TRUE(ship.m_Shield.TakeDamage(info));
    EXPECT_EQ(ship.m_Shield.m_fEnergy, 0.0f);
    EXPECT_EQ(ship.m_fHull, 40.0f);
}

TEST_F(ShipsTest, OwnShotsAndTeamMatesAreRefusedButASelfBlastHits) {
    CShip& ship = AddShip(1, {0, 0, 0});
    AddShip(2, {0, 0, 50}).m_u8Team = 0;
    ship.m_u8Team = 0;
    DamageInfo own = Hit(1, 10.0f);
    EXPECT_FALSE(ship.m_Shield.TakeDamage(own));
    DamageInfo mate = Hit(2, 10.0f);
    EXPECT_TRUE(ship.m_Shield.TakeDamage(mate));  // a free-for-all
    m_Arena.m_bTeamGame = true;
    EXPECT_FALSE(ship.m_Shield.TakeDamage(mate));
    DamageInfo stranger = Hit(5, 10.0f);  // a free slot: nobody to be on a team
    EXPECT_TRUE(ship.m_Shield.TakeDamage(stranger));
    DamageInfo blast = Hit(1, 10.0f, 0.0f, kExplosionSelf);
    EXPECT_TRUE(ship.m_Shield.TakeDamage(blast));
    // Three of the five hits landed at 10 each: the team mate's before the team game began, the
    // stranger's and the self blast.
    EXPECT_EQ(ship.m_Shield.m_fEnergy, 70.0f);
}

TEST_F(ShipsTest, DefensiveStatesChangeWhatTheShieldLoses) {
    struct Case {
        const char* name;
        uint16_t status;
        uint8_t properties;
        float energyAfter;
        float chargeAfter;
    } cases[] = {
        {"reflect", SHIP_STATUS_REFLECT, 0, 100.0f, 80.0f},
        {"reflect, NO_REFLECT", SHIP_STATUS_REFLECT, 1, 90.0f, 80.0f},
        {"nullify", SHIP_STATUS_NULLIFY, 0, 100.0f, 82.0f},
        {"nullify, NO_NULLIFY", SHIP_STATUS_NULLIFY, 2, 90.0f, 82.0f},
        {"haze", SHIP_STATUS_HAZE, 0, 87.0f, 80.0f},
    };
    for (const Case& c : cases) {
        CShip& ship = AddShip(1, {0, 0, 0});
        ship.m_u16Status = c.status;
        DamageInfo info = Hit(2, 20.0f);
        info.m_u8Properties = c.properties;
        ship.m_Shield.TakeDamage(info);
        EXPECT_FLOAT_EQ(ship.m_Shield.m_fEnergy, c.energyAfter) << c.name;
        EXPECT_FLOAT_EQ(ship.m_fSpecialMeter, c.chargeAfter) << c.name;
    }
}

TEST_F(ShipsTest, BootyAndEmpMoveEnergyAndThePushIsTakenFromEveryRecord) {
    CShip& victim = AddShip(1, {0, 0, 0});
    CShip& thief = AddShip(2, {0, 0, 50}, 100.0f);
    thief.m_Shield.m_fEnergy = 50.0f;
    thief.m_fWeaponEnergy = 50.0f;
    thief.m_fExtraEnergy = 50.0f;
    DamageInfo booty = Hit(2, 20.0f);
    booty.m_s32SpecialDamageType = 3;
    booty.m_fSpecialDamage = 10.0f;
    // A special damage of 10 moves 5 weapon energy and 1 extra energy from the victim to the
    // attacker, whose shield also gains 20.
    victim.m_Shield.TakeDamage(booty);
    EXPECT_EQ(thief.m_Shield.m_fEnergy, 70.0f);
    EXPECT_EQ(thief.m_fExtraEnergy, 51.0f);
    EXPECT_EQ(thief.m_fWeaponEnergy, 55.0f);
    EXPECT_EQ(victim.m_fExtraEnergy, 99.0f);
    EXPECT_EQ(victim.m_fWeaponEnergy, 95.0f);

    DamageInfo emp = Hit(2, 0.0f);
    emp.m_s32SpecialDamageType = 4;
    emp.m_fSpecialDamage = 60.0f;
    // The record's push duration overwrites the ship's even when it is 0, so a hit without a push
    // ends one already under way.
    emp.m_fPushDuration = 0.0f;
    victim.m_Physics.m_fPushDuration = 0.7f;
    victim.m_Shield.TakeDamage(emp);
    EXPECT_EQ(victim.m_fEmpLevel, 50.0f);
    EXPECT_EQ(victim.m_Physics.m_fPushDuration, 0.0f);
}

TEST_F(ShipsTest, ContactHurtsOncePerHalfSecondAndOwnShotsLeaveTheShieldAlone) {
    CShip& ship = AddShip(1, {0, 0, 0});
    // Contact damage is speed times 12, so a speed of 2 costs the rock 24. A second touch straight
    // away costs nothing, because the rock is still a recent contact.
    ship.m_Physics.m_VecVelocity = ship.m_Shield.m_Physics.m_VecVelocity = {0, 0, 2};
    auto rock = Spawn("Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000", {0, 0, 2});
    EXPECT_TRUE(ship.m_Shield.Collide(*rock));
    EXPECT_FLOAT_EQ(rock->m_fHull, 1000.0f - 2.0f * 12.0f);
    ship.m_Shield.Collide(*rock);
    EXPECT_FLOAT_EQ(rock->m_fHull, 1000.0f - 2.0f * 12.0f);
    // Six frames make 0.6 seconds, enough for the half-second contact to expire. The speed is then
    // set again so that the next touch has something to hurt with.
    for (int i = 0; i < 6; ++i) ship.m_Shield.Update();
    ship.m_Physics.m_VecVelocity = {0, 0, 2};
    ship.m_Shield.Update();
    ship.m_Shield.Collide(*rock);
    EXPECT_LT(rock->m_fHull, 1000.0f - 2.0f * 12.0f);
    EXPECT_TRUE(ship.m_Shield.IsRecentContact(rock.get()));
    // The contact goes away with the rock.
    rock.reset();
    EXPECT_TRUE(ship.m_Shield.m_RecentContacts.empty());

    ship.m_u16Status = SHIP_STATUS_REFLECT;
    CProjectile& own = Launch(
        "Projectile Own Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 ShieldDamage 10 HullMax 1",
        At({0, 0, 0}), &ship);
    // Even with REFLECT on, the ship's own shot is neither turned round, used up nor remembered as
    // a contact.
    EXPECT_TRUE(ship.m_Shield.Collide(own));
    EXPECT_TRUE(own.IsActive());
    EXPECT_EQ(own.m_VecDirection, (plat::Vec3{0, 0, 1}));
    EXPECT_FALSE(ship.m_Shield.IsRecentContact(&own));
}

TEST_F(ShipsTest, ACopiedShieldHoldsItsOwnContactsAndDropsThemWhenItGoes) {
    CShip& ship = AddShip(1, {0, 0, 0});
    ship.m_Shield.m_Physics.m_VecVelocity = {0, 0, 2};
    auto rock = Spawn("Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000", {0, 0, 2});
    ship.m_Shield.Collide(*rock);
    {
        // The copy needs its own link to the rock and its own matrix pointer. A plain member copy
        // would leave it pointing at the original's matrix.
        CShield copy = ship.m_Shield;
        EXPECT_TRUE(copy.IsRecentContact(rock.get()));
        EXPECT_EQ(copy.m_CollisionObject.m_pFinalMatrix, &copy.m_WorldMatrix);
    }
    // The copy is gone and the rock forgot it; the original still holds it.
    EXPECT_TRUE(ship.m_Shield.IsRecentContact(rock.get()));
    // The ship goes before the rock this time, so both orders of destruction are covered. The
    // arena's slot is cleared because it would still point at the destroyed ship.
    m_Ships.clear();
    m_Arena.m_pSlots[1] = nullptr;
    rock.reset();  // the sanitizer build sees any pointer left behind
}

TEST_F(ShipsTest, TheShieldGlowsByStateFlashesOnAHitAndRechargesOnlyOnceTheFlashIsOut) {
    CShip& ship = AddShip(1, {0, 0, 0});
    ship.m_Shield.m_fRecharge = 10.0f;
    ship.m_Shield.m_fEnergy = 50.0f;
    ship.m_Shield.Update();
    // The recharge is 10 a second, so one frame adds 1.
    EXPECT_FLOAT_EQ(ship.m_Shield.m_fEnergy, 51.0f);
    EXPECT_EQ(ship.m_Shield.GetColorArgb(), plat::ColorArgb(38, 204, 204, 0));  // resting
    DamageInfo info = Hit(2, 1.0f);
    ship.m_Shield.TakeDamage(info);
    // With a frame time of zero the flash cannot fade, so the colour is read at its peak.
    g_Game.m_fFrameSeconds = 0.0f;
    ship.m_Shield.Update();
    // Full flash: hit colours, alpha 0.15 + 0.6 x 0.5.
    EXPECT_EQ(ship.m_Shield.GetColorArgb(), plat::ColorArgb(115, 255, 0, 0));
    g_Game.m_fFrameSeconds = 0.1f;
    // The hit took the energy from 51 to 50. After 0.9 seconds the flash is still fading and holds
    // the recharge back, and two more frames see it out.
    for (int i = 0; i < 9; ++i) ship.m_Shield.Update();
    EXPECT_FLOAT_EQ(ship.m_Shield.m_fEnergy, 50.0f);
    for (int i = 0; i < 2; ++i) ship.m_Shield.Update();
    EXPECT_GT(ship.m_Shield.m_fEnergy, 50.0f);

    struct Case {
        uint16_t status;
        float energy;
        uint32_t argb;
    } cases[] = {
        {SHIP_STATUS_REFLECT, 0.0f, plat::ColorArgb(128, 0, 0, 255)},
        {SHIP_STATUS_NULLIFY | SHIP_STATUS_HAZE, 10.0f, plat::ColorArgb(191, 179, 255, 230)},
        {SHIP_STATUS_HAZE, 0.0f, plat::ColorArgb(0, 0, 0, 0)},
        {SHIP_STATUS_HAZE, 10.0f, plat::ColorArgb(128, 255, 0, 255)},
    };
    for (const Case& c : cases) {
        ship.m_u16Status = c.status;
        ship.m_Shield.m_fEnergy = c.energy;
        // No recharge here, or Update would move the energy off the case's value before choosing
        // the colour.
        ship.m_Shield.m_fRecharge = 0.0f;
        ship.m_Shield.Update();
        EXPECT_EQ(ship.m_Shield.GetColorArgb(), c.argb) << c.status;
    }
}

}  // namespace
