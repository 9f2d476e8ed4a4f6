// Every extra and special at work in a small match: the player's ship at the
// origin flying towards -Z, a computer ship far ahead of it and an asteroid, in
// frames of 10 ms. Each case starts its ability with the key, watches what
// it does, and then sees the meter paid and the ship as it was before.
#include <cctype>
#include <functional>
#include <numbers>
#include <ostream>

#include "Display/RenderStates.h"
#include "Ships/AbilityFixture.h"
#include "Ships/DamageInfo.h"
#include "Ships/Extras.h"
#include "Ships/LevelLookups.h"
#include "Ships/Specials.h"

namespace {

// Declared ahead because the two types need each other: the case holds a function taking the
// scene, and the scene derives from a template over the case.
class AbilityScene;

// One row of the table. bSpecial picks the key and the meter as well as how the ability is given
// to the ship; pszKeywords is appended to a common cost; watch starts the ability and must have it
// stopped again when it returns.
struct AbilityCase {
    const char* pszClass;
    bool bSpecial;
    const char* pszKeywords;
    std::function<void(AbilityScene&)> watch;
};

// Lets the test library print a case by its class name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const AbilityCase& c) { return out << c.pszClass; }

class AbilityScene : public AbilityTest, public ::testing::WithParamInterface<AbilityCase> {
protected:
    AbilityScene() {
        SetFrameMs(10);
        // The projection is a global, so it is kept here and put back by the destructor; otherwise
        // later tests would inherit this one.
        m_SavedProjection = g_ProjectionMat;
        g_ProjectionMat = plat::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, 4.0f / 3.0f, 1.0f, 5000.0f);
        // A fixed spawn point far out on x, where the ship never flies by itself, makes a jump
        // unmistakable in Chaos Gate and Wasted.
        g_LevelLookups.pfnNextSpawnPoint = [] { return plat::Vec3{500.0f, 0.0f, 0.0f}; };
        // GunB is the second weapon of the volley cases. The Ray projectile has to be loaded along
        // with Beam, which names it, for Laser Hammer.
        EXPECT_TRUE(Load<CWeapon>("Weapon GunB Asset_Type Level FireType SHIP RepeatDelay 0 Projectile Bolt"));
        EXPECT_TRUE(Load<CProjectile>(
            "Projectile Ray Asset_Type Level NumStages 1 ProjectileType SCANLINE Stage 0 DamageType DAMAGEOVERTIME "
            "HullDamage 1 ShieldDamage 1"));
        EXPECT_TRUE(Load<CWeapon>("Weapon Beam Asset_Type Level FireType FOCUS RepeatDelay 0 Projectile Ray"));
    }
    ~AbilityScene() override { g_ProjectionMat = m_SavedProjection; }

public:
    using ShipsTest::FindEffect;
    using ShipsTest::m_Projectiles;

    // Frames until the ability stops; false when it runs past the limit.
    bool RunToEnd(int iMaxFrames = 400) {
        // The default of 400 frames is 4 s of game time. The limit turns an ability that never
        // ends into a failed check instead of a hanging test.
        for (int i = 0; i < iMaxFrames && m_pAbility->IsRunning(); ++i) Step();
        return !m_pAbility->IsRunning();
    }
    // Frames up to the ability's age in seconds.
    void RunTo(float fSeconds) {
        while (m_fAge + 0.005f < fSeconds) Step();
    }
    // Adds each frame to the age that RunTo compares. The sum gathers rounding errors, so RunTo
    // allows half a frame, 0.005 s: an age of 0.29999 counts as 0.3 and does not cost an extra
    // frame.
    void Step() {
        Frame(m_Objects);
        m_fAge += g_Game.m_fFrameSeconds;
    }
    // The key takes effect in the frame that follows, so the ability is already 0.01 s old on
    // return and its first frame of drain, speed or fading is included.
    void Start() {
        Press(*m_pPlayer, GetParam().bSpecial ? GAME_ACTION_SPECIAL : GAME_ACTION_EXTRA);
        Step();
    }
    static void MoveTo(CLevelObject& object, const plat::Vec3& position) {
        object.SetPosition(&position);
        object.UpdateMatrix();
    }
    // Returns a reference to the live meter, so a value needed for comparison must be copied
    // before the next frame.
    float& Meter() { return GetParam().bSpecial ? m_pPlayer->m_fSpecialMeter : m_pPlayer->m_fExtraEnergy; }
    // A bolt of the computer ship from the point, flying along +Z.
    CProjectile& ShootAtPlayer(const plat::Vec3& from) {
        plat::Matrix m = At(from);
        // Turning both x and z round makes a half turn about y. Flipping z alone would give a
        // mirrored matrix instead of a rotation.
        m.m[2][2] = -1.0f;
        m.m[0][0] = -1.0f;
        return Launch("Projectile Shot Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 HullDamage 10 "
                      "ShieldDamage 10 TopSpeed 1200 Range 100000 Radius 12 HitFlags DELETE_SELF",
                      m, m_pTarget, 0);
    }
    // Counts the projectiles still in the list, so a shot that has been removed no longer counts.
    // The owner test keeps the computer ship's bolts out of the player's total.
    size_t ShotsOf(const CShip& ship) const {
        size_t n = 0;
        for (const auto& shot : m_Projectiles) n += shot->m_pOwner == &ship;
        return n;
    }
    // Compares exactly: any loss on hull or shield that has not been made good shows, however
    // small.
    bool Unharmed(const CShip& ship) const {
        return ship.m_fHull == ship.m_fHullMax && ship.m_Shield.m_fEnergy == ship.m_Shield.m_fMaxEnergy;
    }

