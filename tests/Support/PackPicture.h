#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"
#include "Platform/WindowSdl.h"
#include "Support/TempDir.h"

// The content builder's generators, so the pictures show the very meshes
// and textures the game ships.
#include "ContentBuilder/ImageGenerator.h"
#include "ContentBuilder/MeshGenerator.h"

// A small real window on the OpenGL device with the pack's generated images
// and meshes loose in a temp game folder, and the pack's display animations
// and meshes loaded from its scripts.
class PackPicture : public ::testing::Test {
protected:
    static constexpr uint16_t W = 160, H = 120;

    void SetUp() override {
        if (!m_Window.Create("picture", W, H)) GTEST_SKIP() << "no display";
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        std::filesystem::create_directories(m_Dir.Path() / "Meshes");
        GenerateImages(m_Dir.Path() / "Graphics");
        GenerateMeshes(m_Dir.Path() / "Meshes");
        g_GraphicsPack.Open("Graphics.zip");
        g_MeshesPack.Open("Meshes.zip");
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{W, H, 0, 0, 32, 0}));
        LoadScript<CDisplayAnim>("DisplayAnims.txt");
        LoadScript<CDisplayMesh>("Meshes.txt");
    }
    void TearDown() override {
        g_Assets.FreeAll();
        g_Display.Release();
        g_GraphicsPack.Close();
        g_MeshesPack.Close();
    }

    // Every asset of a script of the pack, as it stands in content/Scripts.
    template <class T>
    void LoadScript(const std::string& name) {
        const std::filesystem::path path =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts" / name).lexically_normal();
        CDataBuffer buffer;
        ASSERT_TRUE(buffer.Open(path.string(), ":,\t "));
        while (!buffer.IsEnd()) {
            auto asset = std::make_unique<T>();
            ASSERT_TRUE(asset->Init(buffer)) << path;
            g_Assets.Add(asset.release());
        }
    }

    // Presents the frame and reads it back.
    std::vector<uint32_t> Grab() {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(g_Display.GetD3DDevice()->Present());
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(g_Display.GetD3DDevice()->ReadFrontBuffer(pixels, w, h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        return pixels;
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
};

inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }
