#include <gtest/gtest.h>

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio.h"
#include "Platform/AudioNull.h"
#include "Platform/PlatformLog.h"
#include "Support/FreshProcess.h"
#include "Support/TempDir.h"
#include "Support/WaveFile.h"

// Runs the real OpenAL device with its file-writing output and reads back
// what it mixed.
namespace {

constexpr uint32_t kRate = 44100;

// One vector of samples per output channel.
using Take = std::vector<std::vector<int16_t>>;

class OpenALWaveTest : public ::testing::Test {
protected:
    // OpenAL reads its configuration once per process, when the first device
    // opens; each test runs in a fresh process of its own and opens one
    // layout.
    void Open(const std::string& layout = "stereo", int channels = 2) {
        m_Channels = channels;
        m_Out = m_Dir.Path() / "mixed.wav";
        const std::string conf = "[general]\n"
                                 "drivers = wave\n"
                                 "channels = " + layout + "\n"
                                 "sample-type = int16\n"
                                 "frequency = 44100\n"
                                 "hrtf = false\n"
                                 "[wave]\n"
                                 "file = " + m_Out.string() + "\n";
        const auto confPath = m_Dir.Write("alsoft.conf", conf);
        setenv("ALSOFT_CONF", confPath.c_str(), 1);
        m_pDevice = plat::CreateOpenALAudioDevice();
        ASSERT_NE(m_pDevice, nullptr);
    }

    void TearDown() override { unsetenv("ALSOFT_CONF"); }

    static std::vector<uint8_t> Sine(float amplitude, float seconds) {
        const size_t frames = static_cast<size_t>(kRate * seconds);
        std::vector<uint8_t> bytes(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            const auto s = static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * 441.0 * i / kRate));
            std::memcpy(&bytes[i * 2], &s, 2);
        }
        return bytes;
    }

    std::unique_ptr<plat::AudioVoice> MonoVoice(bool is3D, const std::vector<uint8_t>& samples) {
        plat::VoiceDesc desc;
        desc.format = {1, kRate, 16};
        desc.is3D = is3D;
        std::unique_ptr<plat::AudioVoice> voice;
        EXPECT_EQ(m_pDevice->CreateVoice(desc, samples.data(), static_cast<uint32_t>(samples.size()), voice),
                  plat::AudioResult::Ok);
        return voice;
    }

    // Waits until the mixer has mixed this much more, by its own clock. On a
    // loaded machine its thread falls behind and then catches up in one go,
    // mixing what is playing by then: a pause the test slept through would
    // come out as sound.
    static void WaitForMixer(double seconds) {
        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        ASSERT_NE(device, nullptr);
        const auto clock =
            reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        ASSERT_NE(clock, nullptr);
        ALCint64SOFT now = 0;
        clock(device, ALC_DEVICE_CLOCK_SOFT, 1, &now);
        const ALCint64SOFT until = now + static_cast<ALCint64SOFT>(seconds * 1e9);
        // Bounded only so that a mixer that stopped fails the test.
        for (int i = 0; i < 10000 && now < until; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            clock(device, ALC_DEVICE_CLOCK_SOFT, 1, &now);
        }
        ASSERT_GE(now, until) << "the mixer stopped";
    }

    // Plays the voice once, then lets the mixer write the silence that
    // tells this burst from the next.
    static void PlayToEnd(plat::AudioVoice& voice) {
        ASSERT_EQ(voice.Play(false), plat::AudioResult::Ok);
        bool playing = true;
        for (int i = 0; i < 10000 && playing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(voice.GetPlaying(playing), plat::AudioResult::Ok);
        }
        ASSERT_FALSE(playing);
        WaitForMixer(0.15);
    }

    // Closes the device (which completes the file) and reads the samples.
    Take Finish() {
        m_pDevice.reset();
        return ReadWaveChannels(m_Dir.Read("mixed.wav"), m_Channels);
    }

    // The stretches where the sound was heard, as peak levels per channel
    // (front left, front right, then back left and back right for quad).
    using Burst = std::vector<double>;
    static std::vector<Burst> Bursts(const Take& take) {
        std::vector<Burst> bursts;
        size_t quiet = 1000000;
        for (size_t i = 0; i < take[0].size(); ++i) {
            Burst levels;
            double loudest = 0.0;
            for (const auto& channel : take) {
                levels.push_back(std::abs(channel[i]) / 32767.0);
                loudest = std::max(loudest, levels.back());
            }
            if (loudest < 0.002) {
                ++quiet;
                continue;
            }
            if (quiet > 2000) {
                bursts.emplace_back(take.size(), 0.0);
            }
            quiet = 0;
            for (size_t c = 0; c < take.size(); ++c) {
                bursts.back()[c] = std::max(bursts.back()[c], levels[c]);
            }
        }
        return bursts;
    }

    // The bursts' levels, for the message of a check that fails.
    static std::string Describe(const std::vector<Burst>& bursts) {
        std::string text = std::to_string(bursts.size()) + " bursts, peak per channel:";
        for (const Burst& burst : bursts) {
            text += " [";
            for (double level : burst) {
                char figure[16];
                std::snprintf(figure, sizeof figure, " %.4f", level);
                text += figure;
            }
            text += " ]";
        }
        return text;
    }

    void PlayAt(plat::AudioVoice& voice, float x, float y, float z) {
        ASSERT_EQ(voice.SetPosition(x, y, z), plat::AudioResult::Ok);
        PlayToEnd(voice);
    }

    TempDir m_Dir;
    int m_Channels = 2;
    std::filesystem::path m_Out;
    std::unique_ptr<plat::AudioDevice> m_pDevice;
};