    // Plain pointers that the test body sets before a case runs. The asteroid alone is owned here,
    // and m_Objects passes it to every frame by raw pointer.
    CShip* m_pPlayer = nullptr;
    CShip* m_pTarget = nullptr;
    CExtra* m_pAbility = nullptr;
    std::unique_ptr<CLevelObject> m_pAsteroid;
    std::vector<CCollidableObject*> m_Objects;
    float m_fAge = 0.0f;

private:
    plat::Matrix m_SavedProjection;
};

TEST_P(AbilityScene, DoesItsWorkAndLeavesTheShipAsItWas) {
    const AbilityCase& c = GetParam();
    m_pPlayer = &Pilot(0, {0, 0, 0});
    m_pTarget = &Pilot(1, {0, 0, -1000});
    // The throttle is cleared with the speed; with the speed alone at zero, the throttle could set
    // the ship moving again.
    m_pTarget->m_fCurSpeed = m_pTarget->m_fThrottle = 0.0f;
    m_pAsteroid = Spawn("Level_Object Rock Asset_Type Level Mesh Cube HullMax 0", {200, 0, 0});
    m_Objects = {m_pAsteroid.get()};
    m_pPlayer->m_u8TargetSlot = 1;
    // The shared cost of 10 is the figure that ExpectPaid subtracts, so the two must change
    // together.
    m_pAbility = &Give(*m_pPlayer, c.pszClass, std::string("ExtraMin 10 CostPerUse 10 ") + c.pszKeywords, c.bSpecial);
    // Taken after the ability is given and before it starts, so the comparison below covers just
    // what running it changed.
    const uint16_t u16Status = m_pPlayer->m_u16Status;
    const uint8_t u8HullMask = m_pPlayer->m_u8CollidesWith;
    const uint8_t u8ShieldMask = m_pPlayer->m_Shield.m_u8CollidesWith;

    c.watch(*this);

    // Holds for every ability, however it ended. Speed is left out because a boost leaves the ship
    // faster than before; cases that restore it check it themselves.
    EXPECT_FALSE(m_pAbility->IsRunning());
    EXPECT_EQ(m_pPlayer->m_u16Status, u16Status);
    EXPECT_EQ(m_pPlayer->m_u8CollidesWith, u8HullMask);
    EXPECT_EQ(m_pPlayer->m_Shield.m_u8CollidesWith, u8ShieldMask);
    EXPECT_EQ(m_pPlayer->m_fAlpha, 1.0f);
    EXPECT_EQ(m_pPlayer->m_fRoll, 0.0f);
}

// The meter right after the start: the cost and, for a held ability, one
// frame of its drain.
void ExpectPaid(AbilityScene& s, float fBefore, float fPerSecond = 0.0f) {
    EXPECT_TRUE(s.m_pAbility->IsRunning());
    // The 0.01 is the frame length in seconds. A drain of 70 takes 10 + 0.7 in the first frame, so
    // this is right only directly after Start.
    EXPECT_NEAR(s.Meter(), fBefore - 10.0f - 0.01f * fPerSecond, 1e-3f);
}

