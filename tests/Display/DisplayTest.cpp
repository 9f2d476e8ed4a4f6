/*
 * Drives the global display through mode changes, resets, scenes and screenshots on a graphics
 * system that draws nothing but records calls and fails on request. The first successful
 * SetDisplayMode creates the device; later ones reset it, which needs default-pool objects
 * released before and rebuilt after. A failed reset clears m_bReady, and the display then refuses
 * work until a later mode change succeeds. Tests provoke failures through the system's settings
 * and read the outcome from return values, recorded calls, the run log and files in a temporary
 * folder.
 */
#include "Display/Display.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Core/Log.h"
#include "Display/RenderStates.h"
#include "Platform/Failure.h"
#include "Platform/NullGraphics.h"
#include "Support/TempDir.h"

using namespace plat;

namespace {

DisplayModeRecord Mode(uint16_t w, uint16_t h, bool fullScreen, uint8_t bpp = 32, bool vsync = false,
                       uint8_t refresh = 0) {
    DisplayModeRecord r;
    r.m_u16Width = w;
    r.m_u16Height = h;
    r.m_bFullScreen = fullScreen;
    r.m_bVSync = vsync;
    r.m_u8BitsPerPixel = bpp;
    r.m_u8RefreshRate = refresh;
    return r;
}

// g_Display on a null graphics system (modes 640x480, 800x600, 1024x768 at
// 16 and 32 bits, 32-bit desktop) and a scripted window, in a temp folder
// that is also the working directory for screenshots. The run log is open
// there so tests can read what was logged.
class DisplayTest : public ::testing::Test {
protected:
    // The window and the graphics system have to be in place before Create. No mode is set here,
    // so there is no device until a test asks for one.
    void SetUp() override {
        g_Log.Open((m_dir.Path() / "log.txt").string());
        m_window.Create("test", 0, 0);
        auto system = std::make_unique<NullGraphicsSystem>(NullGraphicsSettings::Defaults());
        // Kept because ownership moves to g_Display below. The pointer is good only while the
        // display holds this system, so a test that installs another must not use it afterwards.
        m_system = system.get();
        g_Display.SetWindow(&m_window);
        g_Display.UseGraphicsSystem(std::move(system));
        ASSERT_TRUE(g_Display.Create());
    }
    // Runs before the members are destroyed, so the display lets go while the window still exists,
    // and the log is closed before its folder goes away.
    void TearDown() override {
        g_Display.Release();
        g_Log.Release();
    }

    // Needs a device, so call it only after a mode has been set successfully once. The device also
    // stays in place after a failed reset.
    NullGraphicsDevice& Device() { return *static_cast<NullGraphicsDevice*>(g_Display.GetD3DDevice()); }
    std::string Log() { return m_dir.Read("log.txt"); }

