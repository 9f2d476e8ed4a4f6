#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"
#include "Core/Timer.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "Display/TextMaster.h"
#include "HUD/HUDComponent.h"
#include "Platform/Bmp.h"
#include "Platform/Clock.h"
#include "Platform/FontFake.h"
#include "Platform/NullGraphics.h"
#include "Platform/Window.h"
#include "Support/TempDir.h"

// One sprite the device was asked to draw: its top-left corner and size in
// pixels, its colour and texture.
struct SpriteDraw {
    float x, y, w, h;
    uint32_t color;
    plat::Texture* texture;
};

// The null device, remembering where every sprite went.
class SpriteRecordingDevice : public plat::NullGraphicsDevice {
public:
    using NullGraphicsDevice::NullGraphicsDevice;
    std::vector<SpriteDraw> m_Sprites;

protected:
    bool OnDraw(const DrawCall& call) override {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t color;
            float u, v;
        };
        if (call.type == plat::PrimitiveType::TriangleStrip && call.vertexCount == 4 && call.stride == sizeof(Vertex)) {
            const auto* v = reinterpret_cast<const Vertex*>(call.vertices);
            m_Sprites.push_back({v[0].x + 0.5f, v[0].y + 0.5f, v[3].x - v[0].x, v[3].y - v[0].y, v[0].color,
                                 GetTexture(0)});
        }
        return NullGraphicsDevice::OnDraw(call);
    }
};

class SpriteRecordingSystem : public plat::NullGraphicsSystem {
public:
    using NullGraphicsSystem::NullGraphicsSystem;
    std::unique_ptr<plat::GraphicsDevice> CreateDevice(plat::DeviceType type, plat::Window& window,
                                                       const plat::PresentParams& params) override {
        if (!NullGraphicsSystem::CreateDevice(type, window, params)) return nullptr;
        return std::make_unique<SpriteRecordingDevice>(params, Settings());
    }
};

// HUD components on the null device in a 1024 x 768 window: fake fonts,
// images as loose files of Graphics.zip in a temp working folder, and the
// game clock on a fake clock. Everything is undone afterwards.
class HUDTest : public ::testing::Test {
protected:
    HUDTest() : m_WorkingDir(m_Dir.Path()) {
        plat::SetFontRasterizer(std::make_unique<plat::FakeFontRasterizer>());
        g_Display.UseGraphicsSystem(std::make_unique<SpriteRecordingSystem>(plat::NullGraphicsSettings::Defaults()));
        m_Window.Create("hud", 1024, 768);
        g_Display.SetWindow(&m_Window);
        EXPECT_TRUE(g_Display.Create());
        DisplayModeRecord mode;
        mode.m_u16Width = 1024;
        mode.m_u16Height = 768;
        mode.m_u8BitsPerPixel = 32;
        EXPECT_TRUE(g_Display.SetDisplayMode(mode));
        EXPECT_TRUE(g_TextMaster.Create());
        g_GraphicsPack.Open("Graphics.zip");
        plat::InstallClock(&m_Clock);
        g_Timer.Release();
        EXPECT_TRUE(g_Timer.Start());
    }
    ~HUDTest() override {
        g_Assets.FreeAll();
        g_Timer.Release();
        plat::InstallClock(nullptr);
        g_GraphicsPack.Close();
        g_TextMaster.Release();
        g_Display.Release();
        g_Display.SetWindow(nullptr);
        plat::SetFontRasterizer(nullptr);
        CHUDComponent::m_fScaleX = CHUDComponent::m_fScaleY = 1.0f;
    }

    SpriteRecordingDevice& Device() { return *static_cast<SpriteRecordingDevice*>(g_Display.GetD3DDevice()); }
    std::vector<SpriteDraw> TakeSprites() { return std::exchange(Device().m_Sprites, {}); }

    // A frames-tall image of frameWidth x frameHeight frames, stored as the
    // display animation and the 2D object of that name.
    CDisplayObject2D* Image(const std::string& name, uint32_t frameWidth, uint32_t frameHeight, uint32_t frames = 1) {
        std::filesystem::create_directories(m_Dir.Path() / "Graphics");
        const std::vector<uint32_t> pixels(size_t(frameWidth) * frameHeight * frames, 0xFFFFFFFF);
        EXPECT_TRUE(plat::WriteBmp((m_Dir.Path() / "Graphics" / (name + ".bmp")).string(), frameWidth,
                                   frameHeight * frames, pixels.data(), frameWidth * 4));
        Load<CDisplayAnim>("DisplayAnim " + name + " ImageFilename " + name + ".bmp NumFrames " +
                           std::to_string(frames));
        return Load<CDisplayObject2D>("DisplayObject2D " + name + " NumAnims 1 Anim " + name);
    }
    // The frame of the image a sprite draw showed; -1 for none of them.
    static int FrameOf(const CDisplayObject2D& image, const SpriteDraw& draw) {
        const CDisplayAnim& anim = *image.m_ppAnims[0];
        for (uint32_t i = 0; i < anim.m_u16NumFrames; ++i)
            if (anim.GetTexture(i) == draw.texture) return int(i);
        return -1;
    }

    // Reads the first block of the script; stored when it loads.
    template <class T>
    T* Load(const std::string& script) {
        m_Dir.Write("script.txt", script);
        CDataBuffer buffer;
        EXPECT_TRUE(buffer.Open("script.txt", ":,\t "));
        auto asset = std::make_unique<T>();
        const bool loaded = asset->Init(buffer);
        m_strNextToken = buffer.GetToken();
        if (!loaded) return nullptr;
        T* stored = asset.release();
        g_Assets.Add(stored);
        return stored;
    }

    void AdvanceMs(uint32_t ms) { m_Clock.Advance(ms); }
    uint32_t NowMs() { return g_Timer.GetElapsedMs(); }
    // The queued texts, in order.
    std::vector<TextRequest> Queued() const {
        return {g_TextMaster.m_Requests, g_TextMaster.m_Requests + g_TextMaster.m_u32NumRequests};
    }

    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir;
    plat::ScriptedWindow m_Window;
    plat::FakeClock m_Clock{1000};
    // Where the reader stood after the last Load.
    std::string m_strNextToken;
};