void StartAndExpectPaid(AbilityScene& s, float fPerSecond = 0.0f) {
    // Must be read before Start, which runs a frame and so has already charged the meter when it
    // returns.
    const float fBefore = s.Meter();
    s.Start();
    ExpectPaid(s, fBefore, fPerSecond);
}

// A boost climbs at the factor times the acceleration to 1.5 times the top
// speed, and the ship keeps it until the throttle pulls it back.
std::function<void(AbilityScene&)> Boost(float fFactor) {
    // The factor is captured by value because the function outlives this call inside the case
    // table.
    return [fFactor](AbilityScene& s) {
        CShip& ship = *s.m_pPlayer;
        StartAndExpectPaid(s, 1.0f);
        // With an acceleration of 20 and a factor of 1.75, the first frame adds 0.35 to 50, and
        // one second brings 85.
        EXPECT_NEAR(ship.m_fCurSpeed, 50.0f + 0.01f * 20.0f * fFactor, 1e-3f);
        s.RunTo(1.0f);
        EXPECT_NEAR(ship.m_fCurSpeed, 50.0f + 20.0f * fFactor, 0.05f);
        s.RunTo(5.0f);
        // At 1.75 the climb from 50 to 150 takes about 2.9 s, at 2.25 about 2.2 s, so by 5 s both
        // have long been held at the cap.
        EXPECT_EQ(ship.m_fCurSpeed, 150.0f);
        // The frame of the key already brakes.
        s.Press(ship, GAME_ACTION_EXTRA);
        s.Step();
        EXPECT_FALSE(s.m_pAbility->IsRunning());
        EXPECT_NEAR(ship.m_fCurSpeed, 149.9f, 1e-3f);
        s.Frames(100, s.m_Objects);
        // Braking takes 0.1 a frame, so a hundred more frames remove 10. A boost that restored the
        // old speed at once would fail here.
        EXPECT_NEAR(ship.m_fCurSpeed, 139.9f, 0.01f);
    };
}

// A second press switches a held ability off, and the frame makes it count. It presses the extra's
// key, so it does not serve cases with bSpecial set.
void StopHeldExtra(AbilityScene& s) {
    s.Press(*s.m_pPlayer, GAME_ACTION_EXTRA);
    s.Step();
}

// Weapons 0, 1, 0, 1 at 0, 0.18, 0.36 and 0.54 s; over at 0.8 s.
void Volleys(AbilityScene& s) {
    const CWeapon& gun0 = s.m_pAbility->m_Weapons[0];
    const CWeapon& gun1 = s.m_pAbility->m_Weapons[1];
    StartAndExpectPaid(s);
    // Read after the first frame, in which weapon 0 has fired, so later shots can be timed from
    // it.
    const uint32_t u32Start = gun0.m_u32LastShotMs;
    const struct {
        float fBefore, fAfter;
        size_t shots;
        const CWeapon* pLast;
    } volleys[] = {{0.17f, 0.19f, 2, &gun1}, {0.35f, 0.37f, 3, &gun0}, {0.53f, 0.55f, 4, &gun1}};
    // The shot count is checked just before and just after each due time, which pins a volley to a
    // window of 0.02 s.
    for (const auto& v : volleys) {
        s.RunTo(v.fBefore);
        EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), v.shots - 1) << v.fBefore;
        s.RunTo(v.fAfter);
        EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), v.shots) << v.fAfter;
        // The count alone cannot tell which weapon fired. The time of its last shot can: weapon 1
        // must show at least 170 ms after the start for the second volley.
        EXPECT_GE(v.pLast->m_u32LastShotMs, u32Start + static_cast<uint32_t>(v.fBefore * 1000.0f));
    }
    ASSERT_TRUE(s.RunToEnd());
    // The tolerance is one and a half frames, since an end can only be noticed at a frame
    // boundary.
    EXPECT_NEAR(s.m_fAge, 0.8f, 0.015f);
}