    TempDir m_dir;
    // Declared after m_dir because it needs the path. Members are destroyed in reverse order, so
    // this one goes before the folder does.
    ScopedWorkingDir m_cwd{m_dir.Path()};
    ScriptedWindow m_window;
    NullGraphicsSystem* m_system = nullptr;
};

TEST(DisplayFormats, BitDepths) {
    // Unused bits count towards the depth, so X8R8G8B8 is 32 and X1R5G5B5 is 16. A8 gives 0 just
    // as Unknown does, although it has eight bits of alpha.
    const std::pair<PixelFormat, uint32_t> table[] = {
        {PixelFormat::R8G8B8, 24},   {PixelFormat::A8R8G8B8, 32}, {PixelFormat::X8R8G8B8, 32},
        {PixelFormat::A2B10G10R10, 32}, {PixelFormat::R5G6B5, 16}, {PixelFormat::X1R5G5B5, 16},
        {PixelFormat::A1R5G5B5, 16}, {PixelFormat::A4R4G4B4, 16}, {PixelFormat::A8R3G3B2, 16},
        {PixelFormat::X4R4G4B4, 16}, {PixelFormat::R3G3B2, 8},    {PixelFormat::A8, 0},
        {PixelFormat::Unknown, 0},
    };
    for (auto [format, bits] : table) EXPECT_EQ(GetFormatBitDepth(format), bits) << int(format);
}

TEST(DisplayLifecycle, ReleaseBeforeCreateFails) {
    // A separate display on which Create was never called; both calls must return false rather
    // than reach for a device.
    CDisplay display;
    EXPECT_FALSE(display.Release());
    EXPECT_FALSE(display.SetDisplayMode(Mode(640, 480, false)));
}

TEST_F(DisplayTest, ModeMatchingPicksTheFirstModeOfSizeAndDepth) {
    struct Case {
        DisplayModeRecord mode;
        bool ok;
        PixelFormat format;
    };
    // Full-screen rows need an exact width, height and depth from the adapter's list, so 801x600
    // fails beside 800x600. Windowed rows need no listed mode: 333x222 at 8 bits works and takes
    // the desktop's 32-bit format.
    const Case cases[] = {
        {Mode(800, 600, true, 16), true, PixelFormat::R5G6B5},
        {Mode(800, 600, true, 32), true, PixelFormat::X8R8G8B8},
        {Mode(1024, 768, true, 32, false, 85), true, PixelFormat::X8R8G8B8},  // refresh never compared
        {Mode(800, 600, true, 24), false, PixelFormat::Unknown},
        {Mode(1280, 1024, true, 32), false, PixelFormat::Unknown},
        {Mode(801, 600, true, 32), false, PixelFormat::Unknown},
        {Mode(640, 480, false, 16), true, PixelFormat::X8R8G8B8},  // windowed: the desktop's format
        {Mode(333, 222, false, 8), true, PixelFormat::X8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode.m_u16Width) + "x" + std::to_string(c.mode.m_u16Height) + "x" +
                     std::to_string(c.mode.m_u8BitsPerPixel) + (c.mode.m_bFullScreen ? " full" : " windowed"));
        // Each row starts with a fresh display and system. Otherwise a device left from the row
        // before would turn the creation under test into a reset.
        g_Display.Release();
        g_Display.UseGraphicsSystem(std::make_unique<NullGraphicsSystem>(NullGraphicsSettings::Defaults()));
        ASSERT_TRUE(g_Display.Create());
        EXPECT_EQ(g_Display.SetDisplayMode(c.mode), c.ok);
        EXPECT_EQ(g_Display.m_bReady, c.ok);
        if (!c.ok) {
            // A mode the adapter lacks makes no device at all, rather than
            // one from empty parameters.
            EXPECT_EQ(g_Display.GetD3DDevice(), nullptr);
            continue;
        }
        const PresentParams& p = g_Display.GetD3DDevice()->Params();
        EXPECT_EQ(p.backBufferFormat, c.format);
        EXPECT_EQ(g_Display.m_BackBufferFormat, c.format);
        EXPECT_EQ(p.backBufferWidth, c.mode.m_u16Width);
        EXPECT_EQ(p.backBufferHeight, c.mode.m_u16Height);
        EXPECT_EQ(p.windowed, !c.mode.m_bFullScreen);
        // A window has no refresh rate of its own, so the parameter must be 0 there; full screen
        // passes on the requested one, such as 85.
        EXPECT_EQ(p.fullScreenRefreshRate, c.mode.m_bFullScreen ? c.mode.m_u8RefreshRate : 0u);
        EXPECT_TRUE(p.autoDepthStencil);
        EXPECT_EQ(p.autoDepthStencilFormat, DepthFormat::D24S8);
        EXPECT_EQ(p.backBufferCount, 1u);
        EXPECT_EQ(p.deviceWindow, &m_window);
    }
}

TEST_F(DisplayTest, VSyncChoosesSwapEffectOrPresentInterval) {
    // In a window the swap effect carries the vsync choice. In full screen the swap effect stays
    // Copy and the present interval carries the choice instead.
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false, 32, true)));
    EXPECT_EQ(Device().Params().swapEffect, SwapEffect::CopyVSync);
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false, 32, false)));
    EXPECT_EQ(Device().Params().swapEffect, SwapEffect::Copy);
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, true, 32, true)));
    EXPECT_EQ(Device().Params().swapEffect, SwapEffect::Copy);
    EXPECT_EQ(Device().Params().presentInterval, PresentInterval::Default);
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, true, 32, false)));
    EXPECT_EQ(Device().Params().presentInterval, PresentInterval::Immediate);
}

