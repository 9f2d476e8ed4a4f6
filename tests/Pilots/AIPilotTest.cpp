// Computer pilots in the stand-in arena: binding, templates, weapon groups,
// triggers, targets, obstacles, evasion and the steering's bounds.
#include <cmath>
#include <string>

#include "Pilots/AISkill.h"
#include "Pilots/AIPilotFixture.h"
#include "Ships/DamageInfo.h"
#include "Ships/Shield.h"
#include "Support/FatalErrorHook.h"
#include "World/Level.h"

namespace {

constexpr const char* kWeaponScripts[] = {
    "Projectile Bolt Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 TopSpeed 1200 Range 6000 "
    "Radius 12 HullDamage 5 ShieldDamage 5 RangeFlags DELETE_SELF HitFlags DELETE_SELF",
    "Projectile Seeker Asset_Type Level NumStages 1 ProjectileType MISSILE Stage 0 Range 60000 Radius 12",
    "Projectile Shell Asset_Type Level NumStages 1 ProjectileType BOMB Stage 0 Range 6000 Radius 12",
    "Projectile Flare Asset_Type Level NumStages 1 ProjectileType CMEASURE Stage 0 Range 6000 Radius 12",
    "Weapon Laser Asset_Type Level Projectile Bolt EnergyUse 2",
    "Weapon \"Plasma Cannon\" Asset_Type Level Projectile Bolt EnergyUse 16",
    "Weapon \"Ion Cannon\" Asset_Type Level Projectile Bolt EnergyUse 15",
    "Weapon \"Sidewinder Mk V\" Asset_Type Level Projectile Seeker",
    "Weapon \"Nova Bomb\" Asset_Type Level Projectile Shell",
    "Weapon Scorpion Asset_Type Level Projectile Flare",
    "Weapon Nameless Asset_Type Level Projectile Bolt",
};

class AIPilotWeaponsTest : public AIPilotTest {
protected:
    // The default template comes first, since attaching a pilot to a ship with no template of its
    // own ends the game without it. The first word of each script decides which class loads it.
    AIPilotWeaponsTest() {
        LoadDefaultTemplate();
        for (const char* script : kWeaponScripts) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            if (std::string(script).rfind("Projectile", 0) == 0) {
                EXPECT_TRUE(Load<CProjectile>(script)) << script;
            } else {
                EXPECT_TRUE(Load<CWeapon>(script)) << script;
            }
        }
    }
    // Copies the loaded weapon over the bank, then sets the ship's slot index to its own value
    // again, as the assignment has replaced everything the bank's weapon held. The name must be a
    // loaded weapon, because the pointer is used at once. Mount before attaching the pilot whose
    // groups are to be read.
    void MountNamed(CShip& ship, uint32_t u32Bank, const std::string& name) {
        CWeapon* pWeapon = nullptr;
        g_Assets.GetAsset(name, pWeapon);
        ship.m_Weapons[u32Bank] = *pWeapon;
        ship.SetSlotIndex(ship.m_u8SlotIndex);
    }
};

// The skill is held to 0 to 100 while it is still signed: -5 must become 0, whereas converted to
// unsigned first it would be a huge number and end up as 100. Attaching also moves the pilot from
// wandering to attacking.
TEST_F(AIPilotTest, AttachingStoresTheSkillWithinRangeAndTakesTheShip) {
    LoadDefaultTemplate();
    struct Case {
        int32_t given;
        uint32_t stored;
    } cases[] = {{70, 70}, {100, 100}, {150, 100}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        CShip& ship = AddFlyer(1, {});
        CAIPilot pilot;
        EXPECT_EQ(pilot.m_s32Mode, AI_MODE_WANDER);
        EXPECT_TRUE(pilot.AttachToShip(ship, c.given));
        EXPECT_EQ(pilot.m_u32Skill, c.stored) << c.given;
        EXPECT_EQ(pilot.m_s32Mode, AI_MODE_ATTACK);
        EXPECT_EQ(ship.m_pPilot, &pilot);
        EXPECT_TRUE(pilot.m_bCreated && pilot.m_bReady);
        // A computer pilot flies a ship but, unlike the network kinds, does
        // not name it.
        EXPECT_EQ(pilot.GetShip(), nullptr);
        // The pilot is local to this round of the loop and the ship is not, so the ship must not
        // keep its address.
        ship.m_pPilot = nullptr;
    }
}

