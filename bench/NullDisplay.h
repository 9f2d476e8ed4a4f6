#pragma once
#include <cstdlib>
#include <memory>

#include "Display/Display.h"
#include "Display/TextMaster.h"
#include "Platform/FontFake.h"
#include "Platform/NullGraphics.h"
#include "Platform/Window.h"

// The null device in a 1024 x 768 window with the fixed-cell fonts and the
// text master, recording no draw calls; undone when it goes.
struct NullDisplay {
    NullDisplay() {
        plat::SetFontRasterizer(std::make_unique<plat::FakeFontRasterizer>());
        g_Display.UseGraphicsSystem(std::make_unique<plat::NullGraphicsSystem>());
        window.Create("bench", 1024, 768);
        g_Display.SetWindow(&window);
        DisplayModeRecord mode;
        mode.m_u16Width = 1024;
        mode.m_u16Height = 768;
        mode.m_u8BitsPerPixel = 32;
        if (!g_Display.Create() || !g_Display.SetDisplayMode(mode) || !g_TextMaster.Create()) std::abort();
        static_cast<plat::NullGraphicsDevice*>(g_Display.GetD3DDevice())->SetRecording(false);
    }
    ~NullDisplay() {
        g_TextMaster.Release();
        g_Display.Release();
        g_Display.SetWindow(nullptr);
        plat::SetFontRasterizer(nullptr);
    }
    plat::ScriptedWindow window;
};