TEST_F(DisplayTest, WindowFollowsTheMode) {
    // The window's client area takes the size of the mode, so it matches the back buffer, and
    // setting a mode also shows the window.
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(800, 600, false)));
    uint32_t w = 0, h = 0;
    m_window.GetClientSize(w, h);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_FALSE(m_window.IsFullScreen());
    EXPECT_TRUE(m_window.IsShown());
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(1024, 768, true)));
    m_window.GetClientSize(w, h);
    EXPECT_EQ(w, 1024u);
    EXPECT_TRUE(m_window.IsFullScreen());
}

TEST_F(DisplayTest, ReferenceDeviceWhenHardwareFails) {
    m_system->Settings().failCreateHardware = true;
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    EXPECT_EQ(g_Display.m_u32DeviceType, 2u);
    // Two attempts: the hardware device, which is made to fail, and then the reference device.
    EXPECT_EQ(m_system->CreateAttempts(), 2u);
}

TEST_F(DisplayTest, NoDeviceAtAllFails) {
    m_system->Settings().failCreateHardware = true;
    m_system->Settings().failCreateReference = true;
    EXPECT_FALSE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    EXPECT_FALSE(g_Display.m_bReady);
    EXPECT_NE(Log().find("CreateDevice"), std::string::npos);
}

// A subsystem with a default-pool buffer, as the fonts and particles have.
struct DefaultPoolUser {
    std::unique_ptr<VertexBuffer> buffer;
    // When set, Release is still journalled but the buffer stays alive, which is what makes the
    // device refuse a reset.
    bool leak = false;
    // Borrowed from the test and used without a null check, so it must be set before either
    // handler can run.
    std::vector<std::string>* journal = nullptr;
    void Release() {
        journal->push_back("release");
        if (!leak) buffer.reset();
    }
    void Restore() {
        journal->push_back("restore");
        buffer = g_Display.GetD3DDevice()->CreateVertexBuffer(9600, USAGE_DYNAMIC, 0, Pool::Default);
    }
};

TEST_F(DisplayTest, ResetReleasesAndRebuildsDefaultPoolObjects) {
    std::vector<std::string> journal;
    DefaultPoolUser user{nullptr, false, &journal};
    g_Display.AddDeviceObjectHandlers([&] { user.Release(); }, [&] { user.Restore(); });
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    user.Restore();  // made at start-up, as the particle buffer is
    const uint32_t alive = Device().DefaultPoolObjects();
    EXPECT_EQ(alive, 22u + 1u + 1u);  // the state blocks, the sprite, the buffer
    const StateBlockHandle oldFont = g_u32StateBlockFont_Pixel;
    journal.clear();

    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(1024, 768, true)));
    // One mode change runs each handler exactly once, release before restore.
    EXPECT_EQ(journal, (std::vector<std::string>{"release", "restore"}));
    // The same count as before shows that the reset neither lost an object nor left an old one
    // beside its replacement.
    EXPECT_EQ(Device().DefaultPoolObjects(), alive);
    EXPECT_NE(g_Display.GetD3DXSprite(), nullptr);
    EXPECT_NE(g_u32StateBlockFont_Pixel, 0u);
    // Rebuilt state blocks get new handles, so code has to read the global each time instead of
    // keeping a copy across a reset.
    EXPECT_NE(g_u32StateBlockFont_Pixel, oldFont);
    EXPECT_NE(Log().find("Reset and restore complete"), std::string::npos);
    user.buffer.reset();
}

