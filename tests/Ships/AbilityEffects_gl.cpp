// The pack's fighter with its afterburner lit, drawn through the OpenGL
// device in the level's order of passes: the flame shows behind the ship
// while the extra runs, and only then.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include "Application/Game.h"
#include "Core/Random.h"
#include "Effects/EffectPasses.h"
#include "Ships/AbilityFactory.h"
#include "Ships/Extra.h"
#include "Ships/Ship.h"
#include "Support/PackPictureFixture.h"

namespace {

class AfterburnerPicture : public PackPictureTest {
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
        g_Game.m_fFrameSeconds = 0.0f;
        PackPictureTest::TearDown();
    }

    // Half a second of the extra's effects, then the fighter and the ship's
    // effect passes; the number of bright pixels.
    int DrawAndCountLit() {
        g_Game.m_fFrameSeconds = 1.0f / 60.0f;
        for (int i = 0; i < 30; ++i) m_Ship.m_pExtra->Update();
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
        for (uint32_t c : m_Pixels) lit += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 300;
        return lit;
    }

    CShip m_Ship;
};

TEST_F(AfterburnerPicture, TheFlameShowsWhileTheExtraRuns) {
    const int iCold = DrawAndCountLit();
    m_Ship.UseExtra();
    ASSERT_TRUE(m_Ship.m_pExtra->IsRunning());
    const int iLit = DrawAndCountLit();
    EXPECT_GT(iLit, iCold + 40);
}

}  // namespace