TEST_F(AIPilotTest, InitIsRefusedFatally) {
    CAIPilot pilot;
    EXPECT_FATAL(pilot.Init(), "CAIPilot::Init - Use the one that takes a ship.");
}

// Bogus stops the parsing without failing the load: the four weights read before it stand, the
// negative one included. Only a wrong leading keyword, as in the last check, yields no template.
TEST_F(AIPilotTest, TemplateKeywordsEndAtTheFirstUnknownOne) {
    CAITemplate* pTemplate = Load<CAITemplate>("AITemplate Hawk Asset_Type Game HitRun -5 Distance 6 Close 7 "
                                               "Front 8 Bogus 9");
    ASSERT_TRUE(pTemplate);
    EXPECT_EQ(pTemplate->m_strName, "Hawk");
    EXPECT_EQ(pTemplate->m_u32AssetType, 4u);
    EXPECT_EQ(pTemplate->m_s32HitRun, -5);
    EXPECT_EQ(pTemplate->m_s32Distance, 6);
    EXPECT_EQ(pTemplate->m_s32Close, 7);
    EXPECT_EQ(pTemplate->m_s32Front, 8);
    EXPECT_FALSE(Load<CAITemplate>("Ship Hawk"));
}

// The template is looked up by the ship's name during attaching, so the names are set before the
// pilots are made. No template is called Sparrow, so that ship gets the default weights.
TEST_F(AIPilotTest, PilotsTakeTheShipsOwnTemplateElseTheDefault) {
    Load<CAITemplate>("AITemplate default Close 1 Distance 2 HitRun 3 Front 4");
    Load<CAITemplate>("AITemplate Hawk Close 10 Distance 20 HitRun 30 Front 40");
    CShip& own = AddFlyer(1, {});
    CShip& other = AddFlyer(2, {0, 0, 50});
    own.m_strName = "Hawk";
    other.m_strName = "Sparrow";
    const CAIPilot& hawk = Pilot(own, 50);
    const CAIPilot& sparrow = Pilot(other, 50);
    EXPECT_EQ((std::array{hawk.m_s32Close, hawk.m_s32Distance, hawk.m_s32HitRun, hawk.m_s32Front}),
              (std::array{10, 20, 30, 40}));
    EXPECT_EQ((std::array{sparrow.m_s32Close, sparrow.m_s32Distance, sparrow.m_s32HitRun, sparrow.m_s32Front}),
              (std::array{1, 2, 3, 4}));
    EXPECT_EQ(hawk.m_s32Behaviour, 0);
}

// Only Hawk is loaded here, so the lookup of Sparrow falls through to the default and fails there,
// which is why the message names the default and not the ship.
TEST_F(AIPilotTest, WithoutTheShipsTemplateOrTheDefaultTheGameEnds) {
    Load<CAITemplate>("AITemplate Hawk Close 10");
    CShip& ship = AddFlyer(1, {});
    ship.m_strName = "Sparrow";
    CAIPilot pilot;
    EXPECT_FATAL(pilot.AttachToShip(ship, 50), "Unable to find asset \"default\" of type <class CAITemplate>");
    ship.m_pPilot = nullptr;
}

// Laser, Plasma Cannon and Ion Cannon all launch the same Bolt, so the projectile alone does not
// split heavy from light: the gun using 16 energy is heavy, the one using 15 is light. Nameless
// launches the Bolt too but states no energy use, and belongs to no group.
TEST_F(AIPilotWeaponsTest, BanksAreGroupedByWhatTheyLaunch) {
    // Per bank: the weapon, and the group it belongs in (- none).
    struct Case {
        const char* weapons[5];
        const char* groups;
    } cases[] = {
        {{"Laser", "Plasma Cannon", "Ion Cannon", "Sidewinder Mk V", "Nova Bomb"}, "LHLMB"},
        {{"Scorpion", "", "Nameless", "Laser", "Sidewinder Mk V"}, "C--LM"},
        {{"Nova Bomb", "Sidewinder Mk V", "Scorpion", "Plasma Cannon", "Laser"}, "BMCHL"},
        {{"", "", "", "", ""}, "-----"},
    };
    for (const Case& c : cases) {
        CShip& ship = AddFlyer(1, {});
        for (uint32_t b = 0; b < 5; ++b) {
            if (*c.weapons[b]) MountNamed(ship, b, c.weapons[b]);
        }
        CAIPilot& pilot = Pilot(ship, 50);
        const std::pair<char, const AIWeaponGroup*> groups[] = {{'M', &pilot.m_Missiles},
                                                                {'B', &pilot.m_Bombs},
                                                                {'C', &pilot.m_CounterMeasures},
                                                                {'H', &pilot.m_HeavyGuns},
                                                                {'L', &pilot.m_LightGuns}};
        for (uint32_t b = 0; b < 5; ++b) {
            // Every bank is looked up in all five groups, so a weapon that also turned up in a
            // second group would fail. A dash matches no letter and so demands that all five
            // entries are empty.
            for (const auto& [letter, pGroup] : groups) {
                const AIWeaponEntry& entry = (*pGroup)[b];
                if (letter == c.groups[b]) {
                    // An entry keeps its bank's index and points into the ship's own bank, not at
                    // the loaded asset, so it is good only as long as the ship is.
                    EXPECT_EQ(entry.pWeapon, &ship.m_Weapons[b]) << c.groups << " bank " << b;
                    EXPECT_EQ(entry.u32Action, GAME_ACTION_WEAPON_FIRE_1 + b);
                } else {
                    EXPECT_EQ(entry.pWeapon, nullptr) << c.groups << " bank " << b << " in " << letter;
                }
            }
        }
        ship.m_pPilot = nullptr;
    }
}

TEST_F(AIPilotWeaponsTest, AWeaponThatDidNotLoadTakesNoPart) {
    CShip& ship = AddFlyer(1, {});
    MountNamed(ship, 0, "Laser");
    // Marked as not created after mounting but before attaching, because the groups are filled
    // from the banks at that point.
    ship.m_Weapons[0].m_bCreated = 0;
    const CAIPilot& pilot = Pilot(ship, 50);
    EXPECT_EQ(pilot.m_LightGuns[0].pWeapon, nullptr);
}

// The number is how many of the group's weapons to fire and the flag asks for random picks. A
// count of zero or an empty group returns false and leaves the keys alone. All five banks hold a
// Laser, so the bomb bay is in the light group and could be picked if nothing kept it out.
TEST_F(AIPilotWeaponsTest, FiringAGroupPressesItsKeysAndRandomPicksNeverTheBombBay) {
    CShip& ship = AddFlyer(1, {});
    for (uint32_t b = 0; b < 5; ++b) MountNamed(ship, b, "Laser");
    CAIPilot& pilot = Pilot(ship, 50);
    EXPECT_FALSE(pilot.FireWeaponGroup(pilot.m_LightGuns, 0, false));
    EXPECT_FALSE(pilot.FireWeaponGroup(pilot.m_CounterMeasures, 3, false));
    EXPECT_FALSE(pilot.FireWeaponGroup(pilot.m_CounterMeasures, 3, true));
    for (uint8_t key : pilot.m_u8Controls) EXPECT_EQ(key, 0);

    // Without random picks the banks are taken in order, so a count of two presses the first two.
    // A fresh press writes 0x10; firing again while the key is down turns it into 0x11.
    EXPECT_TRUE(pilot.FireWeaponGroup(pilot.m_LightGuns, 2, false));
    EXPECT_EQ(pilot.m_u8Controls[GAME_ACTION_WEAPON_FIRE_1], 0x10);
    EXPECT_EQ(pilot.m_u8Controls[GAME_ACTION_WEAPON_FIRE_2], 0x10);
    EXPECT_EQ(pilot.m_u8Controls[GAME_ACTION_WEAPON_FIRE_3], 0);
    EXPECT_TRUE(pilot.FireWeaponGroup(pilot.m_LightGuns, 1, false));
    EXPECT_EQ(pilot.m_u8Controls[GAME_ACTION_WEAPON_FIRE_1], 0x11) << "already down: held";

    for (int i = 0; i < 2000; ++i) {
        // The keys are cleared each round so that every pick starts from an untouched keyboard.
        std::fill(std::begin(pilot.m_u8Controls), std::end(pilot.m_u8Controls), 0);
        pilot.FireWeaponGroup(pilot.m_LightGuns, 3, true);
        ASSERT_EQ(pilot.m_u8Controls[GAME_ACTION_WEAPON_FIRE_BOMB], 0);
    }
    ship.m_pPilot = nullptr;
}

