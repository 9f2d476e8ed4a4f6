#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Platform/Bmp.h"
#include "Platform/NullGraphics.h"
#include "Support/TempDir.h"

// Display assets on the null device: a temp game folder as the working
// directory (loose files under Graphics\ and Meshes\), the device and
// sprite in g_Display, and an asset store emptied afterwards.
class DisplayAssetTest : public ::testing::Test {
protected:
    DisplayAssetTest() : m_WorkingDir(m_Dir.Path()) {
        g_GraphicsPack.Open("Graphics.zip");
        g_MeshesPack.Open("Meshes.zip");
        UseCaps(plat::DeviceCaps{false, false, 4096, 4096, 64.0f});
    }
    ~DisplayAssetTest() override {
        g_Assets.FreeAll();
        g_Display.m_pD3DXSprite.reset();
        g_Display.m_pD3DDev.reset();
        g_GraphicsPack.Close();
        g_MeshesPack.Close();
    }

    // A fresh device with these texture rules.
    void UseCaps(const plat::DeviceCaps& caps) {
        g_Assets.FreeAll();
        g_Display.m_pD3DXSprite.reset();
        m_Settings.caps = caps;
        g_Display.m_pD3DDev = std::make_unique<plat::NullGraphicsDevice>(plat::PresentParams{}, m_Settings);
        g_Display.m_pD3DXSprite = plat::Sprite::Create(*g_Display.m_pD3DDev);
    }
    plat::NullGraphicsDevice& Device() { return static_cast<plat::NullGraphicsDevice&>(*g_Display.m_pD3DDev); }

    // An image as a loose file of Graphics.zip; rows top first.
    void WriteImage(const std::string& name, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        ASSERT_TRUE(plat::WriteBmp((m_Dir.Path() / "Graphics" / name).string(), w, h, argb.data(), w * 4));
    }
    void WriteMesh(const std::string& name, const std::string& text) { m_Dir.Write("Meshes/" + name, text); }

    // Reads the first asset block of the script text; stored when it loads.
    template <class T>
    T* Load(const std::string& script) {
        m_Dir.Write("script.txt", script);
        CDataBuffer buffer;
        EXPECT_TRUE(buffer.Open("script.txt", ":,\t "));
        auto asset = std::make_unique<T>();
        if (!asset->Init(buffer)) return nullptr;
        T* stored = asset.release();
        g_Assets.Add(stored);
        return stored;
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir;
    plat::NullGraphicsSettings m_Settings = plat::NullGraphicsSettings::Defaults();
};