// The figure after CostPerSecond must match the one handed to StartAndExpectPaid in the same row,
// because the meter check is computed from it. Expected times count from the frame in which the
// key was pressed.
const AbilityCase kCases[] = {
    {"Afterburner", false, "CostPerSecond 1 Continuous True ExtraFlags CONTROLS_SPEED", Boost(1.75f)},
    {"Blazing Star", false, "CostPerSecond 1 Continuous True ExtraFlags CONTROLS_SPEED", Boost(2.25f)},
    {"Sensor Jammer", false, "CostPerSecond 5 Continuous True",
     [](AbilityScene& s) {
         // The computer ship already has the player half locked, so the start must wipe a lock in
         // progress as well as refuse new ones.
         s.m_pTarget->m_u8TargetSlot = 0;
         s.m_pTarget->m_fLockProgress = 0.5f;
         StartAndExpectPaid(s, 5.0f);
         EXPECT_TRUE(s.m_pPlayer->HasStatus(SHIP_STATUS_RADAR_HIDDEN));
         EXPECT_EQ(s.m_pTarget->m_fLockProgress, 0.0f);
         // Drops the target first, so that SetTarget is asked for a new one and not for the one
         // already held.
         s.m_pTarget->m_u8TargetSlot = SHIP_NO_SLOT;
         EXPECT_FALSE(s.m_pTarget->SetTarget(0));
         StopHeldExtra(s);
         EXPECT_TRUE(s.m_pTarget->SetTarget(0));
     }},
    {"Spatial Shift", false, "ExtraFlags CONTROLS_SPEED",
     [](AbilityScene& s) {
         // In its path: a ship at rest, a shot coming the other way, and an
         // asteroid it reaches after 0.4 s, which the shield takes.
         s.m_pPlayer->m_Shield.m_fMaxEnergy = s.m_pPlayer->m_Shield.m_fEnergy = 10000.0f;
         s.MoveTo(*s.m_pTarget, {0, 0, -10});
         s.MoveTo(*s.m_pAsteroid, {0, 0, -105});
         s.ShootAtPlayer({0, 0, -60});
         StartAndExpectPaid(s);
         EXPECT_NEAR(s.m_pPlayer->m_fCurSpeed, 250.0f, 1e-3f);
         s.RunTo(0.3f);
         EXPECT_TRUE(s.Unharmed(*s.m_pPlayer));
         EXPECT_TRUE(s.Unharmed(*s.m_pTarget));
         // At 250 a second the ship is near -75 after 0.3 s: past the other ship and the shot,
         // still short of the asteroid at -105.
         EXPECT_LT(s.m_pPlayer->m_VecPosition.z, -60.0f);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.5f, 0.015f);
         // Shows the limit of the shift: ships and shots pass through, an asteroid does not.
         EXPECT_FALSE(s.Unharmed(*s.m_pPlayer));
         EXPECT_EQ(s.m_pPlayer->m_fCurSpeed, 50.0f);
     }},
    {"Shield Relay", false, "CostPerSecond 5 Continuous True",
     [](AbilityScene& s) {
         StartAndExpectPaid(s, 5.0f);
         // Fired only after the start, so the shot meets a relay that is already running.
         CProjectile& shot = s.ShootAtPlayer({0, 0, -20});
         s.Frames(50, s.m_Objects);
         EXPECT_TRUE(s.Unharmed(*s.m_pPlayer));
         // Sent back the way it came.
         EXPECT_LT(shot.m_VecPosition.z, -20.0f);
         StopHeldExtra(s);
     }},
    {"Inertial Damper", false, "CostPerSecond 10 Continuous True ExtraFlags CONTROLS_SPEED",
     [](AbilityScene& s) {
         StartAndExpectPaid(s, 10.0f);
         EXPECT_EQ(s.m_pPlayer->m_fThrottle, 0.0f);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_EQ(s.m_pPlayer->m_fCurSpeed, 0.0f);
         // From 50 to 0 in 0.25 s is 200 a second, ten times the ship's usual acceleration.
         EXPECT_NEAR(s.m_fAge, 0.25f, 0.015f);
         // The drain over that time is about 2.5 on top of the cost of 10. A meter this full shows
         // that standing still ended the ability, not an empty meter.
         EXPECT_GT(s.m_pPlayer->m_fExtraEnergy, 80.0f);
     }},
    {"Shadow Phase", false, "CostPerSecond 5 Continuous True",
     [](AbilityScene& s) {
         // Both are put practically on top of the player before the start, so even the first frame
         // has to let them through.
         s.MoveTo(*s.m_pTarget, {0, 0, -2});
         s.MoveTo(*s.m_pAsteroid, {2, 0, 0});
         StartAndExpectPaid(s, 5.0f);
         s.ShootAtPlayer({0, 0, -20});
         EXPECT_FLOAT_EQ(s.m_pPlayer->m_fAlpha, 0.6f);
         s.RunTo(0.5f);
         EXPECT_TRUE(s.Unharmed(*s.m_pPlayer));
         EXPECT_TRUE(s.Unharmed(*s.m_pTarget));
         StopHeldExtra(s);
     }},
    {"Riptide", false, "Weapons 1 Weapon 0 Gun",
     [](AbilityScene& s) {
         // With this EMP level the ability is paid for and runs its full time but fires nothing.
         // The second run, at level zero, shows that the level was what held the shot back.
         s.m_pPlayer->m_fEmpLevel = 20.0f;
         StartAndExpectPaid(s);
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 0u);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.8f, 0.015f);
         s.m_pPlayer->m_fEmpLevel = 0.0f;
         StartAndExpectPaid(s);
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 1u);
         ASSERT_TRUE(s.RunToEnd());
     }},
    {"Chaos Gate", false, "",
     [](AbilityScene& s) {
         StartAndExpectPaid(s);
         s.RunTo(0.2f);
         // The fade takes 1 / 3.33, so the ship is invisible from 0.3 s. It jumps between 0.35 and
         // 0.42 s, while nobody can see it.
         EXPECT_NEAR(s.m_pPlayer->m_fAlpha, 1.0f - 3.3333333f * 0.2f, 1e-3f);
         s.RunTo(0.35f);
         EXPECT_EQ(s.m_pPlayer->m_fAlpha, 0.0f);
         EXPECT_EQ(s.m_pPlayer->m_VecPosition.x, 0.0f);
         s.RunTo(0.42f);
         EXPECT_NEAR(s.m_pPlayer->m_VecPosition.x, 500.0f, 1.0f);
         EXPECT_NEAR(plat::Vec3Length(s.m_pPlayer->GetDirection()), 1.0f, 1e-4f);
         s.RunTo(0.6f);
         // Fits a return of 1.25 a second from 0.5 s. That rate reaches only 0.375 by 0.8 s, so
         // the end itself has to set full opacity for the shared check to pass.
         EXPECT_NEAR(s.m_pPlayer->m_fAlpha, 0.1f * 1.25f, 1e-3f);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.8f, 0.015f);
     }},
    {"Dread Illusion", false, "CostPerSecond 5 Continuous True",
     [](AbilityScene& s) {
         StartAndExpectPaid(s, 5.0f);
         EXPECT_FALSE(s.m_pTarget->SetTarget(0));
         // Sets it apart from Sensor Jammer: the ship cannot be targeted, yet it stays on the
         // radar.
         EXPECT_FALSE(s.m_pPlayer->HasStatus(SHIP_STATUS_RADAR_HIDDEN));
         StopHeldExtra(s);
         EXPECT_TRUE(s.m_pTarget->SetTarget(0));
     }},
    {"Null Field", false, "CostPerSecond 5 Continuous True",
     [](AbilityScene& s) {
         StartAndExpectPaid(s, 5.0f);
         DamageInfo hit;
         hit.Clear();
         hit.m_u8AttackerSlot = 1;
         hit.m_fHullDamage = 20.0f;
         const float fMeter = s.m_pPlayer->m_fSpecialMeter;
         EXPECT_TRUE(s.m_pPlayer->TakeDamage(hit));
         EXPECT_EQ(s.m_pPlayer->m_fHull, 100.0f);
         // The hull stays full and a tenth of the 20 damage is gained. It goes to the special
         // meter, while the ability itself is paid from the extra's.
         EXPECT_FLOAT_EQ(s.m_pPlayer->m_fSpecialMeter, fMeter + 2.0f);
         StopHeldExtra(s);
     }},
    {"Purple Haze", true, "CostPerSecond 100 Continuous True",
     [](AbilityScene& s) {
         s.m_pPlayer->m_fWeaponEnergy = 10.0f;
         StartAndExpectPaid(s, 100.0f);
         EXPECT_EQ(s.m_pPlayer->m_fWeaponEnergy, 100.0f);
         EXPECT_TRUE(s.m_pPlayer->HasStatus(SHIP_STATUS_HAZE));
         // Held until the meter runs dry.
         ASSERT_TRUE(s.RunToEnd());
         // 70 of drain at 100 a second plus the cost of 10 means that the special meter starts at
         // about 80.
         EXPECT_NEAR(s.m_fAge, 0.7f, 0.015f);
         EXPECT_EQ(s.m_pPlayer->m_fSpecialMeter, 0.0f);
     }},
    {"Plasma Cloak", true, "CostPerSecond 70 Continuous True",
     [](AbilityScene& s) {
         StartAndExpectPaid(s, 70.0f);
         // The opacity follows 1.2 - 4/3 t, so it begins above 1 and is 0.8 at 0.3 s.
         EXPECT_NEAR(s.m_pPlayer->m_fAlpha, 1.2f - 1.3333334f * 0.01f, 1e-4f);
         s.RunTo(0.3f);
         EXPECT_NEAR(s.m_pPlayer->m_fAlpha, 0.8f, 1e-3f);
         s.RunTo(0.9f);
         // The line would reach 0 by now; the opacity stops falling at 0.2, which it meets at 0.75
         // s.
         EXPECT_NEAR(s.m_pPlayer->m_fAlpha, 0.2f, 0.02f);
         EXPECT_TRUE(s.m_pPlayer->HasStatus(SHIP_STATUS_UNTARGETABLE | SHIP_STATUS_RADAR_HIDDEN));
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 1.0f, 0.015f);
     }},
    {"Wasted", true, "Weapons 1 Weapon 0 Gun",
     [](AbilityScene& s) {
         StartAndExpectPaid(s);
         ASSERT_EQ(s.ShotsOf(*s.m_pPlayer), 1u);
         // The shot left from where the ship was before it jumped.
         EXPECT_NEAR(s.m_Projectiles.back()->m_VecPosition.x, 0.0f, 2.0f);
         EXPECT_NEAR(s.m_pPlayer->m_VecPosition.x, 500.0f, 1.0f);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 1.0f, 0.015f);
     }},
    {"Ecstasy", true, "Weapons 4 Weapon 0 Gun Weapon 1 Gun Weapon 2 Gun Weapon 3 Gun",
     [](AbilityScene& s) {
         // Short of a full lock the key must do nothing, not even charge the meter.
         s.m_pPlayer->m_fLockProgress = 0.9f;
         const float fBefore = s.Meter();
         s.Start();
         EXPECT_FALSE(s.m_pAbility->IsRunning());
         EXPECT_EQ(s.Meter(), fBefore);
         // The refused attempt ran a frame too. Clearing the age lets the end time be measured
         // from the start that works.
         s.m_fAge = 0.0f;
         s.m_pPlayer->m_fLockProgress = 1.0f;
         StartAndExpectPaid(s);
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 4u);
         EXPECT_NEAR(s.m_pPlayer->m_fRoll, 0.0f, 1e-4f);
         s.RunTo(0.26f);
         EXPECT_NEAR(s.m_pPlayer->m_fRoll, 0.15f, 0.01f);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.5f, 0.015f);
     }},
    {"Booty Get", true, "Weapons 4 Weapon 0 Gun Weapon 1 Gun Weapon 2 Gun Weapon 3 Gun",
     [](AbilityScene& s) {
         StartAndExpectPaid(s);
         // All four weapons fire in the very first frame, unlike the staggered volleys of the
         // cases further down.
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 4u);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.5f, 0.015f);
     }},
    {"Def Con One", true, "Weapons 4 Weapon 0 Gun Weapon 1 Gun Weapon 2 Gun Weapon 3 Gun",
     [](AbilityScene& s) {
         StartAndExpectPaid(s);
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 4u);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.8f, 0.015f);
     }},
    {"Police Brutality", true, "Weapons 2 Weapon 0 Gun Weapon 1 GunB", Volleys},
    {"Devil's Rain", true, "Weapons 2 Weapon 0 Gun Weapon 1 GunB", Volleys},
    {"Steppin' Razor", true, "Weapons 1 Weapon 0 Gun ExtraFlags CONTROLS_SPEED",
     [](AbilityScene& s) {
         StartAndExpectPaid(s);
         EXPECT_NEAR(s.m_pPlayer->m_fCurSpeed, 2000.0f / 12.0f, 1e-3f);
         // Both masks are narrowed while it runs; the shared check afterwards needs them back,
         // hull and shield alike.
         EXPECT_EQ(s.m_pPlayer->m_u8CollidesWith, 0x01);
         EXPECT_EQ(s.m_pPlayer->m_Shield.m_u8CollidesWith, 0x01);
         s.RunTo(0.11f);
         // One shot at the start, then one each thirtieth of a second.
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 4u);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_NEAR(s.m_fAge, 0.5f, 0.015f);
         // The fifteenth shot falls at 14/30 = 0.467 s; a sixteenth would be due at 0.5 s, when
         // the ability is over.
         EXPECT_EQ(s.ShotsOf(*s.m_pPlayer), 15u);
         EXPECT_EQ(s.m_pPlayer->m_fCurSpeed, 50.0f);
     }},
    {"Laser Hammer", true, "CostPerSecond 50 Weapons 1 Weapon 0 Beam WeaponPos 0 0 0 0 -2",
     [](AbilityScene& s) {
         auto& hammer = static_cast<CLaserHammer&>(*s.m_pAbility);
         StartAndExpectPaid(s, 50.0f);
         s.RunTo(0.34f);
         // Checked on both sides of 0.35 s: the beam does not exist during the wind-up and appears
         // within two frames after it.
         EXPECT_EQ(hammer.m_pBeam, nullptr);
         s.RunTo(0.36f);
         ASSERT_NE(hammer.m_pBeam, nullptr);
         // Kept as a reference because the hammer clears its own pointer at the end. It may be
         // read then only because RunToEnd runs no further frame.
         CProjectile& beam = *hammer.m_pBeam;
         EXPECT_TRUE(beam.m_CollisionObject.m_bRay);
         EXPECT_EQ(beam.m_pAttachMatrix, &hammer.m_HammerMatrix);
         // A laser part to draw: it ends where the ray met the ship ahead.
         CEffect& effect = beam.m_Stages[0].m_Effect;
         effect = *AbilityScene::FindEffect("Glow");
         effect.m_Lasers.resize(1);
         s.Step();
         // Copied before the next frame, which measures again: the laser drawn there ends at the
         // distance found in the frame before. The offset is negative because the beam runs along
         // its own -Z.
         const float fHit = beam.m_fScanLineHitDistance;
         ASSERT_LT(fHit, SCANLINE_NO_HIT);
         s.Step();
         EXPECT_EQ(effect.m_Lasers[0].m_fEndOffset, -fHit);
         EXPECT_LT(s.m_pTarget->m_Shield.m_fEnergy, s.m_pTarget->m_Shield.m_fMaxEnergy);
         // It follows the aim: the pilot looks elsewhere.
         s.m_Pilots[0].m_fX = 0.9f;
         s.Step();
         EXPECT_NE(beam.m_WorldMatrix.m[2][0], 0.0f);
         // Equal to the last bit, since the beam takes over the attached matrix; a beam that kept
         // its launch direction would have 0 here.
         EXPECT_EQ(beam.m_WorldMatrix.m[2][0], hammer.m_HammerMatrix.m[2][0]);
         EXPECT_EQ(beam.m_WorldMatrix.m[3][2], hammer.m_HammerMatrix.m[3][2]);
         ASSERT_TRUE(s.RunToEnd());
         EXPECT_EQ(beam.m_bAlive, 0);
         EXPECT_EQ(beam.m_bFinished, 1);
         // The attachment points into the hammer, so the beam must let go of it when the ability
         // ends.
         EXPECT_EQ(beam.m_pAttachMatrix, nullptr);
         EXPECT_EQ(hammer.m_pBeam, nullptr);
     }},
};

// Test names may hold only letters, digits and underscores, so the rest is dropped: "Devil's Rain"
// becomes DevilsRain. Two classes differing only in such characters would clash.
std::string CaseName(const ::testing::TestParamInfo<AbilityCase>& info) {
    std::string name;
    for (const char* p = info.param.pszClass; *p; ++p) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can have.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    }
    return name;
}

// Makes a separate test of each row, so one ability can be run or can fail by name without
// stopping the others.
INSTANTIATE_TEST_SUITE_P(Every, AbilityScene, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
