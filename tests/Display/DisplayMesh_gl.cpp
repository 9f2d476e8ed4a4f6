// The generated fighter drawn lit and textured through the OpenGL device:
// it must land in the middle of the picture with its hull texture and its
// engine material's colour, and leave the rest of the screen alone.
#include <gtest/gtest.h>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Display/DisplayObject3D.h"
#include "Display/RenderStates.h"
#include "Platform/WindowSdl.h"
#include "Support/TempDir.h"

// The content builder's generators, so the test draws the very meshes
// and textures the game ships.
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

class GeneratedMeshPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_Window.Create("mesh", W, H)) GTEST_SKIP() << "no display";
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        std::filesystem::create_directories(m_Dir.Path() / "Meshes");
        GenerateImages(m_Dir.Path() / "Graphics");
        GenerateMeshes(m_Dir.Path() / "Meshes");
        g_GraphicsPack.Open("Graphics.zip");
        g_MeshesPack.Open("Meshes.zip");
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{W, H, 0, 0, 32, 0}));
        // The scripts the game loads, as they stand in the pack.
        const std::string scripts =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts/").lexically_normal().string();
        LoadAll<CDisplayAnim>(scripts + "DisplayAnims.txt");
        LoadAll<CDisplayMesh>(scripts + "Meshes.txt");
    }
    void TearDown() override {
        g_Assets.FreeAll();
        g_Display.Release();
        g_GraphicsPack.Close();
        g_MeshesPack.Close();
    }

    // The frame just presented.
    void Grab() {
        ASSERT_TRUE(g_Display.GetD3DDevice()->Present());
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(g_Display.GetD3DDevice()->ReadFrontBuffer(m_Pixels, w, h));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    uint32_t At(uint32_t x, uint32_t y) const { return m_Pixels[y * W + x]; }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
    std::vector<uint32_t> m_Pixels;
};

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

TEST_F(GeneratedMeshPicture, FighterSeenFromBelowShowsHullTextureAndEngineColour) {
    CDisplayMesh* pMesh = nullptr;
    g_Assets.GetAsset("Fighter", pMesh);
    ASSERT_TRUE(pMesh);
    plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
    device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);

    // Belly towards the camera (which looks along +z from z = -3), nose up
    // the screen, 12 units in front of the eye.
    CDisplayObject3D fighter;
    fighter.m_pMesh = pMesh;
    fighter.m_WorldMatrix = plat::MatrixRotationX(1.5707964f) * plat::MatrixTranslation(0, 0, 9);
    fighter.UpdateMatrix();
    ASSERT_TRUE(g_Display.BeginScene());
    ApplyStateBlockObject3D();
    fighter.Render();
    ASSERT_TRUE(g_Display.EndScene());
    Grab();

    // Outside the silhouette the screen stays black.
    for (auto [x, y] : {std::pair{2u, 2u}, {157u, 2u}, {2u, 117u}, {157u, 117u}, {10u, 60u}, {150u, 60u}}) {
        EXPECT_EQ(At(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    }
    // The engine's belly (tail end, below the centre) glows orange: its
    // material is emissive orange.
    const uint32_t engine = At(80, 70);
    EXPECT_GT(Red(engine), 200) << std::hex << engine;
    EXPECT_GT(Red(engine), Green(engine) + 40) << std::hex << engine;
    EXPECT_GT(Green(engine), Blue(engine)) << std::hex << engine;
    // The hull under the nose and the wing bellies are lit grey plates with
    // the texture's darker seams somewhere among them.
    int darkest = 255, brightest = 0;
    for (uint32_t y = 35; y < 56; ++y) {
        const uint32_t c = At(80, y);
        EXPECT_GT(Red(c), 60) << y;
        EXPECT_NEAR(Red(c), Blue(c), 30) << std::hex << c;
        darkest = std::min(darkest, Red(c));
        brightest = std::max(brightest, Red(c));
    }
    EXPECT_GT(brightest - darkest, 30) << "no texture detail on the hull";
    const uint32_t wing = At(101, 68);
    EXPECT_GT(Red(wing), 60) << std::hex << wing;
    EXPECT_NEAR(Red(wing), Blue(wing), 30) << std::hex << wing;
}

}  // namespace
