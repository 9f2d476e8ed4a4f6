#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ContentBuilder/MusicGenerator.h"
#include "Core/Log.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"
#include "Support/TempDir.h"
#include "Support/WaveFile.h"

// The pack's first tune through FFmpeg and the real OpenAL device, with
// OpenAL Soft's file-writing output in place of a sound card.
namespace {

constexpr double kRate = 44100.0;

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The left channel of the stereo output, -1 to 1.
std::vector<double> LeftChannel(const std::string& bytes) {
    const auto channels = ReadWaveChannels(bytes, 2);
    std::vector<double> left;
    for (int16_t sample : channels[0]) left.push_back(sample / 32768.0);
    return left;
}

size_t FirstLoud(const std::vector<double>& samples, size_t from) {
    while (from < samples.size() && std::abs(samples[from]) < 0.01) ++from;
    return from;
}

// The longest run of near silence from a point on: its length and where
// it ends, in samples.
struct Quiet {
    size_t length = 0;
    size_t end = 0;
};
Quiet LongestQuiet(const std::vector<double>& samples, size_t from, size_t to) {
    Quiet longest;
    size_t run = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) {
        run = std::abs(samples[i]) < 0.002 ? run + 1 : 0;
        if (run > longest.length) longest = {run, i + 1};
    }
    return longest;
}

// The music player on the real sound system, in a folder holding the
// pack's tune; OpenAL writes what it mixes to mixed.wav.
class MusicOpenALTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path packed = std::filesystem::path(QUORVEX_GAME_DIR) / "Music" / m_Tune.pszFileName;
        ASSERT_TRUE(std::filesystem::exists(packed)) << packed;
        std::filesystem::create_directories(m_Dir.Path() / "Music");
        std::filesystem::copy_file(packed, m_Dir.Path() / "Music" / m_Tune.pszFileName);
        const auto out = m_Dir.Path() / "mixed.wav";
        const auto conf = m_Dir.Write("alsoft.conf",
                                      "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                      "frequency = 44100\nhrtf = false\n[wave]\nfile = " + out.string() + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        unsetenv("QUORVEX_AUDIO");
        m_Cwd.emplace(m_Dir.Path());
        g_Log.Open("log.txt");
        ASSERT_TRUE(g_Sound.Create(1));
        ASSERT_TRUE(g_Music.Create());
    }

    void TearDown() override {
        g_Sound.Release();
        g_Music.Release();
        g_Log.Release();
        m_Cwd.reset();
        unsetenv("ALSOFT_CONF");
    }

    const GeneratedTune& m_Tune = GENERATED_TUNES[0];
    TempDir m_Dir;
    std::optional<ScopedWorkingDir> m_Cwd;
};

TEST_F(MusicOpenALTest, ThePacksTunePlaysAtItsPitchAndTheMusicVolumeAndIsSilentWhilePaused) {
    const GeneratedTune& tune = m_Tune;
    ASSERT_TRUE(g_Music.OpenFile(std::string(MUSIC_FOLDER) + tune.pszFileName));
    EXPECT_STREQ(g_Music.m_CurrentTag.m_szTitle, tune.pszTitle);
    EXPECT_STREQ(g_Music.m_CurrentTag.m_szArtist, TUNE_ARTIST);
    ASSERT_TRUE(g_Music.Play());
    Wait(900);
    ASSERT_TRUE(g_Music.Pause());
    Wait(700);
    ASSERT_TRUE(g_Music.Resume());
    Wait(300);
    // The stream keeps the device alive past the sound system's release;
    // the file is complete once both are gone.
    g_Sound.Release();
    Wait(100);
    EXPECT_FALSE(g_Music.IsGraphEventWaiting());
    g_Music.Release();

    const std::vector<double> left = LeftChannel(m_Dir.Read("mixed.wav"));
    const size_t start = FirstLoud(left, 0);
    ASSERT_LT(start + static_cast<size_t>(0.8 * kRate), left.size());
    // A stretch well inside the held opening note, before the pause.
    const size_t from = start + static_cast<size_t>(0.1 * kRate);
    const size_t to = start + static_cast<size_t>(0.7 * kRate);
    double peak = 0.0;
    size_t crossings = 0;
    for (size_t i = from; i < to; ++i) {
        peak = std::max(peak, std::abs(left[i]));
        if ((left[i - 1] < 0.0) != (left[i] < 0.0)) ++crossings;
    }
    const double hz = crossings / 2.0 / ((to - from) / kRate);
    EXPECT_NEAR(hz, tune.fOpeningHz, tune.fOpeningHz * 0.02);
    EXPECT_NEAR(peak, 0.65 * tune.fOpeningLevel, 0.65 * tune.fOpeningLevel * 0.08);

    // Silent for most of the pause, then the song goes on.
    const Quiet pause = LongestQuiet(left, to, start + static_cast<size_t>(1.9 * kRate));
    EXPECT_GT(pause.length, static_cast<size_t>(0.5 * kRate));
    EXPECT_LT(FirstLoud(left, pause.end), left.size());
}

TEST_F(MusicOpenALTest, AFileNoDecoderReadsFailsToOpen) {
    m_Dir.Write("Music/words.mp3", std::string(4000, 'w'));
    EXPECT_FALSE(g_Music.OpenFile(".\\Music\\words.mp3"));
    EXPECT_FALSE(g_Music.m_bReady);
    EXPECT_NE(m_Dir.Read("log.txt").find("OpenMusic(m_Filename, m_pGraph) hr=3"), std::string::npos);
}

// A song cut short after a quarter of a second, mid-frame, ends there and
// says so to the main loop.
TEST_F(MusicOpenALTest, TheEndOfACutSongIsFlaggedForTheMainLoop) {
    const std::string whole = m_Dir.Read(std::string("Music/") + m_Tune.pszFileName);
    m_Dir.Write("Music/cut.mp3", whole.substr(0, 4000 + 217));
    ASSERT_TRUE(g_Music.OpenFile(".\\Music\\cut.mp3"));
    ASSERT_TRUE(g_Music.Play());
    for (int i = 0; i < 200 && !g_Music.IsGraphEventWaiting(); ++i) Wait(10);
    EXPECT_TRUE(g_Music.IsGraphEventWaiting());
    EXPECT_TRUE(g_Music.HandleGraphEvent());
    EXPECT_FALSE(g_Music.IsGraphEventWaiting());
}

}  // namespace