TEST_F(OpenALWaveTest, TwoDimensionalVoiceIsCentredAndFollowsItsVolume) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(Open());
        const auto samples = Sine(0.5f, 0.25f);
        auto voice = MonoVoice(false, samples);
        ASSERT_NE(voice, nullptr);
        PlayToEnd(*voice);
        ASSERT_EQ(voice->SetVolume(-602), plat::AudioResult::Ok);  // half the amplitude
        PlayToEnd(*voice);
        voice.reset();

        const auto bursts = Bursts(Finish());
        SCOPED_TRACE(Describe(bursts));
        ASSERT_EQ(bursts.size(), 2u);
        for (const Burst& burst : bursts) {
            EXPECT_NEAR(burst[0], burst[1], 0.02);
        }
        // Full level in both speakers, as written.
        EXPECT_NEAR(bursts[0][0], 0.5, 0.02);
        EXPECT_NEAR(bursts[1][0] / bursts[0][0], 0.5, 0.05);
    });
}

TEST_F(OpenALWaveTest, ThreeDimensionalVoiceSoundsFromItsSideAndFadesWithDistance) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(Open());
        const auto samples = Sine(0.5f, 0.25f);
        auto voice = MonoVoice(true, samples);
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(m_pDevice->SetRolloffFactor(1.0f), plat::AudioResult::Ok);
        PlayAt(*voice, 1.0f, 0.0f, 0.0f);   // right, full level
        PlayAt(*voice, -2.0f, 0.0f, 0.0f);  // left, twice as far
        voice.reset();

        const auto bursts = Bursts(Finish());
        SCOPED_TRACE(Describe(bursts));
        ASSERT_EQ(bursts.size(), 2u);
        EXPECT_NEAR(bursts[0][1], 0.5, 0.02);
        EXPECT_LT(bursts[0][0], 0.1 * bursts[0][1]);
        EXPECT_LT(bursts[1][1], 0.1 * bursts[1][0]);
        // Inverse distance from one unit: twice as far is half as loud.
        EXPECT_NEAR(bursts[1][0] / bursts[0][1], 0.5, 0.06);
    });
}

TEST_F(OpenALWaveTest, PositiveZIsInFrontOfTheListener) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(Open("quad", 4));
        const auto samples = Sine(0.5f, 0.25f);
        auto voice = MonoVoice(true, samples);
        ASSERT_NE(voice, nullptr);
        PlayAt(*voice, 0.0f, 0.0f, 2.0f);
        PlayAt(*voice, 0.0f, 0.0f, -2.0f);
        voice.reset();

        const auto bursts = Bursts(Finish());
        SCOPED_TRACE(Describe(bursts));
        ASSERT_EQ(bursts.size(), 2u);
        const auto front = [](const Burst& b) { return b[0] + b[1]; };
        const auto back = [](const Burst& b) { return b[2] + b[3]; };
        EXPECT_GT(front(bursts[0]), 2.0 * back(bursts[0]));
        EXPECT_GT(back(bursts[1]), 2.0 * front(bursts[1]));
    });
}