// The skill sets how far the range has moved towards the second value, as skill / 120. Skill 30
// gives 0.25, so values lie from 2.5 to 10 and times from 40 to 198 ms; skill 100 gives about
// 0.83, so from 8.33 to 10 and from 40 to 75 ms. Even the best pilot therefore keeps some spread.
// The table is filled here because this test has no fixture to do it.
TEST(AISkillTest, AHigherSkillLandsNearerTheSecondValueAndVariesLess) {
    g_RandomTable.Fill(3);
    // Below any possible mean, so the first skill has something to beat.
    float fPreviousMean = -1.0f;
    for (uint32_t skill : {0u, 30u, 70u, 100u}) {
        const float t = static_cast<float>(skill) / 120.0f;
        float fSum = 0.0f;
        for (int i = 0; i < 4000; ++i) {
            const float v = SkillLerp(skill, 0.0f, 10.0f);
            ASSERT_GE(v, 10.0f * t - 1e-4f);
            ASSERT_LE(v, 10.0f);
            const uint32_t ms = SkillLerpTime(skill, 250, 40);
            ASSERT_GE(ms, 40u);
            ASSERT_LE(ms, static_cast<uint32_t>(std::lround(250.0f - 210.0f * t)));
            fSum += v;
        }
        EXPECT_GT(fSum / 4000.0f, fPreviousMean) << skill;
        fPreviousMean = fSum / 4000.0f;
    }
    // Skill 0 passes at about the plain 10 percent given, and skill 100 must pass more than twice
    // as often.
    int passes[2] = {};
    for (int i = 0; i < 4000; ++i) {
        passes[0] += SkillChance(0, 10);
        passes[1] += SkillChance(100, 10);
        ASSERT_TRUE(PercentChance(100));
    }
    EXPECT_NEAR(passes[0] / 4000.0, 0.10, 0.03);
    EXPECT_GT(passes[1], 2 * passes[0]);
}

// The pilots are still attached and run each frame, but press only the decelerate key, which reads
// 0x10 and not the held 0x11 even after 60 frames. Those frames make 0.96 s, in which the throttle
// must drop below half of the top speed.
TEST_F(AIPilotTest, WithTheComputerPilotsSwitchedOffEveryShipOnlyDecelerates) {
    LoadDefaultTemplate();
    g_bUseAI = 0;
    CShip& a = AddFlyer(1, {});
    CShip& b = AddFlyer(2, {0, 0, -100});
    const CAIPilot* pilots[] = {&Pilot(a, 100), &Pilot(b, 0)};
    for (int i = 0; i < 60; ++i) Frame();
    for (const CAIPilot* pPilot : pilots) {
        for (uint32_t action = 0; action < GAME_ACTION_COUNT; ++action) {
            EXPECT_EQ(pPilot->m_u8Controls[action], action == GAME_ACTION_THROTTLE_DECELERATE ? 0x10 : 0) << action;
        }
        EXPECT_LT(pPilot->m_pShip->m_fThrottle, pPilot->m_pShip->m_fTopSpeed * 0.5f);
    }
}

// The destroyed ship is nearest at 120, the mate stands at 150 and the enemy at 400. A free for
// all must pass over the wreck and take the mate; a team game must pass over both and take the
// enemy. The choice is also written to the ship's target slot.
TEST_F(AIPilotTest, TargetsAreTheNearestEnemyAndNeverATeamMateInATeamGame) {
    LoadDefaultTemplate();
    CShip& me = AddFlyer(1, {});
    CShip& mate = AddFlyer(2, {0, 0, -150});
    CShip& enemy = AddFlyer(3, {0, 0, -400});
    CShip& dead = AddFlyer(4, {0, 0, -120});
    dead.m_u8Flags |= LEVEL_OBJECT_INACTIVE;
    me.m_u8Team = mate.m_u8Team = 0;
    enemy.m_u8Team = dead.m_u8Team = 1;
    CAIPilot& pilot = Pilot(me, 70);
    for (bool bTeamGame : {false, true}) {
        m_Arena.m_bTeamGame = bTeamGame;
        // Forgets the first round's choice so that it cannot influence the second.
        pilot.m_pTarget = nullptr;
        ASSERT_TRUE(pilot.SelectTarget());
        EXPECT_EQ(pilot.m_pTarget, bTeamGame ? &enemy : &mate);
        EXPECT_EQ(me.m_u8TargetSlot, bTeamGame ? 3 : 2);
    }
    // The arena is still in a team game from the last round, so with the enemy gone only the mate
    // is active, and the old target must be dropped.
    enemy.m_u8Flags |= LEVEL_OBJECT_INACTIVE;
    EXPECT_FALSE(pilot.SelectTarget());
    EXPECT_EQ(pilot.m_pTarget, nullptr);
}

// A ship at rest dead ahead of a pilot at full speed: the touch would cost
// more than the shield holds, unless the two are team mates in a team game,
// whose touch costs nothing.
TEST_F(AIPilotTest, APilotSteersClearOfACostlyTouchButNotOfATeamMateInATeamGame) {
    LoadDefaultTemplate();
    CShip& me = AddFlyer(1, {});
    CShip& other = AddFlyer(2, {0, 0, -60}, 0.0f);
    // Set by hand to match full speed along -Z. No frame runs in this test, so the velocity and
    // both positions stay the same for all the cases.
    me.m_Physics.m_VecVelocity = {0, 0, -80};
    // Makes sure the set-up is a costly touch; otherwise the cases that expect steering would
    // prove nothing.
    ASSERT_GT(CShield::ContactDamage(80.0f, 0.0f), me.m_Shield.m_fEnergy);
    CAIPilot& pilot = Pilot(me, 70);
    const struct {
        bool bTeamGame;
        uint8_t u8OtherTeam;
        bool bSteers;
    } cases[] = {{false, 0, true}, {true, 1, true}, {true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bTeamGame ? "team game" : "free for all") +
                     (c.u8OtherTeam == me.m_u8Team ? ", same team" : ", other team"));
        m_Arena.m_bTeamGame = c.bTeamGame;
        me.m_u8Team = 0;
        other.m_u8Team = c.u8OtherTeam;
        // Steering clear lowers the throttle to 40, halfway between this ship's 80 and the other's
        // 0, so each case has to start again from 80.
        me.SetThrottle(80.0f);
        EXPECT_EQ(pilot.SteerClearOfShips(), c.bSteers)
            << (c.bSteers ? "it flew on at a ship whose touch costs more than its shield holds"
                          : "it turned aside for a team mate, whose touch costs nothing");
        EXPECT_EQ(me.m_fThrottle, c.bSteers ? 40.0f : 80.0f) << "the throttle of the speed between the two";
    }
}

