/*
 * Tests the music player alone, on the null sound device and a fake clock, with songs written to a
 * temporary folder. Time moves only through Run(), which advances the clock and then handles a
 * waiting end of song as the main loop would. Announcements are caught at the HUD message hook and
 * sorted into two counters, so a test can tell a named song from the line about missing music. The
 * tests cover the choice of files, tags, volume, pausing, stopping, failed opens and the life
 * cycle of g_Music.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Application/Emcee.h"
#include "Application/HudMessageBox.h"
#include "Core/Log.h"
#include "Platform/Clock.h"
#include "Platform/MusicFake.h"
#include "Sound/Music.h"
#include "Sound/SongFile.h"
#include "Sound/SoundSystem.h"
#include "Support/TempDir.h"

namespace {

int s_MusicSongsAnnounced = 0;
int s_MusicNoMusicAnnounced = 0;

// The music player on the null sound device and the fake clock, in a game
// folder of its own.
class MusicTest : public ::testing::Test {
protected:
    // The order matters: the working directory changes before the log opens, because log.txt is a
    // relative path and Log() reads it from the temporary folder.
    void SetUp() override {
        setenv("QUORVEX_AUDIO", "null", 1);
        plat::InstallClock(&m_Clock);
        plat::SetFakeSongLengthMs(1000);
        m_Cwd.emplace(m_Dir.Path());
        g_Log.Open("log.txt");
        ASSERT_TRUE(g_Sound.Create(1));
        ASSERT_TRUE(g_Music.Create());
        s_MusicSongsAnnounced = 0;
        s_MusicNoMusicAnnounced = 0;
        // An announcer with something to say about any song.
        g_Emcee.m_GenericPhrases = {"Next up"};
        // Set by hand, as no announcer script is loaded here.
        g_Emcee.m_bReady = 1;
        g_pfnHudMessageBox = [](const std::string&, const std::string& text, int32_t) {
            // Anything other than the no-music line counts as a song announcement.
            ++(text == EMCEE_NO_MUSIC_LINE ? s_MusicNoMusicAnnounced : s_MusicSongsAnnounced);
        };
    }

    void TearDown() override {
        g_Music.Release();
        g_Sound.Release();
        g_pfnHudMessageBox = nullptr;
        // The announcer is a global, so the phrase and the ready flag given in SetUp() are wiped
        // for the next test.
        g_Emcee = CEmcee{};
        g_Log.Release();
        m_Cwd.reset();
        // The clock is a member of the fixture, so it is uninstalled before the fixture is
        // destroyed.
        plat::InstallClock(nullptr);
    }

    // Valid only while a song is open: m_pGraph is dereferenced, and the cast throws for any other
    // kind of stream.
    static plat::FakeMusicStream& Stream() {
        return dynamic_cast<plat::FakeMusicStream&>(*g_Music.m_pGraph);
    }
    // The file name of the open song.
    static std::string Playing() { return std::filesystem::path(Stream().HostPath()).filename().string(); }

    // Lets the clock run, then does what the main loop does between frames.
    void Run(uint32_t u32Ms) {
        m_Clock.Advance(u32Ms);
        // At most one end of song is handled per call, however far the clock jumped.
        if (g_Music.IsGraphEventWaiting()) g_Music.HandleGraphEvent();
    }

    std::string Log() const { return m_Dir.Read("log.txt"); }

    plat::FakeClock m_Clock{5000};
    TempDir m_Dir;
    std::optional<ScopedWorkingDir> m_Cwd;
};

TEST_F(MusicTest, OnlyFilesEndingInAMusicExtensionAreCandidates) {
    m_Dir.Write("Music/a.mp3", Song());
    m_Dir.Write("Music/b.WMA", Song());
    m_Dir.Write("Music/c.txt", Song());
    m_Dir.Write("Music/notes.mp3.txt", Song());
    m_Dir.Write("Music/mp3", Song());
    std::filesystem::create_directories(m_Dir.Path() / "Music" / "folder.mp3");
    std::set<std::string> opened;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(g_Music.OpenRandomFile());
        opened.insert(Playing());
    }
    // The extension counts in either case, so b.WMA is in. The others fall out: c.txt and
    // notes.mp3.txt end in .txt, mp3 has no dot, and folder.mp3 is a directory.
    EXPECT_EQ(opened, (std::set<std::string>{"a.mp3", "b.WMA"}));
    EXPECT_EQ(g_Music.m_Filename.substr(0, 8), ".\\Music\\");
}

TEST_F(MusicTest, RandomPlayAlternatesTwoSongsAndNamesEach) {
    m_Dir.Write("Music/one.mp3", Song("One"));
    m_Dir.Write("Music/two.mp3", Song("Two"));
    ASSERT_TRUE(g_Music.PlayRandom());
    std::string previous = Playing();
    EXPECT_EQ(s_MusicSongsAnnounced, 1);
    for (int song = 2; song <= 6; ++song) {
        // At 999 of 1000 ms the song is still open. One more millisecond ends it, and Run() opens
        // the other song, which starts from 0, so each round takes another 1000 ms.
        Run(999);
        EXPECT_EQ(Playing(), previous);
        Run(1);
        EXPECT_NE(Playing(), previous) << song;
        EXPECT_TRUE(Stream().Running());
        EXPECT_EQ(s_MusicSongsAnnounced, song);
        // The previous tag belongs to the song that has just ended, not to the one now playing.
        EXPECT_STREQ(g_Music.m_PreviousTag.m_szTitle, previous == "one.mp3" ? "One" : "Two");
        previous = Playing();
    }
}

TEST_F(MusicTest, OneSongRepeats) {
    m_Dir.Write("Music/only.mp3", Song());
    ASSERT_TRUE(g_Music.PlayRandom());
    // With a single candidate the same file is opened again, and it is announced again as a new
    // start.
    Run(1000);
    EXPECT_EQ(Playing(), "only.mp3");
    EXPECT_TRUE(Stream().Running());
    EXPECT_EQ(s_MusicSongsAnnounced, 2);
}

// One song file and the tag expected from it; the three texts are compared only when bValid is 1.
struct TagCase {
    const char* pszName;
    std::string bytes;
    uint8_t bValid;
    const char* pszTitle;
    const char* pszArtist;
    const char* pszAlbum;
};
// GoogleTest finds this by name and prints the case's name instead of the object's raw bytes.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.pszName; }

class MusicTagTest : public MusicTest, public ::testing::WithParamInterface<TagCase> {};

// Each case opens a tagged song first, then the case's file.
TEST_P(MusicTagTest, ReadsTheTagAndKeepsThePreviousOne) {
    m_Dir.Write("Music/first.mp3", Song("First", "Band", "Record"));
    m_Dir.Write("Music/case.mp3", GetParam().bytes);
    ASSERT_TRUE(g_Music.OpenFile(".\\Music\\first.mp3"));
    ASSERT_TRUE(g_Music.OpenFile(".\\Music\\case.mp3"));
    const SongTag& tag = g_Music.m_CurrentTag;
    EXPECT_EQ(tag.m_bValid, GetParam().bValid);
    if (tag.m_bValid) {
        EXPECT_STREQ(tag.m_szTitle, GetParam().pszTitle);
        EXPECT_STREQ(tag.m_szArtist, GetParam().pszArtist);
        EXPECT_STREQ(tag.m_szAlbum, GetParam().pszAlbum);
    }
    // Opening the second file moved the first tag here, even in the cases where the new file has
    // no valid tag.
    EXPECT_EQ(g_Music.m_PreviousTag.m_bValid, 1);
    EXPECT_STREQ(g_Music.m_PreviousTag.m_szTitle, "First");
}

// Trailing blanks are cut while leading and inner ones stay, so a field of 30 blanks reads as
// empty. A field filled with 30 characters leaves no room for a terminator in the tag and must
// still end after the 30th.
INSTANTIATE_TEST_SUITE_P(
    Tags, MusicTagTest,
    ::testing::Values(
        TagCase{"Plain", Song("Cold Orbit", "Starlings", "Deep Field"), 1, "Cold Orbit", "Starlings", "Deep Field"},
        TagCase{"PaddedWithBlanks", Song("Title" + std::string(25, ' '), "  Two  Words  ", std::string(30, ' ')), 1,
                "Title", "  Two  Words", ""},
        TagCase{"FullFields", Song(std::string(30, 'T'), std::string(30, 'A'), std::string(30, 'B')), 1,
                "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
        TagCase{"Missing", Song(), 0, "", "", ""},
        TagCase{"ShorterThanATag", std::string("TAG tiny"), 0, "", "", ""}));

TEST_F(MusicTest, VolumeFollowsTheCurveWithoutTheMasterVolume) {
    m_Dir.Write("Music/a.mp3", Song());
    // With the master volume mixed in, 0.65 would become 0.325 and the stream would be at -976
    // instead of -374.
    ASSERT_TRUE(g_Sound.SetMasterVolume(0.5f));
    ASSERT_TRUE(g_Music.OpenFile(".\\Music\\a.mp3"));
    EXPECT_EQ(Stream().Volume(), -374);  // the default 0.65
    // Hundredths of a decibel: 2000 * log10(0.65) is -374.17, cut to -374. Values outside 0 to 1
    // give the same result as the nearer bound.
    const std::pair<float, int32_t> cases[] = {{0.0f, -10000}, {0.65f, -374}, {1.0f, 0}, {2.0f, 0}, {-1.0f, -10000}};
    for (const auto& [fVolume, s32Expected] : cases) {
        EXPECT_TRUE(g_Music.SetVolume(fVolume));
        EXPECT_EQ(Stream().Volume(), s32Expected) << fVolume;
    }
    // The last case asked for -1, and the player stored the clamped value.
    EXPECT_EQ(g_Music.m_fVolume, 0.0f);
    // Kept for the next song.
    ASSERT_TRUE(g_Music.SetVolume(0.65f));
    ASSERT_TRUE(g_Music.OpenFile(".\\Music\\a.mp3"));
    EXPECT_EQ(Stream().Volume(), -374);
}

TEST_F(MusicTest, PauseAndResumeGoOnWhereTheSongWasWithoutANewAnnouncement) {
    m_Dir.Write("Music/one.mp3", Song());
    m_Dir.Write("Music/two.mp3", Song());
    ASSERT_TRUE(g_Music.PlayRandom());
    const std::string first = Playing();
    Run(300);
    EXPECT_TRUE(g_Music.Pause());
    EXPECT_TRUE(g_Music.Pause());  // a second reason
    Run(5000);
    EXPECT_EQ(Stream().PositionMs(), 300u);
    // One Resume() undoes both pauses, because the player does not count them. A caller with
    // several reasons to pause has to combine them itself.
    EXPECT_TRUE(g_Music.Resume());
    EXPECT_FALSE(g_Music.Resume());
    EXPECT_EQ(s_MusicSongsAnnounced, 1);
    // The 5000 ms spent paused do not count: 300 + 699 = 999, so the song ends on the next
    // millisecond.
    Run(699);
    EXPECT_EQ(Playing(), first);
    Run(1);
    EXPECT_NE(Playing(), first);
    EXPECT_EQ(s_MusicSongsAnnounced, 2);
}

TEST_F(MusicTest, NothingPlaysAfterStop) {
    m_Dir.Write("Music/one.mp3", Song());
    m_Dir.Write("Music/two.mp3", Song());
    ASSERT_TRUE(g_Music.PlayRandom());
    const std::string first = Playing();
    Run(400);
    EXPECT_TRUE(g_Music.Stop());
    EXPECT_EQ(g_Music.m_bRandomMode, 0);
    // Stop() rewinds, whereas Pause() keeps the position.
    EXPECT_EQ(Stream().PositionMs(), 0u);
    // A pause and resume of the game after the stop leave it stopped.
    g_Music.Pause();
    // Nothing was running when Pause() came, so there is nothing to resume.
    EXPECT_FALSE(g_Music.Resume());
    Run(5000);
    EXPECT_FALSE(Stream().Running());
    EXPECT_EQ(Playing(), first);
    EXPECT_EQ(s_MusicSongsAnnounced, 1);
}

TEST_F(MusicTest, ASongPlayedOutsideRandomModeStopsAtItsEnd) {
    m_Dir.Write("Music/one.mp3", Song());
    m_Dir.Write("Music/two.mp3", Song());
    ASSERT_TRUE(g_Music.OpenFile(".\\Music\\one.mp3"));
    ASSERT_TRUE(g_Music.Play());
    // Outside random mode the handled end stops and rewinds the song without choosing another, and
    // leaves no further event waiting.
    Run(1000);
    EXPECT_EQ(Playing(), "one.mp3");
    EXPECT_FALSE(Stream().Running());
    EXPECT_EQ(Stream().PositionMs(), 0u);
    EXPECT_FALSE(g_Music.IsGraphEventWaiting());
}

TEST_F(MusicTest, AFolderWithoutSongsHasTheAnnouncerSaySo) {
    // The first pass has no Music folder at all, the second a folder with only a text file; each
    // announces the lack of music once.
    for (bool bMakeFolder : {false, true}) {
        if (bMakeFolder) m_Dir.Write("Music/readme.txt", "no songs here");
        EXPECT_FALSE(g_Music.PlayRandom());
        EXPECT_FALSE(g_Music.m_bReady);
        EXPECT_FALSE(g_Music.Play());
        EXPECT_FALSE(g_Music.HandleGraphEvent());
    }
    EXPECT_EQ(s_MusicNoMusicAnnounced, 2);
    EXPECT_EQ(s_MusicSongsAnnounced, 0);
}

TEST_F(MusicTest, MissingAndUndecodableFilesFailToOpenAndAreLogged) {
    EXPECT_FALSE(g_Music.OpenFile(".\\Music\\gone.mp3"));
    EXPECT_NE(Log().find("Couldn't play music file; file not found"), std::string::npos);
    // An empty file exists, so it gets past the not-found check and fails in the decoder instead.
    m_Dir.Write("Music/empty.mp3", "");
    EXPECT_FALSE(g_Music.OpenFile(".\\Music\\empty.mp3"));
    EXPECT_FALSE(g_Music.m_bReady);
    EXPECT_NE(Log().find("OpenMusic(m_Filename, m_pGraph) hr=3"), std::string::npos);
}

TEST_F(MusicTest, NothingWorksBeforeCreateOrAfterRelease) {
    m_Dir.Write("Music/a.mp3", Song());
    ASSERT_TRUE(g_Music.PlayRandom());
    EXPECT_TRUE(g_Music.Release());
    EXPECT_FALSE(g_Music.m_bCreated);
    EXPECT_FALSE(g_Music.OpenFile(".\\Music\\a.mp3"));
    EXPECT_FALSE(g_Music.SetVolume(0.5f));
    EXPECT_FALSE(g_Music.PlayRandom());
    EXPECT_TRUE(g_Music.Create());
    EXPECT_FALSE(g_Music.Create());
    // The 0.5 refused while the player was released has left no trace; it is back at the default.
    EXPECT_EQ(g_Music.m_fVolume, 0.65f);
}

}  // namespace
