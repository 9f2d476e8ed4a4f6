/*
 * Gives a test a working g_Display with no real window, device or fonts. NullFontDisplay installs
 * the fake rasteriser and the null graphics system, then creates the display on a scripted window;
 * FontTestDisplay holds one as a member, so googletest builds and undoes it around each test. The
 * state is global, so only one may live at a time.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "Display/Display.h"
#include "Display/TextMaster.h"
#include "Platform/FontFake.h"
#include "Platform/NullGraphics.h"

// g_Display on the null graphics backend in a 1024 x 768 window, with the
// fixed-cell fake rasteriser installed; all of it undone on destruction.
class NullFontDisplay {
public:
    NullFontDisplay() : NullFontDisplay(2048) {}
    explicit NullFontDisplay(uint32_t maxTextureWidth) {
        auto fake = std::make_unique<plat::FakeFontRasterizer>();
        // The pointer is taken before ownership moves to plat, and holds until the destructor
        // replaces the rasteriser.
        m_pFake = fake.get();
        plat::SetFontRasterizer(std::move(fake));
        plat::NullGraphicsSettings settings = plat::NullGraphicsSettings::Defaults();
        settings.caps.maxTextureWidth = maxTextureWidth;
        settings.caps.maxTextureHeight = maxTextureWidth;
        g_Display.UseGraphicsSystem(std::make_unique<plat::NullGraphicsSystem>(settings));
        m_Window.Create("fonts", 1024, 768);
        g_Display.SetWindow(&m_Window);
        // A constructor cannot use googletest's ASSERT macros, so a failure here is reported and
        // the set-up goes on.
        EXPECT_TRUE(g_Display.Create());
        EXPECT_TRUE(g_Display.SetDisplayMode(Mode(1024, 768)));
    }
    ~NullFontDisplay() {
        // Fonts go before the device they were made on, and the window is unhooked before the
        // member m_Window is destroyed.
        g_TextMaster.Release();
        g_Display.Release();
        g_Display.SetWindow(nullptr);
        plat::SetFontRasterizer(nullptr);
    }
    NullFontDisplay(const NullFontDisplay&) = delete;
    NullFontDisplay& operator=(const NullFontDisplay&) = delete;

    static DisplayModeRecord Mode(uint16_t width, uint16_t height) {
        DisplayModeRecord mode;
        mode.m_u16Width = width;
        mode.m_u16Height = height;
        mode.m_u8BitsPerPixel = 32;
        return mode;
    }
    // The cast holds because the constructor installed the null system.
    plat::NullGraphicsDevice& Device() { return *static_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice()); }
    plat::FakeFontRasterizer& Fake() { return *m_pFake; }
    // A mode change, which resets the device.
    bool ResetDisplay() { return g_Display.SetDisplayMode(Mode(800, 600)); }

private:
    plat::ScriptedWindow m_Window;
    plat::FakeFontRasterizer* m_pFake = nullptr;
};

class FontTestDisplay : public ::testing::Test {
protected:
    plat::NullGraphicsDevice& Device() { return m_Display.Device(); }
    plat::FakeFontRasterizer& Fake() { return m_Display.Fake(); }
    bool ResetDisplay() { return m_Display.ResetDisplay(); }

    NullFontDisplay m_Display;
};