// The flight line runs along -Z at x = 0 and the rock's centre is at x = 1, so the line passes it
// on the negative side. The aim point is changed in place to lie 2.5 radii from the rock's centre
// on that same side, the shorter way round.
TEST_F(AIPilotTest, AnObstacleOnTheLineMovesTheAimPointAside) {
    LoadDefaultTemplate();
    CShip& me = AddFlyer(1, {});
    CAIPilot& pilot = Pilot(me, 70);
    CLevel level;
    std::unique_ptr<CLevelObject> rock = Spawn("Level_Object Rock Asset_Type Level Mesh Cube HullMax 100", {1, 0, -60});
    ASSERT_TRUE(rock);
    rock->SetScale(5.0f);
    // The level's list holds a plain pointer, so the unique_ptr gives the rock up here.
    level.m_LevelObjects.push_back(rock.release());
    pilot.m_pHomeLevel = &level;
    const CLevelObject& obstacle = *level.m_LevelObjects.front();
    const float R = obstacle.m_CollisionObject.GetScaledRadius();
    ASSERT_GT(R, 5.0f);

    // Set by hand to match the aim point 150 ahead, since no frame runs before the call.
    pilot.m_fTargetDistance = 150.0f;
    plat::Vec3 aim{0, 0, -150};
    ASSERT_TRUE(pilot.AvoidObstacle(aim, {0, 0, -150}));
    EXPECT_NEAR(plat::Vec3Length(aim - obstacle.m_VecPosition), 2.5f * R, 1e-3f);
    EXPECT_LT(aim.x, 0.0f) << "round the side the line passes";

    plat::Vec3 clear{0, 150, 0};
    EXPECT_FALSE(pilot.AvoidObstacle(clear, {0, 150, 0}));
    // Beside the rock with the aim at the ship itself, there is no line to
    // step off.
    me.m_VecPosition = {1, 0, -50};
    plat::Vec3 here = me.m_VecPosition;
    EXPECT_FALSE(pilot.AvoidObstacle(here, me.m_VecPosition));
    EXPECT_EQ(plat::Vec3Length(here - me.m_VecPosition), 0.0f);
    // The level is local while the fixture's pilot lives on, so the pilot must let go of it.
    pilot.m_pHomeLevel = nullptr;
}

// A target that keeps hitting the pilot's ship with zero-damage records.
class AIPilotUnderFireTest : public AIPilotTest {
protected:
    AIPilotUnderFireTest() {
        LoadDefaultTemplate();
        m_pMe = &AddFlyer(1, {});
        m_pTarget = &AddFlyer(2, {0, 0, -200}, 0.0f);
        m_pPilot = &Pilot(*m_pMe, 70);
    }
    // The hit lands before the frame runs, so the pilot can react to it in that same frame.
    // Attacker slot 2 is the target's.
    void HitFrame(bool bHit) {
        if (bHit) {
            DamageInfo info;
            info.Clear();
            info.m_u8AttackerSlot = 2;
            m_pMe->TakeDamage(info);
        }
        Frame();
    }
    CShip* m_pMe;
    CShip* m_pTarget;
    CAIPilot* m_pPilot;
};

// One hit lands per frame, so the run reaches 30 hits at frame 30. A further 63 frames of 16 ms
// are 1008 ms, just over a second, which makes 93 frames the longest allowed wait.
TEST_F(AIPilotUnderFireTest, ARunOfHitsSendsThePilotIntoEvasionAndItComesBack) {
    int frames = 0;
    while (m_pPilot->m_s32Mode != AI_MODE_EVADE && frames < 63 + 30) {
        HitFrame(true);
        ++frames;
    }
    ASSERT_EQ(m_pPilot->m_s32Mode, AI_MODE_EVADE);
    EXPECT_LE(frames - 30, 63) << "within a second of the run reaching 30 hits";
    // Its steering leaves the target, which sits in the middle of its view.
    float fFarthest = 0.0f;
    // Steering is a screen position with 0.5, 0.5 as the centre. The target sits still in the
    // middle, so a pilot still aiming at it would stay near there; moving more than 0.1 away shows
    // it has turned to evading.
    for (int i = 0; i < 30; ++i) {
        HitFrame(false);
        fFarthest = std::max({fFarthest, std::fabs(m_pPilot->m_fSteerX - 0.5f), std::fabs(m_pPilot->m_fSteerY - 0.5f)});
    }
    EXPECT_GT(fFarthest, 0.1f);
    for (int i = 0; i < 600 && m_pPilot->m_s32Mode == AI_MODE_EVADE; ++i) HitFrame(false);
    EXPECT_EQ(m_pPilot->m_s32Mode, AI_MODE_ATTACK);
}

