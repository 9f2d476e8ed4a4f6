// The pack's fighter in its shield, drawn through the OpenGL device the way
// the level's shield pass draws it: a faint warm tint at rest, red when hit,
// nothing at all once the energy is gone.
#include <algorithm>
#include <cstdlib>

#include "Application/Game.h"
#include "Display/RenderStates.h"
#include "Display/ChaseCamera.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/Ship.h"
#include "Ships/StandInArena.h"
#include "Display/GeneratedContentPicture.h"

namespace {

class ShieldPicture : public GeneratedContentPicture {
protected:
    void SetUp() override {
        GeneratedContentPicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LoadScript<CShield>("Shield.txt");
        CShield* pShield = nullptr;
        g_Assets.GetAsset("FighterShield", pShield);
        g_Assets.GetAsset("Fighter", m_Ship.m_pMesh);
        m_Ship.m_Shield = *pShield;
        m_Ship.m_Shield.m_fMaxEnergy = m_Ship.m_Shield.m_fEnergy = 100.0f;
        // Belly towards the camera (which looks along +z from z = -3), 14
        // units in front of the eye.
        m_Ship.m_WorldMatrix = plat::MatrixRotationX(1.5707964f) * plat::MatrixTranslation(0, 0, 11);
        m_Ship.UpdateMatrix();
        m_Ship.m_Shield.AttachTo(m_Ship);
        g_Game.m_fFrameSeconds = 0.0f;
    }
    // The fighter, then (when asked) its shield under the shield pass's
    // states; the presented picture.
    std::vector<uint32_t> Draw(bool bShield) {
        plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
        device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(g_Display.BeginScene());
        ApplyStateBlockObject3D();
        m_Ship.CDisplayObject3D::Render();
        if (bShield) {
            ApplyStateBlockShield();
            device.SetTexture(1, g_pShieldTexture);
            m_Ship.m_Shield.Update();
            m_Ship.m_Shield.Render();
        }
        EXPECT_TRUE(g_Display.EndScene());
        Grab();
        return m_Pixels;
    }

    CShip m_Ship;
};

TEST_F(ShieldPicture, RestingTintHitColourAndNoneAtEnergyZero) {
    const std::vector<uint32_t> bare = Draw(false);
    const std::vector<uint32_t> resting = Draw(true);
    // The shield pixel beside the fighter's silhouette that shows the tint
    // best (the specular highlights are white whatever the tint).
    size_t spot = bare.size();
    int best = 0;
    for (size_t i = 0; i < bare.size(); ++i) {
        if ((bare[i] & 0xFFFFFF) != 0) continue;
        const int level = Red(resting[i]) + Green(resting[i]) - 2 * Blue(resting[i]);
        if (level > best) {
            best = level;
            spot = i;
        }
    }
    ASSERT_LT(spot, bare.size()) << "no shield beside the fighter";
    const uint32_t rest = resting[spot];
    EXPECT_GT(Red(rest), Blue(rest) + 4) << std::hex << rest;
    EXPECT_NEAR(Red(rest), Green(rest), 6) << std::hex << rest;

    m_Ship.m_Shield.m_fHitFlash = 1.0f;
    const uint32_t hit = Draw(true)[spot];
    EXPECT_GT(Red(hit), Red(rest)) << std::hex << hit;
    EXPECT_GT(Red(hit), Green(hit) + 20) << std::hex << hit;

    m_Ship.m_Shield.m_fHitFlash = 1.0f;
    m_Ship.m_Shield.m_fEnergy = 0.0f;
    const std::vector<uint32_t> empty = Draw(true);
    EXPECT_EQ(empty[spot] & 0xFFFFFF, 0u) << std::hex << empty[spot];
    for (size_t i = 0; i < bare.size(); ++i) ASSERT_EQ(empty[i], bare[i]) << i;
}

// Pixels lit in the picture.
size_t Lit(const std::vector<uint32_t>& pixels) {
    return static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t c) { return (c & 0xFFFFFF) != 0; }));
}

TEST_F(ShieldPicture, EachHullShowsInItsTintedShieldWhereTheChaseCameraPutsIt) {
    StandInArena arena;
    g_pfnFindChaseSubject = FindShipChaseSubject;
    ScriptedPilot pilot;
    size_t fighterLit = 0;
    for (auto [mesh, shield] : {std::pair{"Fighter", "FighterShield"}, std::pair{"Gunship", "GunshipShield"}}) {
        CShip ship;
        CShield* pShield = nullptr;
        g_Assets.GetAsset(shield, pShield);
        g_Assets.GetAsset(mesh, ship.m_pMesh);
        ship.m_Shield = *pShield;
        ship.m_Shield.m_fMaxEnergy = 100.0f;
        ship.m_fTopSpeed = 10.0f;
        ship.SetSlotIndex(0);
        ship.Spawn();
        // Seen from above and behind, turned a little.
        const plat::Vec3 at{30, 0, 50};
        ship.SetPosition(&at);
        ship.RotateY(0.4f);
        ship.UpdateMatrix();
        ship.m_Shield.Update();
        ship.m_pPilot = &pilot;
        arena.m_pSlots[0] = &ship;
        g_ChaseCamera.Follow(0, ship.m_WorldMatrix, 0.0f);
        plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
        device.SetTransform(plat::TransformType::View, g_ChaseCamera.m_ViewMatrix);
        device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(g_Display.BeginScene());
        ApplyStateBlockObject3D();
        ship.CDisplayObject3D::Render();
        EXPECT_TRUE(g_Display.EndScene());
        Grab();
        const std::vector<uint32_t> bare = m_Pixels;
        EXPECT_TRUE(g_Display.BeginScene());
        ApplyStateBlockObject3D();
        ship.CDisplayObject3D::Render();
        ApplyStateBlockShield();
        device.SetTexture(1, g_pShieldTexture);
        ship.m_Shield.Render();
        EXPECT_TRUE(g_Display.EndScene());
        Grab();
        const std::vector<uint32_t> shielded = m_Pixels;

        // The hull sits in the middle of the picture, in front of the camera.
        EXPECT_NE(bare[(H / 2) * W + W / 2] & 0xFFFFFF, 0u) << mesh;
        EXPECT_GT(Lit(shielded), Lit(bare)) << mesh << ": no shield around the hull";
        // Beside the hull the shield shows its warm resting tint.
        bool tinted = false;
        for (size_t i = 0; i < bare.size() && !tinted; ++i) {
            tinted = (bare[i] & 0xFFFFFF) == 0 && Red(shielded[i]) > Blue(shielded[i]) + 4 &&
                     std::abs(Red(shielded[i]) - Green(shielded[i])) < 8;
        }
        EXPECT_TRUE(tinted) << mesh;
        if (fighterLit == 0) {
            fighterLit = Lit(bare);
        } else {
            EXPECT_GT(Lit(bare), fighterLit) << "the gunship is the bigger hull";
        }
        arena.m_pSlots[0] = nullptr;
    }
    g_pfnFindChaseSubject = nullptr;
}

}  // namespace
