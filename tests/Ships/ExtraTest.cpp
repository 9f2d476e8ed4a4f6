/*
 * Loads extras and specials from small script blocks, then runs them on a piloted ship to check
 * what they cost, what they take over and what they give back. The loading tests read the parsed
 * assets directly; the framework tests take an owned copy through Give and drive it by key
 * presses, by the ship's own calls or by Activate and Deactivate. An extra draws on the extra
 * energy and a special on the special meter, and both change the same ship, so many checks concern
 * one ending while the other still runs. Give replaces the ship's previous ability of that kind,
 * which leaves earlier references to it dangling.
 */
#include "Ships/Extra.h"

#include <functional>

#include "Ships/AbilityFixture.h"
#include "Ships/Extras.h"
#include "Ships/Specials.h"
#include "Support/FatalErrorHook.h"

namespace {

using ExtraLoadingTest = AbilityTest;

// The first block mixes the keywords: x2 makes weapon 0 paired, and WeaponPos 0 1 1 2 3 puts
// muzzle 1 of weapon 0 at (1, 2, 3). The second block has none, which shows that the first one
// ended where it should.
TEST_F(ExtraLoadingTest, TheBlockReadsEveryKeywordAndItsIdComesFromItsName) {
    m_Dir.Write("extras.txt",
                "Extra Riptide Asset_Type Level Weapons 2 Weapon 0 Gun x2 WeaponPos 0 1 1 2 3 Weapon 1 Gun "
                "CostPerUse 20 CostPerSecond 5 ExtraMin 30 Continuous True \"Proj Type\" "
                "ExtraFlags CONTROLS_SPEED NONE PREVENTS_FIRE HIDES_SHIELDS EffectStart Glow EffectEnd Flash\n"
                "Extra \"Blazing Star\" Asset_Type Level\n");
    LoadAbilityFile("extras.txt", false);
    CRiptide* pRiptide = nullptr;
    g_Assets.GetAsset("Riptide", pRiptide);
    EXPECT_EQ(pRiptide->m_s32Id, 6);
    EXPECT_EQ(pRiptide->m_u8NumWeapons, 2);
    EXPECT_EQ(pRiptide->m_Weapons[0].m_bPaired, 1);
    EXPECT_EQ(pRiptide->m_Weapons[0].m_VecMuzzleOffset[1].z, 3.0f);
    EXPECT_EQ(pRiptide->m_Weapons[1].m_bCreated, 1);
    EXPECT_EQ(pRiptide->m_fCostPerUse, 20.0f);
    EXPECT_EQ(pRiptide->m_fCostPerSecond, 5.0f);
    EXPECT_EQ(pRiptide->m_fMin, 30.0f);
    EXPECT_EQ(pRiptide->m_bContinuous, 1);
    // NONE wipes the flags read before it, so CONTROLS_SPEED is gone and only the two after it
    // remain.
    EXPECT_EQ(pRiptide->m_u16Flags, EXTRA_FLAG_PREVENTS_FIRE | EXTRA_FLAG_HIDES_SHIELDS);
    // The ability's effect shares its event list with the loaded effect, so comparing the pointers
    // tells which effect was found.
    EXPECT_EQ(pRiptide->m_EffectStart.m_pEvents, FindEffect("Glow")->m_pEvents);
    EXPECT_EQ(pRiptide->m_EffectEnd.m_pEvents, FindEffect("Flash")->m_pEvents);
    CBlazingStar* pStar = nullptr;
    g_Assets.GetAsset("Blazing Star", pStar);
    EXPECT_EQ(pStar->m_s32Id, 0);

    m_Dir.Write("specials.txt", "Extra \"Def Con One\" Asset_Type Level\n");
    LoadAbilityFile("specials.txt", true);
    CDefConOne* pDefCon = nullptr;
    g_Assets.GetAsset("Def Con One", pDefCon);
    EXPECT_EQ(pDefCon->m_s32Id, 19);
}

TEST_F(ExtraLoadingTest, BadWeaponIndicesEndTheBlock) {
    // The cases are a count that is too large, a weapon index equal to the count, the same for a
    // muzzle position, and muzzle 2 where only 0 and 1 exist. A count accepted before the bad
    // index stays.
    const struct {
        const char* pszKeywords;
        uint8_t u8Weapons;
    } cases[] = {
        {"Weapons 17", 0},
        {"Weapons 1 Weapon 1 Gun", 1},
        {"Weapons 1 WeaponPos 1 0 1 1 1", 1},
        {"Weapons 1 Weapon 0 Gun WeaponPos 0 2 1 1 1", 1},
    };
    for (const auto& c : cases) {
        // What the block could not read stands where the next block should
        // start, which stops the loader.
        m_Dir.Write("extras.txt", std::string("Extra Riptide Asset_Type Level ") + c.pszKeywords + "\n");
        // The message is ignored here. The asset can still be fetched after the fatal error, and
        // its contents are what the test reads.
        CatchFatalError([] { LoadAbilityFile("extras.txt", false); });
        CRiptide* pRiptide = nullptr;
        g_Assets.GetAsset("Riptide", pRiptide);
        EXPECT_EQ(pRiptide->m_u8NumWeapons, c.u8Weapons) << c.pszKeywords;
        // The bad positions carry 1 in each coordinate, so an x of 0 shows that nothing was
        // written to the first muzzle.
        EXPECT_EQ(pRiptide->m_Weapons[0].m_VecMuzzleOffset[0].x, 0.0f) << c.pszKeywords;
    }
}

TEST_F(ExtraLoadingTest, TheLoadersSayWhatIsWrongAndAnEmptyFileLoadsNothing) {
    // Extras and specials have separate name lists: Wasted is refused as an extra and Riptide as a
    // special, though each loads as the other kind. A stray 12 after a complete block is taken for
    // the start of the next one.
    const struct {
        const char* pszText;
        bool bSpecials;
        const char* pszFatal;
    } cases[] = {
        {"; nothing here\n", false, kNoFatalError},
        {"Special Riptide Asset_Type Level\n", false, "Expected Extra in a.txt, found Special"},
        {"Extra Rocket Asset_Type Level\n", false, "Unknown extra Rocket in a.txt"},
        {"Extra Wasted Asset_Type Level\n", false, "Unknown extra Wasted in a.txt"},
        {"Extra Riptide Asset_Type Level\n", true, "Unknown special Riptide in a.txt"},
        {"Extra Riptide\n", false,
         "Unable to intialize object from: a.txt of type class CRiptide"},
        {"Extra Riptide Asset_Type Level 12\n", false, "Expected Extra in a.txt, found 12"},
    };
    for (const auto& c : cases) {
        m_Dir.Write("a.txt", c.pszText);
        // The whole message is compared, file name included, so a change of wording in the loaders
        // has to be repeated in the table.
        EXPECT_EQ(CatchFatalError([&] { LoadAbilityFile("a.txt", c.bSpecials); }), c.pszFatal) << c.pszText;
    }
    EXPECT_FATAL(LoadExtras(), "Unable to initialize data buffer");
}

class ExtraFrameworkTest : public AbilityTest {
protected:
    // The base class is fully built before this initializer runs, so the arena, the pilots and the
    // Gun weapon are ready for Pilot to use.
    CShip& m_Ship = Pilot(0, {0, 0, 0});
};

TEST_F(ExtraFrameworkTest, TheAbilitiesOwnWeaponsRegainAmmunitionAsTheShipFlies) {
    EXPECT_TRUE(Load<CWeapon>(
        "Weapon Clip Asset_Type Level FireType SHIP RepeatDelay 0 AmmoMax 2 AmmoRegen 4 Projectile Bolt"));
    CExtra& riptide = Give(m_Ship, "Riptide", "Weapons 1 Weapon 0 Clip", false);
    CExtra& booty = Give(m_Ship, "Booty Get", "Weapons 1 Weapon 0 Clip", true);
    // Starting each ability fires its weapon once, which takes the ammunition from 2 to 1 and
    // leaves room to watch it return.
    ASSERT_TRUE(riptide.Activate());
    ASSERT_TRUE(booty.Activate());
    EXPECT_EQ(riptide.m_Weapons[0].m_fAmmo, 1.0f);
    EXPECT_EQ(booty.m_Weapons[0].m_fAmmo, 1.0f);
    SetFrameMs(20);
    Frames(5);  // 0.1 s at 4 a second
    EXPECT_NEAR(riptide.m_Weapons[0].m_fAmmo, 1.4f, 1e-4f);
    EXPECT_NEAR(booty.m_Weapons[0].m_fAmmo, 1.4f, 1e-4f);
    // A full second would add 4 rounds; the maximum of 2 holds.
    Frames(50);
    EXPECT_EQ(riptide.m_Weapons[0].m_fAmmo, 2.0f);
    EXPECT_EQ(booty.m_Weapons[0].m_fAmmo, 2.0f);
}

TEST_F(ExtraFrameworkTest, StartingNeedsTheMinimumAndTakesTheCost) {
    CExtra& jammer = Give(m_Ship, "Sensor Jammer", "ExtraMin 30 CostPerUse 20", false);
    // One point below the minimum refuses the start and takes nothing. At exactly 30 it starts and
    // pays 20, leaving 10. The minimum is thus a threshold of its own, apart from the cost.
    m_Ship.m_fExtraEnergy = 29.0f;
    EXPECT_FALSE(jammer.Activate());
    EXPECT_EQ(m_Ship.m_fExtraEnergy, 29.0f);
    m_Ship.m_fExtraEnergy = 30.0f;
    EXPECT_TRUE(jammer.Activate());
    EXPECT_EQ(m_Ship.m_fExtraEnergy, 10.0f);
    EXPECT_FALSE(jammer.Activate());

    CExtra& haze = Give(m_Ship, "Purple Haze", "ExtraMin 30 CostPerUse 20", true);
    m_Ship.m_fSpecialMeter = 29.0f;
    EXPECT_FALSE(haze.Activate());
    m_Ship.m_fSpecialMeter = 30.0f;
    EXPECT_TRUE(haze.Activate());
    EXPECT_EQ(m_Ship.m_fSpecialMeter, 10.0f);
    // The special paid from its own meter, so the extra energy is still the 10 left by the jammer.
    EXPECT_EQ(m_Ship.m_fExtraEnergy, 10.0f);
}

TEST_F(ExtraFrameworkTest, TheKeyStopsOnlyAContinuousExtraAndADryMeterStopsIt) {
    CExtra& jammer = Give(m_Ship, "Sensor Jammer", "CostPerSecond 10 Continuous True", false);
    Press(m_Ship, GAME_ACTION_EXTRA);
    Frame();
    EXPECT_TRUE(jammer.IsRunning());
    // At 10 a second, a frame of 0.1 s costs 1 point, and the frame of the key press is already
    // charged.
    EXPECT_FLOAT_EQ(m_Ship.m_fExtraEnergy, 99.0f);
    Press(m_Ship, GAME_ACTION_EXTRA);
    Frame();
    EXPECT_FALSE(jammer.IsRunning());
    // While idle the meter comes back.
    EXPECT_FLOAT_EQ(m_Ship.m_fExtraEnergy, 99.166f);

    // The first frame leaves 0.5, less than the next one costs. The meter ends at exactly 0, not
    // below, and the jammer stops by itself and gives back its status bit.
    m_Ship.m_fExtraEnergy = 1.5f;
    Press(m_Ship, GAME_ACTION_EXTRA);
    Frame();
    EXPECT_TRUE(jammer.IsRunning());
    Frame();
    EXPECT_FALSE(jammer.IsRunning());
    EXPECT_EQ(m_Ship.m_fExtraEnergy, 0.0f);
    EXPECT_FALSE(m_Ship.HasStatus(SHIP_STATUS_UNTARGETABLE));

    // This replaces the jammer, so its reference must not be used from here on. Riptide is not
    // continuous, so the second press leaves it running.
    CExtra& riptide = Give(m_Ship, "Riptide", "", false);
    Press(m_Ship, GAME_ACTION_EXTRA);
    Frame();
    Press(m_Ship, GAME_ACTION_EXTRA);
    Frame();
    EXPECT_TRUE(riptide.IsRunning());
}

TEST_F(ExtraFrameworkTest, PreventsTechniquesBlocksTheOtherAbilityBothWays) {
    CExtra& extra = Give(m_Ship, "Sensor Jammer", "Continuous True ExtraFlags PREVENTS_TECHNIQUES", false);
    CExtra& special = Give(m_Ship, "Plasma Cloak", "Continuous True ExtraFlags PREVENTS_TECHNIQUES", true);
    // The extra starts first and blocks the special. The next three calls stop the extra, start
    // the special and find the extra blocked in turn.
    m_Ship.UseExtra();
    m_Ship.UseSpecial();
    EXPECT_TRUE(extra.IsRunning());
    EXPECT_FALSE(special.IsRunning());
    EXPECT_EQ(m_Ship.m_fSpecialMeter, SHIP_SPECIAL_START);
    m_Ship.UseExtra();
    m_Ship.UseSpecial();
    m_Ship.UseExtra();
    EXPECT_TRUE(special.IsRunning());
    EXPECT_FALSE(extra.IsRunning());
}

TEST_F(ExtraFrameworkTest, TheExplosionStopsBothSilentlyAndStillUndoesThem) {
    // The masks are noted before either ability starts, since both may change them while they run.
    const uint8_t u8ShieldMask = m_Ship.m_Shield.m_u8CollidesWith;
    CExtra& extra = Give(m_Ship, "Shadow Phase", "EffectEnd Flash", false);
    CExtra& special = Give(m_Ship, "Plasma Cloak", "EffectEnd Flash", true);
    m_Ship.UseExtra();
    m_Ship.UseSpecial();
    ASSERT_TRUE(extra.IsRunning() && special.IsRunning());
    m_Ship.Explode();
    EXPECT_FALSE(extra.IsRunning() || special.IsRunning());
    // Both abilities have an end effect, so its silence comes from the explosion and not from a
    // missing effect.
    EXPECT_FALSE(extra.m_EffectEnd.IsActive() || special.m_EffectEnd.IsActive());
    EXPECT_EQ(m_Ship.m_u16Status, 0);
    EXPECT_EQ(m_Ship.m_fAlpha, 1.0f);
    EXPECT_EQ(m_Ship.m_Shield.m_u8CollidesWith, u8ShieldMask);
    EXPECT_EQ(m_Ship.m_u8CollidesWith, COLLIDE_ALL);

    // Stopped by the key instead, the end effect plays.
    m_Ship.Spawn();
    m_Ship.UseExtra();
    extra.Deactivate(false);
    EXPECT_TRUE(extra.m_EffectEnd.IsActive());
}

// Each case sets up a part of the ship that would change within one frame, then checks that the
// flag keeps or changes it. The same table runs for an extra and for a special; a special ignores
// the flags marked as extra only, and there the check must fail.
TEST_F(ExtraFrameworkTest, EachFlagTakesOverItsPartOfTheShipWhileTheAbilityRuns) {
    Mount(m_Ship, 0, "Weapon Gun2 Asset_Type Level FireType SHIP RepeatDelay 0 Projectile Bolt");
    m_Ship.m_fWeaponCharge = 10.0f;
    m_Ship.m_Shield.m_fRecharge = 10.0f;
    m_Ship.m_fTurnSpeed = 2.0f;
    m_Ship.m_fTurnLow = 0.5f;
    m_Ship.m_fTurnHigh = 1.0f;
    m_Ship.m_EffectEngine = *FindEffect("Trail");
    m_Ship.m_EffectEngine.Activate();
    m_Ship.m_u32WeaponGroups = 1;
    m_Ship.m_Shield.m_fEnergy = 50.0f;
    // One update at energy 50 gives the normal alpha of the shield. The cases return to the same
    // energy, so half of that alpha can only come from hiding.
    m_Ship.m_Shield.Update();
    const float fShownAlpha = m_Ship.m_Shield.m_fAlpha;
    const struct {
        const char* pszFlag;
        bool bExtraOnly;
        std::function<bool(CShip&)> taken;  // the part taken over shows
    } cases[] = {
        {"CONTROLS_SPEED", false, [](CShip& s) { return s.m_fCurSpeed == 10.0f; }},
        {"PREVENTS_FIRE", false, [](CShip& s) { return s.m_Weapons[0].m_pLastProjectile == nullptr; }},
        {"LOCKS_ENGINE_RATIO", false, [](CShip& s) { return s.m_fLastEngineRatio == -1.0f; }},
        {"STOPS_ENGINE_TRAILS", false, [](CShip& s) { return !s.m_EffectEngine.IsActive(); }},
        {"CONTROLS_TURNING", true, [](CShip& s) { return s.m_fYaw == 0.0f; }},
        {"CONTROLS_WEAP_CHARGE", true, [](CShip& s) { return s.m_fWeaponEnergy == 50.0f; }},
        {"CONTROLS_SHIELD_CHARGE", false, [](CShip& s) { return s.m_Shield.m_fEnergy == 50.0f; }},
        {"HIDES_SHIELDS", false, [&](CShip& s) { return s.m_Shield.m_fAlpha == fShownAlpha * 0.5f; }},
        {"OPTIMIZES_TURNING", true, [](CShip& s) { return s.m_fTurn == 0.2f; }},
    };
    for (const bool bSpecial : {false, true}) {
        for (const auto& c : cases) {
            // Abilities that change nothing else the cases look at.
            const std::string name = bSpecial ? "Booty Get" : "Riptide";
            // Both slots are emptied, or the extra left from the first round would still be on the
            // ship while the specials are tried.
            m_Ship.m_pExtra.reset();
            m_Ship.m_pSpecial.reset();
            CExtra& ability = Give(m_Ship, name, std::string("ExtraFlags ") + c.pszFlag, bSpecial);
            // Speed 10 with the throttle at 100 would accelerate, so a speed still at 10 means
            // that the ability holds it.
            m_Ship.m_fCurSpeed = m_Ship.m_fThrottle = 10.0f;
            m_Ship.SetThrottle(100.0f);
            // No real ratio is negative, so -1 survives only if the engine sound update leaves the
            // value alone.
            m_Ship.m_fLastEngineRatio = -1.0f;
            m_Ship.m_fWeaponEnergy = 50.0f;
            m_Ship.m_Shield.m_fEnergy = 50.0f;
            m_Ship.m_Weapons[0].m_pLastProjectile = nullptr;
            m_Pilots[0].m_fX = 1.0f;
            m_Ship.m_fYaw = 0.0f;
            ASSERT_TRUE(ability.Activate());
            m_Pilots[0].Hold(GAME_ACTION_FIRE);
            // The three calls are needed together: steering and firing come from the controls,
            // charging and speed from the update, and the ratio from the engine sound.
            m_Ship.ProcessControls();
            m_Ship.Update();
            m_Ship.UpdateEngineSound();
            const bool bHonoured = !(bSpecial && c.bExtraOnly);
            EXPECT_EQ(c.taken(m_Ship), bHonoured) << c.pszFlag << (bSpecial ? " on a special" : " on an extra");
            ability.Deactivate(false);
            // The mask 0xFFFF asks for any flag at all; a stopped ability must report none.
            EXPECT_FALSE(m_Ship.ExtraHasFlag(0xFFFF) || m_Ship.SpecialHasFlag(0xFFFF));
            EXPECT_TRUE(m_Ship.m_EffectEngine.IsActive()) << c.pszFlag;
        }
    }
}

TEST_F(ExtraFrameworkTest, TheShipCopyClonesBothAbilitiesByClassAndAHammerCopyHasNoBeam) {
    Give(m_Ship, "Chaos Gate", "CostPerUse 7", false);
    CExtra& hammer = Give(m_Ship, "Laser Hammer", "Weapons 1 Weapon 0 Gun", true);
    hammer.Activate();
    auto& live = static_cast<CLaserHammer&>(hammer);
    // A local projectile stands for the beam. The ship belongs to the fixture and outlives it, so
    // the hammer has to be deleted before this test returns.
    CProjectile shot;
    live.m_pBeam = &shot;
    shot.m_bAlive = 1;
    shot.m_pOwner = &m_Ship;
    shot.m_pAttachMatrix = &live.m_HammerMatrix;

    CShip copy;
    copy = m_Ship;
    ASSERT_TRUE(copy.m_pExtra && copy.m_pSpecial);
    EXPECT_STREQ(copy.m_pExtra->GetTypeName(), "class CChaosGate");
    EXPECT_EQ(copy.m_pExtra->m_fCostPerUse, 7.0f);
    // A copied ability belongs to nobody until SetSlotIndex ties it to its new ship, which also
    // readies its weapons.
    EXPECT_EQ(copy.m_pExtra->m_pOwner, nullptr);
    const auto& hammerCopy = static_cast<const CLaserHammer&>(*copy.m_pSpecial);
    // If the copy kept the pointer, two hammers would claim one beam and deleting either would
    // detach it from the other.
    EXPECT_EQ(hammerCopy.m_pBeam, nullptr);
    EXPECT_EQ(shot.m_pAttachMatrix, &live.m_HammerMatrix);
    copy.SetSlotIndex(3);
    EXPECT_EQ(copy.m_pExtra->m_pOwner, &copy);
    EXPECT_EQ(copy.m_pSpecial->m_Weapons[0].m_bReady, 1);

    // Deleting the running hammer lets go of its beam.
    m_Ship.m_pSpecial.reset();
    EXPECT_EQ(shot.m_pAttachMatrix, nullptr);
}

TEST_F(ExtraFrameworkTest, AnExtraAndASpecialHoldingTheMasksGiveThemBackOnlyWhenTheLastEnds) {
    const uint8_t u8Hull = m_Ship.m_u8CollidesWith;
    const uint8_t u8Shield = m_Ship.m_Shield.m_u8CollidesWith;
    CExtra& shift = Give(m_Ship, "Spatial Shift", "", false);
    CExtra& razor = Give(m_Ship, "Steppin' Razor", "", true);
    ASSERT_TRUE(shift.Activate());
    // The razor starts two frames after the shift. After four more the shift has ended and the
    // razor has not, so the masks must stay at 0x01 instead of returning to the noted values.
    Frames(2);
    ASSERT_TRUE(razor.Activate());
    Frames(4);
    ASSERT_FALSE(shift.IsRunning());
    ASSERT_TRUE(razor.IsRunning());
    EXPECT_EQ(m_Ship.m_u8CollidesWith, 0x01);
    EXPECT_EQ(m_Ship.m_Shield.m_u8CollidesWith, 0x01);
    Frames(2);
    ASSERT_FALSE(razor.IsRunning());
    EXPECT_EQ(m_Ship.m_u8CollidesWith, u8Hull);
    EXPECT_EQ(m_Ship.m_Shield.m_u8CollidesWith, u8Shield);

    // The other way round: the phase's own masks stay while it runs on.
    CExtra& phase = Give(m_Ship, "Shadow Phase", "Continuous True", false);
    ASSERT_TRUE(razor.Activate());
    ASSERT_TRUE(phase.Activate());
    // The phase started last and its 0x00 replaces the razor's 0x01. When the razor ends, neither
    // its own mask nor the ship's normal one may come back.
    EXPECT_EQ(m_Ship.m_Shield.m_u8CollidesWith, 0x00);
    Frames(6);
    ASSERT_FALSE(razor.IsRunning());
    EXPECT_EQ(m_Ship.m_u8CollidesWith, 0x00);
    EXPECT_EQ(m_Ship.m_Shield.m_u8CollidesWith, 0x00);
    phase.Deactivate(false);
    EXPECT_EQ(m_Ship.m_u8CollidesWith, u8Hull);
    EXPECT_EQ(m_Ship.m_Shield.m_u8CollidesWith, u8Shield);
}

TEST_F(ExtraFrameworkTest, AStatusBitStaysWhileTheOtherRunningAbilityHoldsIt) {
    const struct {
        const char* pszExtra;
        uint16_t u16Kept;  // once the cloak has ended
    } cases[] = {
        {"Sensor Jammer", SHIP_STATUS_UNTARGETABLE | SHIP_STATUS_RADAR_HIDDEN},
        {"Dread Illusion", SHIP_STATUS_UNTARGETABLE},
    };
    for (const auto& c : cases) {
        CExtra& extra = Give(m_Ship, c.pszExtra, "Continuous True", false);
        // At 1000 a second, one frame of 0.1 s costs 100, more than the meter holds, so the cloak
        // ends within the single frame below while the extra runs on.
        CExtra& cloak = Give(m_Ship, "Plasma Cloak", "CostPerSecond 1000", true);
        ASSERT_TRUE(extra.Activate());
        ASSERT_TRUE(cloak.Activate());
        Frame();
        ASSERT_FALSE(cloak.IsRunning());
        EXPECT_EQ(m_Ship.m_u16Status, c.u16Kept) << c.pszExtra;
        extra.Deactivate(false);
        EXPECT_EQ(m_Ship.m_u16Status, 0) << c.pszExtra;
        // The cloak has drained the meter, and the next case needs it filled again to start.
        m_Ship.m_fSpecialMeter = 80.0f;
    }
}

TEST_F(ExtraFrameworkTest, AHammerDeletedWithItsBeamLiveLeavesTheBeamFreeForAnotherWeapon) {
    Load<CProjectile>("Projectile Ray Asset_Type Level NumStages 1 ProjectileType SCANLINE Stage 0 HullDamage 1");
    Load<CWeapon>("Weapon Beam Asset_Type Level RepeatDelay 0 Projectile Ray");
    CExtra& hammer = Give(m_Ship, "Laser Hammer", "CostPerSecond 1 Weapons 1 Weapon 0 Beam", true);
    ASSERT_TRUE(hammer.Activate());
    Frames(4);
    // The projectile is not owned by the hammer, so this pointer can still be read after the
    // hammer is deleted. The four frames before give the hammer time to fire it.
    CProjectile* pBeam = static_cast<CLaserHammer&>(hammer).m_pBeam;
    ASSERT_TRUE(pBeam);
    ASSERT_TRUE(pBeam->m_bAlive);
    m_Ship.m_pSpecial.reset();
    EXPECT_EQ(pBeam->m_pAttachMatrix, nullptr);
    Frame();
    CWeapon& gun = Mount(m_Ship, 1, "Weapon Beam2 Asset_Type Level RepeatDelay 0 Projectile Ray");
    ASSERT_TRUE(gun.TryFire(m_Ship.m_FinalMatrix));
    // The gun must receive the very same projectile for the test to mean anything: only then would
    // a leftover link to the deleted hammer's matrix show.
    EXPECT_EQ(gun.m_pLastProjectile, pBeam);
    Frames(2);
    EXPECT_EQ(pBeam->m_pAttachMatrix, nullptr);
}

TEST_F(ExtraFrameworkTest, TheShipScriptNamesItsAbilitiesAndAnUnknownNameEndsTheBlock) {
    // Give is used here only to load the two assets; the costs 3 and 4 then tell which one the
    // ship's block copied.
    Give(m_Ship, "Afterburner", "CostPerUse 3", false);
    Give(m_Ship, "Wasted", "CostPerUse 4", true);
    CShip* pShip = Load<CShip>("Ship S Asset_Type Level Mesh Cube Shield TestShield Extra Afterburner Special Wasted");
    ASSERT_TRUE(pShip);
    EXPECT_EQ(pShip->m_pExtra->m_fCostPerUse, 3.0f);
    EXPECT_EQ(pShip->m_pSpecial->m_fCostPerUse, 4.0f);
    // Wasted is loaded, but only as a special, so it is unknown as an extra. The ship still loads,
    // without an extra, and TopSpeed after the bad name is never read.
    pShip = Load<CShip>("Ship T Asset_Type Level Mesh Cube Shield TestShield Extra Wasted TopSpeed 12");
    ASSERT_TRUE(pShip);
    EXPECT_FALSE(pShip->m_pExtra);
    EXPECT_EQ(pShip->m_fTopSpeed, 0.0f);
}

}  // namespace