TEST_F(AIPilotUnderFireTest, JimmyJazzShrugsOffTheHits) {
    // Set after attaching, so the character has to be read while the hits come in. The 200 hits
    // are over twice the 93 frames in which another pilot must evade.
    m_pMe->m_s32CharacterId = 4;
    for (int i = 0; i < 200; ++i) {
        HitFrame(true);
        ASSERT_EQ(m_pPilot->m_s32Mode, AI_MODE_ATTACK) << i;
    }
}

// The three cases launch the same projectile of the missile type and differ only in the weapon id,
// so the id alone must decide. The countermeasure sits in bank 1, whose key is the second fire
// action.
TEST_F(AIPilotWeaponsTest, AMissileAtTheShipDrawsACountermeasure) {
    // Weapons that only look like missiles to the pilot draw none.
    struct Case {
        int32_t weaponId;
        bool bDecoy;
    } cases[] = {{13, true}, {27, false}, {8, false}};
    for (const Case& c : cases) {
        CShip& me = AddFlyer(1, {});
        CShip& target = AddFlyer(2, {0, 0, -200}, 0.0f);
        MountNamed(me, 1, "Scorpion");
        CAIPilot& pilot = Pilot(me, 100);
        CProjectile& missile = Launch("Projectile Homer Asset_Type Level NumStages 1 ProjectileType MISSILE "
                                      "Stage 0 Range 60000 Radius 1",
                                      At({0, 20, 0}), &target, 1);
        missile.m_s32WeaponId = c.weaponId;
        bool bDecoyed = false;
        for (int i = 0; i < 60 && !bDecoyed; ++i) {
            Frame();
            // Tests just the 0x10 bit, so a key already held at 0x11 counts as well.
            bDecoyed = (pilot.m_u8Controls[GAME_ACTION_WEAPON_FIRE_2] & 0x10) != 0;
        }
        EXPECT_EQ(bDecoyed, c.bDecoy) << c.weaponId;
        me.m_pPilot = nullptr;
        // The missile is removed before the next case, where it could draw a countermeasure of its
        // own.
        m_Projectiles.clear();
    }
}

TEST_F(AIPilotTest, SteeringStaysFiniteAndOnTheScreenOverLongRuns) {
    LoadDefaultTemplate();
    // Skill 100 decides its steering step to last 0 ms; frames of a second
    // outlast any steering step.
    for (uint32_t u32FrameMs : {16u, 1000u}) {
        CShip& a = AddFlyer(1, {});
        CShip& b = AddFlyer(2, {30, 10, -150});
        CAIPilot* pilots[] = {&Pilot(a, 100), &Pilot(b, 100)};
        // Two simulated minutes either way: 7500 frames of 16 ms or 120 of a second.
        const int frames = static_cast<int>(120000 / u32FrameMs);
        for (int i = 0; i < frames; ++i) {
            Frame(u32FrameMs);
            for (CAIPilot* pPilot : pilots) {
                // A comparison with NaN is false, so these bounds also catch steering that is not
                // a number.
                ASSERT_GE(pPilot->m_fSteerX, 0.0f) << i;
                ASSERT_LE(pPilot->m_fSteerX, 1.0f) << i;
                ASSERT_GE(pPilot->m_fSteerY, 0.0f) << i;
                ASSERT_LE(pPilot->m_fSteerY, 1.0f) << i;
                // The timer is unsigned: taking a 1000 ms frame from a shorter remaining step
                // without stopping at zero would wrap to about four billion, which this bound
                // would catch.
                ASSERT_LE(pPilot->m_u32SteerTimer, 500u) << i;
                ASSERT_TRUE(std::isfinite(pPilot->m_pShip->m_VecPosition.x)) << i;
            }
        }
        // Takes this round's ships out of the arena before the next frame length adds new ones in
        // the same slots.
        a.m_pPilot = b.m_pPilot = nullptr;
        m_Arena.m_pSlots[1] = m_Arena.m_pSlots[2] = nullptr;
    }
}

}  // namespace