TEST_F(OpenALWaveTest, RefusesStereoThreeDimensionalVoicesAndFrequencyWithoutControl) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(Open());
        const std::vector<uint8_t> samples(400, 0x80);
        plat::VoiceDesc desc;
        desc.format = {2, 22050, 8};
        desc.is3D = true;
        std::unique_ptr<plat::AudioVoice> voice;
        EXPECT_EQ(m_pDevice->CreateVoice(desc, samples.data(), 400, voice), plat::AudioResult::BadFormat);
        EXPECT_EQ(voice, nullptr);

        desc.is3D = false;
        ASSERT_EQ(m_pDevice->CreateVoice(desc, samples.data(), 400, voice), plat::AudioResult::Ok);
        EXPECT_EQ(voice->SetFrequency(11025), plat::AudioResult::Unsupported);
        EXPECT_EQ(voice->SetPosition(1, 2, 3), plat::AudioResult::Unsupported);
        EXPECT_EQ(voice->SetVolume(-10001), plat::AudioResult::InvalidParam);
    });
}

TEST_F(OpenALWaveTest, StopKeepsThePlacePlayGoesOnFrom) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(Open());
        const auto samples = Sine(0.5f, 2.0f);
        auto voice = MonoVoice(false, samples);
        ASSERT_NE(voice, nullptr);
        bool playing = false;
        ASSERT_EQ(voice->Play(true), plat::AudioResult::Ok);
        ASSERT_EQ(voice->GetPlaying(playing), plat::AudioResult::Ok);
        EXPECT_TRUE(playing);
        ASSERT_EQ(voice->Stop(), plat::AudioResult::Ok);
        ASSERT_EQ(voice->GetPlaying(playing), plat::AudioResult::Ok);
        EXPECT_FALSE(playing);
        ASSERT_EQ(voice->Rewind(), plat::AudioResult::Ok);
        ASSERT_EQ(voice->Play(false), plat::AudioResult::Ok);
        ASSERT_EQ(voice->GetPlaying(playing), plat::AudioResult::Ok);
        EXPECT_TRUE(playing);
    });
}

TEST_F(OpenALWaveTest, ReservesAVoiceForEveryRequestAndRefusesBeyond) {
    InFreshProcess([&] {
        ASSERT_NO_FATAL_FAILURE(Open());
        const std::vector<uint8_t> samples(64, 0x80);
        plat::VoiceDesc desc;
        desc.format = {1, 22050, 8};
        desc.is3D = true;
        std::vector<std::unique_ptr<plat::AudioVoice>> voices;
        for (int i = 0; i < plat::kMaxAudioVoices; ++i) {
            std::unique_ptr<plat::AudioVoice> voice;
            ASSERT_EQ(m_pDevice->CreateVoice(desc, samples.data(), 64, voice), plat::AudioResult::Ok) << i;
            voices.push_back(std::move(voice));
        }
        std::unique_ptr<plat::AudioVoice> extra;
        EXPECT_EQ(m_pDevice->CreateVoice(desc, samples.data(), 64, extra), plat::AudioResult::OutOfVoices);
        EXPECT_EQ(extra, nullptr);
        // Voices may outlive the device object.
        m_pDevice.reset();
        EXPECT_EQ(voices.front()->Play(false), plat::AudioResult::Ok);
    });
}

}  // namespace

namespace {

TEST(AudioSelectionTest, NoSoundDeviceFallsBackToTheNullDeviceWithOneLogLine) {
    TempDir dir;
    // No output driver that can open: as on a machine without sound.
    const auto conf = dir.Write("alsoft.conf", "[general]\ndrivers = no-such-driver\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    unsetenv("QUORVEX_AUDIO");
    std::vector<std::string> lines;
    plat::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    auto device = plat::CreateAudioDevice();
    plat::SetLogSink(nullptr);
    unsetenv("ALSOFT_CONF");
    EXPECT_NE(dynamic_cast<plat::NullAudioDevice*>(device.get()), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound output device"), std::string::npos) << lines[0];
}

}  // namespace
