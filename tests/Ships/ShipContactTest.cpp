// Two ships whose shields touch: the touch drains both shields and never
// reaches a hull, however fast they meet and whether or not a shield was up,
// so ramming kills no one and credits no kill. Scenery still hurts the hull.
#include "Ships/Shield.h"

#include "Ships/DamageInfo.h"
#include "Ships/ShipsFixture.h"

namespace {

TEST_F(ShipsTest, ShipsTouchingDrainTheirShieldsButNeverTheirHulls) {
    struct Case {
        float fShield;   // of the struck ship, before the touch
        float fSpeed;    // of the striking ship; the struck one rests
        float fShieldAfter;
    };
    // 12 per unit of speed difference: a gentle touch, one that empties the
    // shield, and one many times what shield and hull hold together.
    for (const Case& c : {Case{100.0f, 2.0f, 76.0f}, Case{100.0f, 20.0f, 0.0f}, Case{0.0f, 80.0f, 0.0f}}) {
        SCOPED_TRACE(c.fSpeed);
        CShip& striker = AddShip(1, {0, 0, 0});
        CShip& struck = AddShip(2, {0, 0, 3}, c.fShield);
        struck.m_Shield.m_fEnergy = c.fShield;
        striker.m_Physics.m_VecVelocity = striker.m_Shield.m_Physics.m_VecVelocity = {0, 0, c.fSpeed};
        striker.m_Shield.Collide(struck.m_Shield);
        EXPECT_FLOAT_EQ(struck.m_Shield.m_fEnergy, c.fShieldAfter);
        EXPECT_EQ(struck.m_fHull, 100.0f);
        EXPECT_TRUE(struck.IsActive());
        EXPECT_EQ(striker.m_s32Kills, 0);
        // The struck ship still knows who touched it.
        EXPECT_EQ(struck.m_u8LastAttacker, 1);
    }
}

TEST_F(ShipsTest, ARockStillHitsTheHullOnceTheShieldIsDown) {
    CShip& ship = AddShip(1, {0, 0, 0}, 0.0f);
    ship.m_Physics.m_VecVelocity = ship.m_Shield.m_Physics.m_VecVelocity = {0, 0, 2};
    auto rock = Spawn("Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000", {0, 0, 2});
    rock->Collide(ship.m_Shield);
    EXPECT_FLOAT_EQ(ship.m_fHull, 100.0f - 2.0f * 12.0f);
}

}  // namespace
