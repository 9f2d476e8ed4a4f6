/*
 * Runs the music player inside the whole headless game, from the configured volume at start-up to
 * the volume written at shutdown. The fixture puts two songs in the music folder and counts
 * announcements through g_pfnAnnounceSong. Tests call StartGame(), then send window events, match
 * calls or one turn of the main loop, and check g_Music and the fake stream behind it. A
 * config.ini has to be written before StartGame() to take effect.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Game.h"
#include "Application/GameHarness.h"
#include "Application/GameSetup.h"
#include "Application/MainWindow.h"
#include "Application/MessageLoop.h"
#include "Platform/MusicFake.h"
#include "Platform/Window.h"
#include "Sound/Music.h"
#include "Sound/MusicAnnouncer.h"

namespace {

int s_SongsAnnounced = 0;

// The whole game headless, with two songs in its music folder.
class MusicGameTest : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        plat::SetFakeSongLengthMs(1000);
        m_Dir.Write("Music/one.mp3", std::string(500, 'x'));
        m_Dir.Write("Music/two.mp3", std::string(500, 'y'));
        // The counter outlives a test, so it starts again from zero here.
        s_SongsAnnounced = 0;
        g_pfnAnnounceSong = [] { ++s_SongsAnnounced; };
    }
    void TearDown() override {
        GameHarness::TearDown();
        g_pfnAnnounceSong = nullptr;
        // Left set, this would also end the message loop early in later tests of the same process.
        unsetenv("QUORVEX_EXIT_AFTER_FRAMES");
    }

    // Needs an open song, since it dereferences m_pGraph; the cast throws if the stream is not the
    // fake one.
    static plat::FakeMusicStream& Stream() { return dynamic_cast<plat::FakeMusicStream&>(*g_Music.m_pGraph); }

    static plat::WindowEvent Event(plat::WindowEventType type, uint8_t u8Scan = 0, bool bAlt = false) {
        plat::WindowEvent event;
        event.type = type;
        event.scanCode = u8Scan;
        event.alt = bAlt;
        return event;
    }
};

TEST_F(MusicGameTest, StartUpTakesTheConfiguredVolumeAndShutdownWritesTheLiveOne) {
    m_Dir.Write("config.ini", "[Music_Volume]\nVolume: 0.3\n");
    StartGame();
    EXPECT_TRUE(g_Music.m_bCreated);
    EXPECT_FLOAT_EQ(g_Music.m_fVolume, 0.3f);
    ASSERT_TRUE(g_Music.SetVolume(0.4f));
    ASSERT_TRUE(g_Game.Shutdown());
    EXPECT_FALSE(g_Music.m_bCreated);
    // The file said 0.3 at start-up, so 0.4 can only come from the live volume.
    EXPECT_NE(m_Dir.Read("config.ini").find("[Music_Volume]\nVolume: 0.4\n"), std::string::npos);
}

TEST_F(MusicGameTest, AMatchPlaysMusicThatPausesWithTheGameAndStopsAtTheEnd) {
    StartGame();
    g_GameSettings.m_s32GameMode = 2;
    g_Game.StartGame();
    ASSERT_TRUE(g_Music.m_bReady);
    EXPECT_TRUE(Stream().Running());
    EXPECT_EQ(s_SongsAnnounced, 1);

    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::FocusLost)));
    EXPECT_FALSE(Stream().Running());
    // Releasing Pause toggles the hold. It is added while the focus is away, so regaining focus
    // removes only one of two reasons, and the second release at last resumes the song.
    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::KeyUp, plat::SCAN_PAUSE)));
    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::FocusGained)));
    EXPECT_FALSE(Stream().Running());  // the Pause key still holds the game
    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::KeyUp, plat::SCAN_PAUSE)));
    EXPECT_TRUE(Stream().Running());
    EXPECT_EQ(s_SongsAnnounced, 1);

    g_Game.EndGame();
    EXPECT_FALSE(Stream().Running());
    EXPECT_EQ(g_Music.m_bRandomMode, 0);
}

TEST_F(MusicGameTest, AltMSkipsToTheOtherSong) {
    StartGame();
    ASSERT_TRUE(g_Music.PlayRandom());
    const std::string first = g_Music.m_Filename;
    EXPECT_TRUE(HandleWindowEvent(Event(plat::WindowEventType::KeyDown, plat::SCAN_M, true)));
    EXPECT_NE(g_Music.m_Filename, first);
    EXPECT_TRUE(Stream().Running());
    EXPECT_EQ(g_Music.m_bRandomMode, 1);
    // One announcement from PlayRandom() and one from the skip.
    EXPECT_EQ(s_SongsAnnounced, 2);
}

TEST_F(MusicGameTest, TheMainLoopStartsTheNextSongWhenOneEnds) {
    StartGame();
    ASSERT_TRUE(g_Music.PlayRandom());
    const std::string first = g_Music.m_Filename;
    // The full song length, so the end is already waiting when the loop runs its single frame.
    m_Clock.Advance(1000);
    setenv("QUORVEX_EXIT_AFTER_FRAMES", "1", 1);
    RunMessageLoop();
    EXPECT_NE(g_Music.m_Filename, first);
    EXPECT_TRUE(Stream().Running());
    EXPECT_EQ(s_SongsAnnounced, 2);
}

}  // namespace
