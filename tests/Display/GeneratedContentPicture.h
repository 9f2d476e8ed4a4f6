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

// The content builder's generators, so the tests draw the very images and
// meshes the game ships.
#include "ContentBuilder/ImageGenerator.h"
#include "ContentBuilder/MeshGenerator.h"

// Pictures through the OpenGL device on a small real window: the generated
// images and meshes as loose files of a temp game folder, the display set
// up, and the pack's display animations and meshes loaded. Skipped without
// a display.
class GeneratedContentPicture : public ::testing::Test {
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

    // Every block of a script as it stands in the pack.
    template <class T>
    static void LoadScript(const std::string& name) {
        const std::string path =
            (std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts" / name).lexically_normal().string();
        CDataBuffer buffer;
        ASSERT_TRUE(buffer.Open(path, ":,\t "));
        while (!buffer.IsEnd()) {
            auto asset = std::make_unique<T>();
            ASSERT_TRUE(asset->Init(buffer)) << path;
            g_Assets.Add(asset.release());
        }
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

inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }
