#pragma once
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "Application/LoadAssetFile.h"
#include "Application/ParticleBuffer.h"
#include "Core/AssetStore.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Display/LaserStraightBeam.h"
#include "Effects/AnimSequence.h"
#include "Effects/Effect.h"
#include "Effects/ParticleEmitter.h"
#include "Platform/WindowSdl.h"
#include "Support/TempDir.h"

#include "ContentBuilder/ImageGenerator.h"
#include "ContentBuilder/MeshGenerator.h"

// The pack's pictures, meshes and scripts in a small OpenGL window, with the
// display assets, lasers, particle systems and effects loaded; skipped
// without a display.
class PackPictureTest : public ::testing::Test {
protected:
    static constexpr uint16_t W = 160, H = 120;

    void SetUp() override {
        if (!m_Window.Create("picture", W, H)) GTEST_SKIP() << "no display";
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        std::filesystem::create_directories(m_Dir.Path() / "Meshes");
        GenerateImages(m_Dir.Path() / "Graphics");
        GenerateMeshes(m_Dir.Path() / "Meshes");
        const std::filesystem::path content =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts").lexically_normal();
        std::filesystem::copy(content, m_Dir.Path() / "Scripts", std::filesystem::copy_options::recursive);
        g_GraphicsPack.Open("Graphics.zip");
        g_MeshesPack.Open("Meshes.zip");
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{W, H, 0, 0, 32, 0}));
        ASSERT_TRUE(CreateParticleVertexBuffer());
        LoadAssetFile<CDisplayAnim>("Scripts/DisplayAnims.txt");
        LoadAssetFile<C3DAnimSequence>("Scripts/3DAnimSeqs.txt");
        LoadAssetFile<CDisplayMesh>("Scripts/Meshes.txt");
        LoadAssetFile<CLaserStraightBeam>("Scripts/lasers.txt");
        LoadAssetFile<CParticleEmitter>("Scripts/ParticleSytems.txt");
        LoadAssetFile<CEffect>("Scripts/EffectSystems.txt");
    }
    void TearDown() override {
        g_Assets.FreeAll();
        ReleaseParticleVertexBuffer();
        g_Display.Release();
        g_GraphicsPack.Close();
        g_MeshesPack.Close();
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
};