TEST_F(DisplayTest, LeakedDefaultPoolObjectFailsTheResetButNotTheNextOne) {
    std::vector<std::string> journal;
    DefaultPoolUser user{nullptr, true, &journal};
    g_Display.AddDeviceObjectHandlers([&] { user.Release(); }, [&] { user.Restore(); });
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    user.Restore();

    // The device already exists, so this is a reset, and the buffer still alive in the default
    // pool makes it fail.
    EXPECT_FALSE(g_Display.SetDisplayMode(Mode(800, 600, false)));
    EXPECT_FALSE(g_Display.m_bReady);
    EXPECT_NE(Log().find("Reset failed"), std::string::npos);
    // While no reset has succeeded nothing reaches the device.
    Device().StartRecording();
    // These three check readiness themselves: they return false without a single device call.
    EXPECT_FALSE(g_Display.SaveScreenshot());
    EXPECT_FALSE(g_Display.BeginScene());
    EXPECT_FALSE(g_Display.Present());
    EXPECT_TRUE(Device().Calls().empty());
    // Stale state blocks apply nothing.
    Device().SetRenderState(RenderState::ZEnable, 0);
    ApplyStateBlockObject3D();
    EXPECT_EQ(Device().GetRenderState(RenderState::ZEnable), 0u);

    // The leak fixed, the next mode change brings the display back.
    user.leak = false;
    // The flag affects only later Release calls, so the buffer still held is dropped here as well.
    user.buffer.reset();
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(800, 600, false)));
    EXPECT_TRUE(g_Display.m_bReady);
    EXPECT_EQ(Device().Params().backBufferWidth, 800u);
    EXPECT_NE(g_u32StateBlockObject3D_Pixel, 0u);
    user.buffer.reset();
}

TEST_F(DisplayTest, FailedDeviceResetIsRecoverable) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    // This is a count, not a switch: the next reset fails and the one after it succeeds without
    // the setting being changed back.
    m_system->Settings().failResets = 1;
    EXPECT_FALSE(g_Display.SetDisplayMode(Mode(800, 600, false)));
    EXPECT_FALSE(g_Display.m_bReady);
    // The sprite is released ahead of the reset and comes back only once a reset succeeds, so
    // callers can get null in between.
    EXPECT_EQ(g_Display.GetD3DXSprite(), nullptr);
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(800, 600, false)));
    EXPECT_TRUE(g_Display.m_bReady);
    EXPECT_NE(g_Display.GetD3DXSprite(), nullptr);
}

// The same line on every machine: the file named from src/, and the
// platform layer's own code for why the call failed.
TEST_F(DisplayTest, AFailedPlatformCallIsLoggedFromSrcWithTheReason) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    m_system->Settings().failResets = 1;
    EXPECT_FALSE(g_Display.SetDisplayMode(Mode(800, 600, false)));
    const std::string log = Log();
    const size_t at = log.find("Error in Display/Display.cpp #");
    ASSERT_NE(at, std::string::npos) << log;
    // Cut to a single line, so the failed expression and its code must be in the same entry as the
    // file name and not somewhere else in the log.
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(" - m_pD3DDev->Reset(m_D3DPParms) hr=" + std::to_string(uint32_t(Failure::Injected))),
              std::string::npos)
        << line;
}

TEST_F(DisplayTest, UnmatchedModeOnResetLeavesTheDisplayRecoverable) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    // The adapter has no 1600x1200 mode, so working out the presentation parameters fails. The
    // device made by the first mode is kept, and the next listed mode can reset it.
    EXPECT_FALSE(g_Display.SetDisplayMode(Mode(1600, 1200, true)));
    EXPECT_NE(Log().find("Reset failed in UpdatePresentationParms( )"), std::string::npos);
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(1024, 768, true)));
    EXPECT_EQ(Device().Params().backBufferWidth, 1024u);
}

TEST_F(DisplayTest, DisplayChangeResetsOnlyForANewDepth) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false, 32)));
    Device().StartRecording();
    // The reported depth equals the current one, so the call succeeds without touching the device.
    EXPECT_TRUE(g_Display.OnDisplayChange(32));
    EXPECT_TRUE(Device().CallsOf(NullCallKind::Reset).empty());
    // Changed before the notification because a windowed back buffer takes its format from the
    // desktop as it is at the time of the reset.
    m_system->Settings().desktop.format = PixelFormat::R5G6B5;
    EXPECT_TRUE(g_Display.OnDisplayChange(16));
    EXPECT_EQ(Device().CallsOf(NullCallKind::Reset).size(), 1u);
    EXPECT_EQ(g_Display.GetDisplayMode().m_u8BitsPerPixel, 16);
    EXPECT_EQ(Device().Params().backBufferFormat, PixelFormat::R5G6B5);
}

TEST_F(DisplayTest, SceneClearsDepthOnlyAndClearToIsOpaque) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    Device().StartRecording();
    ASSERT_TRUE(g_Display.ClearTo(0x12, 0x34, 0x56));
    ASSERT_TRUE(g_Display.BeginScene());
    ASSERT_TRUE(g_Display.EndScene());
    ASSERT_TRUE(g_Display.Present());
    const auto& calls = Device().Calls();
    // One clear from ClearTo, two calls from BeginScene and one each from EndScene and Present.
    // BeginScene clears depth only, so the old picture stays unless ClearTo is called.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, NullCallKind::Clear);
    EXPECT_EQ(calls[0].a, CLEAR_TARGET);
    // Red, green and blue are packed below a full alpha byte: 0x12, 0x34, 0x56 become 0xFF123456.
    EXPECT_EQ(calls[0].b, 0xFF123456u);
    EXPECT_EQ(calls[1].kind, NullCallKind::Clear);
    EXPECT_EQ(calls[1].a, CLEAR_ZBUFFER);
    EXPECT_EQ(calls[2].kind, NullCallKind::BeginScene);
    EXPECT_EQ(calls[3].kind, NullCallKind::EndScene);
    EXPECT_EQ(calls[4].kind, NullCallKind::Present);
}

// Reads the first stored pixel of an uncompressed 24-bit BMP as 0xRRGGBB. The pixels start after
// the 14-byte file header and the 40-byte info header, at byte 54, so 57 bytes are the least that
// hold one. A missing or shorter file gives 0, which is why the tests use colours other than
// black.
uint32_t FirstPixelOfBmp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 57) return 0;
    // Bottom row first; blue, green, red.
    return uint8_t(bytes[54]) | uint8_t(bytes[55]) << 8 | uint8_t(bytes[56]) << 16;
}

TEST_F(DisplayTest, ScreenshotNamesWrapAfter256) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(64, 48, false)));
    g_Display.ClearTo(0x11, 0x22, 0x33);
    // Screenshots are taken from the front buffer, so the cleared colour has to be presented
    // before it can be saved.
    g_Display.Present();
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(g_Display.SaveScreenshot()) << i;
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "shot000.bmp"));
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "shot255.bmp"));
    EXPECT_EQ(FirstPixelOfBmp(m_dir.Path() / "shot000.bmp"), 0x112233u);
    // After shot255 the counter is back at 0, so the next name tried is shot000 again.
    EXPECT_EQ(g_Display.m_u8ScreenshotCounter, 0);
    // The 257th overwrites the first.
    g_Display.ClearTo(0x44, 0x55, 0x66);
    g_Display.Present();
    ASSERT_TRUE(g_Display.SaveScreenshot());
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "shot256.bmp"));
    EXPECT_EQ(FirstPixelOfBmp(m_dir.Path() / "shot000.bmp"), 0x445566u);
    // The next file still has the old colour, so the wrapped shot replaced one file and no more.
    EXPECT_EQ(FirstPixelOfBmp(m_dir.Path() / "shot001.bmp"), 0x112233u);
}

TEST_F(DisplayTest, ScreenshotFailureIsReported) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(64, 48, false)));
    g_Display.Present();
    m_system->Settings().failScreenshot = true;
    EXPECT_FALSE(g_Display.SaveScreenshot());
    // A failed capture must not leave an empty or partial file behind under the screenshot's name.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "shot000.bmp"));
    EXPECT_NE(Log().find("SaveFrontBuffer"), std::string::npos);
    EXPECT_NE(Log().find("Couldn't save the screenshot shot000.bmp: the picture could not be taken (hr=2157969417)"),
              std::string::npos)
        << Log();
    m_system->Settings().failScreenshot = false;
}

