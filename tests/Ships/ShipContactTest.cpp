// Two ships whose shields touch: the touch costs 12 per unit of the
// difference of their speeds, the shield takes it first, and once the
// shield is empty the touch reaches the hull; a ram that kills is the
// rammer's kill. Scenery hurts the hull the same way.
#include "Ships/Shield.h"

#include "Ships/DamageInfo.h"
#include "Ships/ShipsFixture.h"

namespace {

TEST_F(ShipsTest, AShipTouchCostsTheShieldFirstAndThenTheHull) {
    struct Case {
        const char* what;
        float fShield;  // of the struck ship, before the touch
        float fHull;
        float fSpeed;  // of the striking ship; the struck one rests
        float fShieldAfter;
        float fHullAfter;
        bool bKilled;
    };
    const Case cases[] = {
        {"a gentle touch on a full shield", 100.0f, 100.0f, 2.0f, 76.0f, 100.0f, false},
        {"a fast ram on an empty shield", 0.0f, 100.0f, 80.0f, 0.0f, 0.0f, true},
        // 240: the shield empties and the touch goes on to the hull.
        {"a 20-unit ram on a full shield", 100.0f, 1000.0f, 20.0f, 0.0f, 760.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShip& striker = AddShip(1, {0, 0, 0});
        CShip& struck = AddShip(2, {0, 0, 3}, c.fShield);
        struck.m_fHullMax = struck.m_fHull = c.fHull;
        striker.m_Physics.m_VecVelocity = striker.m_Shield.m_Physics.m_VecVelocity = {0, 0, c.fSpeed};
        striker.m_Shield.Collide(struck.m_Shield);
        EXPECT_FLOAT_EQ(struck.m_Shield.m_fEnergy, c.fShieldAfter);
        EXPECT_FLOAT_EQ(struck.m_fHull, c.fHullAfter);
        EXPECT_EQ(struck.IsActive(), !c.bKilled);
        // The rammer is the attacker: it is credited with a kill it made.
        EXPECT_EQ(striker.m_s32Kills, c.bKilled ? 1 : 0);
        EXPECT_EQ(struck.m_s32Deaths, c.bKilled ? 1 : 0);
        EXPECT_EQ(struck.m_u8LastAttacker, 1);
    }
}

TEST_F(ShipsTest, ARockHitsTheHullOnceTheShieldIsDown) {
    CShip& ship = AddShip(1, {0, 0, 0}, 0.0f);
    ship.m_Physics.m_VecVelocity = ship.m_Shield.m_Physics.m_VecVelocity = {0, 0, 2};
    auto rock = Spawn("Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000", {0, 0, 2});
    rock->Collide(ship.m_Shield);
    EXPECT_FLOAT_EQ(ship.m_fHull, 100.0f - 2.0f * 12.0f);
}

}  // namespace
