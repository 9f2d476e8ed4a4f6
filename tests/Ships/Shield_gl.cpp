// The pack's fighter in its shield, drawn through the OpenGL device the way
// the level's shield pass draws it: a faint warm tint at rest, red when hit,
// nothing at all once the energy is gone.
#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Display/RenderStates.h"
#include "Platform/WindowSdl.h"
#include "Ships/Ship.h"
#include "Support/TempDir.h"

#include "ContentBuilder/ImageGenerator.h"
#include "ContentBuilder/MeshGenerator.h"

namespace {

constexpr uint16_t W = 160, H = 120;

template <class T>
void LoadAll(const std::string& path) {
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open(path, ":,\t "));
    while (!buffer.IsEnd()) {
        auto asset = std::make_unique<T>();
        ASSERT_TRUE(asset->Init(buffer)) << path;
        g_Assets.Add(asset.release());
    }
}

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

class ShieldPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_Window.Create("shield", W, H)) GTEST_SKIP() << "no display";
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        std::filesystem::create_directories(m_Dir.Path() / "Meshes");
        GenerateImages(m_Dir.Path() / "Graphics");
        GenerateMeshes(m_Dir.Path() / "Meshes");
        g_GraphicsPack.Open("Graphics.zip");
        g_MeshesPack.Open("Meshes.zip");
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{W, H, 0, 0, 32, 0}));
        const std::string scripts =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts/").lexically_normal().string();
        LoadAll<CDisplayAnim>(scripts + "DisplayAnims.txt");
        LoadAll<CDisplayMesh>(scripts + "Meshes.txt");
        LoadAll<CShield>(scripts + "Shield.txt");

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
    void TearDown() override {
        g_Assets.FreeAll();
        g_Display.Release();
        g_GraphicsPack.Close();
        g_MeshesPack.Close();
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
        EXPECT_TRUE(device.Present());
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device.ReadFrontBuffer(pixels, w, h));
        EXPECT_EQ(w * h, uint32_t(W) * H);
        return pixels;
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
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

}  // namespace
