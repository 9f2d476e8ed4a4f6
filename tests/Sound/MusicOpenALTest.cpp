#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ContentBuilder/MusicGenerator.h"
#include "Core/Log.h"
#include "Platform/MusicDecoder.h"
#include "Platform/PlatformLog.h"
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"
#include "Support/FreshProcess.h"
#include "Support/TempDir.h"
#include "Support/WaveFile.h"

// The pack's first tune through FFmpeg and the real OpenAL device, with
// OpenAL Soft's file-writing output in place of a sound card.
namespace {

constexpr double kRate = 44100.0;

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A run of near silence longer than this, inside a song, is a gap where
// the stream ran dry, not the song's own quiet.
constexpr size_t kGap = 64;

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

// How many samples from a point on sound, gaps of silence left out.
size_t SoundingSince(const std::vector<double>& samples, size_t from) {
    size_t sounding = 0, quietRun = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        quietRun = std::abs(samples[i]) < 0.002 ? quietRun + 1 : 0;
        if (quietRun <= kGap) ++sounding;
    }
    return sounding;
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
                                      "frequency = 44100\nhrtf = false\ndither = false\n[wave]\nfile = " + out.string() + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        unsetenv("QUORVEX_AUDIO");
        m_Cwd.emplace(m_Dir.Path());
        g_Log.Open("log.txt");
    }

    // In the test's own process: OpenAL reads the configuration above only
    // when the process opens its first device.
    static void OpenDevices() {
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

    // The left channel recorded so far.
    std::vector<double> Recorded() { return LeftChannel(m_Dir.Read("mixed.wav")); }
    size_t RecordedLength() { return Recorded().size(); }

    // Polls the recording until it passes the check; the outer limit only
    // guards against a hang.
    template <typename Check>
    bool WaitForRecording(Check check) {
        for (int i = 0; i < 6000; ++i) {
            if (check(Recorded())) return true;
            Wait(50);
        }
        return false;
    }

    const GeneratedTune& m_Tune = GENERATED_TUNES[0];
    TempDir m_Dir;
    std::optional<ScopedWorkingDir> m_Cwd;
};

// The device mixes at its own pace and a busy machine can starve the
// stream for a while (the recording then has a gap of silence), so the test
// waits for what the recording holds, never for wall time, and measures the
// note over the samples that sound.
TEST_F(MusicOpenALTest, ThePacksTunePlaysAtItsPitchAndTheMusicVolumeAndIsSilentWhilePaused) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(OpenDevices());
        const GeneratedTune& tune = m_Tune;
        ASSERT_TRUE(g_Music.OpenFile(std::string(MUSIC_FOLDER) + tune.pszFileName));
        EXPECT_STREQ(g_Music.m_CurrentTag.m_szTitle, tune.pszTitle);
        EXPECT_STREQ(g_Music.m_CurrentTag.m_szArtist, TUNE_ARTIST);
        ASSERT_TRUE(g_Music.Play());
        // 0.9 s of the song sounding, then a pause 0.7 s long by the recording.
        ASSERT_TRUE(WaitForRecording([](const std::vector<double>& left) {
            return SoundingSince(left, FirstLoud(left, 0)) >= static_cast<size_t>(0.9 * kRate);
        }));
        ASSERT_TRUE(g_Music.Pause());
        const size_t paused = RecordedLength();
        ASSERT_TRUE(WaitForRecording([paused](const std::vector<double>& left) {
            return left.size() >= paused + static_cast<size_t>(0.7 * kRate);
        }));
        const size_t resumed = RecordedLength();
        ASSERT_TRUE(g_Music.Resume());
        ASSERT_TRUE(WaitForRecording([resumed](const std::vector<double>& left) {
            return SoundingSince(left, resumed) >= static_cast<size_t>(0.3 * kRate);
        }));
        // The stream keeps the device alive past the sound system's release;
        // the file is complete once both are gone.
        g_Sound.Release();
        EXPECT_FALSE(g_Music.IsGraphEventWaiting());
        g_Music.Release();

        const std::vector<double> left = LeftChannel(m_Dir.Read("mixed.wav"));
        const size_t start = FirstLoud(left, 0);
        ASSERT_LT(start, paused);
        // The held opening note from its attack on, gaps left out: crossings
        // and time are counted over the sounding samples only.
        double peak = 0.0;
        size_t crossings = 0;
        size_t sounding = 0;
        const size_t skip = static_cast<size_t>(0.1 * kRate);
        const size_t wanted = static_cast<size_t>(0.6 * kRate);
        size_t quietRun = 0;
        for (size_t i = start + 1; i < paused && sounding < skip + wanted; ++i) {
            quietRun = std::abs(left[i]) < 0.002 ? quietRun + 1 : 0;
            if (quietRun > kGap) continue;
            if (++sounding <= skip) continue;
            peak = std::max(peak, std::abs(left[i]));
            if ((left[i - 1] < 0.0) != (left[i] < 0.0)) ++crossings;
        }
        ASSERT_EQ(sounding, skip + wanted);
        const double hz = crossings / 2.0 / (wanted / kRate);
        EXPECT_NEAR(hz, tune.fOpeningHz, tune.fOpeningHz * 0.02);
        EXPECT_NEAR(peak, 0.65 * tune.fOpeningLevel, 0.65 * tune.fOpeningLevel * 0.08);

        // Silent through the pause, allowing for the device's own latency at
        // both ends; then the song goes on.
        const size_t latency = static_cast<size_t>(0.2 * kRate);
        const Quiet pause = LongestQuiet(left, paused, resumed + latency);
        EXPECT_GE(pause.length + latency, resumed - paused);
        EXPECT_LT(FirstLoud(left, pause.end), left.size());
    });
}