// A name something other than an earlier screenshot holds is the player's:
// the shot takes the next free name, and a shot then overwrites only a
// screenshot's plain file.
TEST_F(DisplayTest, ScreenshotsPassOverNamesTakenByOtherThings) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(64, 48, false)));
    g_Display.ClearTo(0x11, 0x22, 0x33);
    g_Display.Present();
    const auto& dir = m_dir.Path();
    std::filesystem::create_directory(dir / "shot000.bmp");
    ASSERT_EQ(::mkfifo((dir / "shot001.bmp").c_str(), 0644), 0);
    // The link's target does not exist. Opening the link for writing would create elsewhere.bmp,
    // so its absence below shows that the link was not followed.
    std::filesystem::create_symlink("elsewhere.bmp", dir / "shot002.bmp");
    // A plain file counts as an earlier screenshot whatever it contains, so this is the first name
    // the shot may use.
    m_dir.Write("shot003.bmp", "an earlier shot");
    ASSERT_TRUE(g_Display.SaveScreenshot());
    EXPECT_EQ(FirstPixelOfBmp(dir / "shot003.bmp"), 0x112233u);
    // Names 0 to 2 were passed over and 3 was used, so the counter stands one past the name used,
    // not one past where the search began.
    EXPECT_EQ(g_Display.m_u8ScreenshotCounter, 4);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "shot000.bmp"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "shot001.bmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "shot002.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.bmp"));

    // With every name taken by something else, the shot fails and says so.
    for (int i = 4; i < 256; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "shot%03d.bmp", i);
        std::filesystem::create_directory(dir / name);
    }
    // The last usable name held a plain file, which a shot may overwrite. With a directory in its
    // place all 256 names are blocked, and the search has to end after one round instead of
    // circling forever.
    std::filesystem::remove(dir / "shot003.bmp");
    std::filesystem::create_directory(dir / "shot003.bmp");
    EXPECT_FALSE(g_Display.SaveScreenshot());
    EXPECT_NE(Log().find("Couldn't save a screenshot: every name from shot000.bmp to shot255.bmp is taken by something "
                         "other than a screenshot"),
              std::string::npos)
        << Log();
}

TEST_F(DisplayTest, AFrameThatFailsEveryTimeIsLoggedOncePerEpisode) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(64, 48, false)));
    // Reads the log afresh on each call and counts the places where the text occurs, so counts
    // taken at different times can be compared.
    auto count = [this](const std::string& call) {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(call); at != std::string::npos; at = log.find(call, at + 1)) ++n;
        return n;
    };
    m_system->Settings().failPresent = true;
    for (int i = 0; i < 5; ++i) {
        g_Display.BeginScene();
        g_Display.EndScene();
        EXPECT_FALSE(g_Display.Present());
    }
    // Five failed frames leave one line. Each Present still returns false, so only the logging is
    // held back, not the error.
    EXPECT_EQ(count("Present()"), 1u);
    // A frame that presents ends the episode; the next failure is news.
    m_system->Settings().failPresent = false;
    g_Display.BeginScene();
    g_Display.EndScene();
    EXPECT_TRUE(g_Display.Present());
    m_system->Settings().failPresent = true;
    g_Display.BeginScene();
    g_Display.EndScene();
    g_Display.Present();
    EXPECT_EQ(count("Present()"), 2u);
}

TEST_F(DisplayTest, ReleaseDropsEverything) {
    ASSERT_TRUE(g_Display.SetDisplayMode(Mode(640, 480, false)));
    ASSERT_TRUE(g_Display.Release());
    EXPECT_EQ(g_Display.GetD3DDevice(), nullptr);
    EXPECT_EQ(g_Display.GetD3DXSprite(), nullptr);
    // The handle globals live outside the display, so Release has to zero them too; otherwise they
    // would name state blocks of a device that is gone.
    EXPECT_EQ(g_u32StateBlockDefault_Pixel, 0u);
    EXPECT_FALSE(g_Display.m_bCreated);
    // A second Release reports false, as on a display never created. TearDown makes one more such
    // call and ignores the result.
    EXPECT_FALSE(g_Display.Release());
}

}  // namespace
