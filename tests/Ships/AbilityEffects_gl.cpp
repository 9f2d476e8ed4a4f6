// The pack's fighter drawn through the OpenGL device in the level's order of
// passes, with its abilities' effects: the afterburner's flame shows behind
// the ship while the extra runs, and only then; the fire effect of a
// special's own weapon shows when it fires.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include "Application/Game.h"
#include "Core/Random.h"
#include "Effects/EffectPasses.h"
#include "Ships/AbilityFactory.h"
#include "Ships/Extra.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "Ships/StandInArena.h"
#include "Support/PackPictureFixture.h"

namespace {

class AbilityPicture : public PackPictureTest {
protected:
    void SetUp() override {
        PackPictureTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The pack's afterburner without its sounds, which need the sound
        // system.
        m_Dir.Write("extras.txt", "Extra Afterburner Asset_Type Game Continuous True ExtraFlags CONTROLS_SPEED "
                                  "EffectStart AfterburnerFlame EffectEnd AbilityFade\n");
        LoadAbilityFile("extras.txt", false);
        LoadAssetFile<CShield>("Scripts/Shield.txt");
        CShield* pShield = nullptr;
        g_Assets.GetAsset("FighterShield", pShield);
        m_Ship.m_Shield = *pShield;
        g_Assets.GetAsset("Fighter", m_Ship.m_pMesh);
        m_Ship.m_fHullMax = 100.0f;
        // Flying away from the eye, a little below its line, seen from
        // behind and above.
        m_Ship.m_WorldMatrix = plat::MatrixRotationX(-0.35f) * plat::MatrixRotationY(std::numbers::pi_v<float>) *
                               plat::MatrixTranslation(0, -1.5f, 12);
        m_Ship.UpdateMatrix();
        m_Ship.Spawn();
        m_Ship.m_pExtra = CopyExtraAsset("Afterburner");
        m_Ship.SetSlotIndex(0);
        g_RandomTable.Fill(5);
    }
    void TearDown() override {
        m_Ship.m_pExtra.reset();
        m_Ship.m_pSpecial.reset();
        g_Game.m_fFrameSeconds = 0.0f;
        PackPictureTest::TearDown();
    }

    // Frames of the extra's effects.
    void RunExtra(int frames) {
        g_Game.m_fFrameSeconds = 1.0f / 60.0f;
        for (int i = 0; i < frames; ++i) m_Ship.m_pExtra->Update();
    }

    // The fighter and the ship's effect passes; the number of pixels
    // brighter than the threshold (the sum of the three channels).
    int DrawAndCountLit(uint32_t u32Threshold = 300) {
        plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
        device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(g_Display.BeginScene());
        LookAlongZ();
        ApplyStateBlockObject3D();
        m_Ship.CDisplayObject3D::Render();
        ApplyStateBlockEffectSprite();
        m_Ship.RenderEffectSprites();
        m_Ship.RenderEffectMeshesZWrite();
        ApplyStateBlockParticle();
        device.SetStreamSource(g_vbParticles.get(), sizeof(VERTEX_PARTICLE));
        m_Ship.RenderFollowParticles();
        device.SetTransform(plat::TransformType::World, plat::MatrixIdentity());
        m_Ship.RenderEmitterParticles();
        ApplyStateBlockEffectMesh();
        m_Ship.RenderEffectMeshes();
        EXPECT_TRUE(g_Display.EndScene());
        EXPECT_TRUE(device.Present());
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device.ReadFrontBuffer(m_Pixels, w, h));
        int lit = 0;
        for (uint32_t c : m_Pixels) lit += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > u32Threshold;
        return lit;
    }

    CShip m_Ship;
};

TEST_F(AbilityPicture, TheFlameShowsWhileTheExtraRuns) {
    RunExtra(30);
    const int iCold = DrawAndCountLit();
    m_Ship.UseExtra();
    ASSERT_TRUE(m_Ship.m_pExtra->IsRunning());
    RunExtra(30);
    const int iLit = DrawAndCountLit();
    EXPECT_GT(iLit, iCold + 40);
}

TEST_F(AbilityPicture, ASpecialsOwnWeaponShowsItsFireEffectAsTheShipFlies) {
    // A special whose one gun fires the pack's beam out of the ship's nose.
    m_Dir.Write("projectiles.txt", "Projectile Ray Asset_Type Game NumStages 1 ProjectileType SCANLINE Stage 0 "
                                   "HullDamage 1 Delay 50 DelayFlags DELETE_SELF\n");
    m_Dir.Write("weapons.txt", "Weapon Projector Asset_Type Game FireType SHIP RepeatDelay 0 Projectile Ray "
                               "EffectFire BeamFire\n");
    m_Dir.Write("specials.txt", "Extra \"Booty Get\" Asset_Type Game Weapons 1 Weapon 0 Projector "
                                "WeaponPos 0 0 0 0 -4\n");
    LoadAssetFile<CProjectile>("projectiles.txt");
    LoadAssetFile<CWeapon>("weapons.txt");
    LoadAbilityFile("specials.txt", true);
    m_Ship.m_pSpecial = CopySpecialAsset("Booty Get");
    ASSERT_TRUE(m_Ship.m_pSpecial);
    m_Ship.SetSlotIndex(0);
    StandInArena arena;
    arena.m_pSlots[0] = &m_Ship;

    const int iCold = DrawAndCountLit(60);
    m_Ship.m_fSpecialMeter = m_Ship.m_fSpecialMax;
    ASSERT_TRUE(m_Ship.m_pSpecial->Activate());
    ASSERT_TRUE(m_Ship.m_pSpecial->m_Weapons[0].m_EffectFire[0].IsActive());
    g_Game.m_fFrameSeconds = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) m_Ship.Update();
    const int iLit = DrawAndCountLit(60);
    EXPECT_GT(iLit, iCold + 40);
}

}  // namespace