TEST_F(MusicOpenALTest, AFileNoDecoderReadsFailsToOpen) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(OpenDevices());
        m_Dir.Write("Music/words.mp3", std::string(4000, 'w'));
        EXPECT_FALSE(g_Music.OpenFile(".\\Music\\words.mp3"));
        EXPECT_FALSE(g_Music.m_bReady);
        EXPECT_NE(m_Dir.Read("log.txt").find("OpenMusic(m_Filename, m_pGraph) hr=3"), std::string::npos);
    });
}

// A song cut short after a quarter of a second, mid-frame, ends there and
// says so to the main loop.
TEST_F(MusicOpenALTest, TheEndOfACutSongIsFlaggedForTheMainLoop) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(OpenDevices());
        const std::string whole = m_Dir.Read(std::string("Music/") + m_Tune.pszFileName);
        m_Dir.Write("Music/cut.mp3", whole.substr(0, 4000 + 217));
        ASSERT_TRUE(g_Music.OpenFile(".\\Music\\cut.mp3"));
        ASSERT_TRUE(g_Music.Play());
        // The outer limit only guards against a hang.
        for (int i = 0; i < 12000 && !g_Music.IsGraphEventWaiting(); ++i) Wait(10);
        EXPECT_TRUE(g_Music.IsGraphEventWaiting());
        EXPECT_TRUE(g_Music.HandleGraphEvent());
        EXPECT_FALSE(g_Music.IsGraphEventWaiting());
    });
}

// FFmpeg's libraries are loaded with the first song, not at start-up.
TEST_F(MusicOpenALTest, TheMediaLibrariesAreLoadedWithTheFirstSongOnly) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(OpenDevices());
        const auto mapped = [] {
            std::ifstream maps("/proc/self/maps");
            return std::string(std::istreambuf_iterator<char>(maps), {}).find("libavcodec") != std::string::npos;
        };
        EXPECT_FALSE(mapped());
        ASSERT_TRUE(g_Music.OpenFile(std::string(MUSIC_FOLDER) + m_Tune.pszFileName));
        EXPECT_TRUE(mapped());
    });
}

// A decoder module that cannot be loaded is said so in the log; no song
// opens.
TEST(MusicModuleTest, AModuleThatCannotBeLoadedIsReported) {
    std::vector<std::string> lines;
    plat::SetLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(plat::LoadMusicModule("libquorvex_no_such_music.so"), nullptr);
    plat::SetLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Unable to load the music decoder libquorvex_no_such_music.so (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("music stays silent"), std::string::npos);
}

}  // namespace
