/*
 * Checks the silent audio device, which keeps each voice's position against a clock the test moves
 * by hand, in milliseconds. The timing tests make voices through a shared helper, advance the
 * clock and ask whether a voice still plays or where it stands, so the results are exact and need
 * no waiting. The others cover the call log, refused parameters, the voice limit and the choice of
 * device by environment variable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Platform/AudioNull.h"

namespace {

// One second of 8-bit mono at 1000 Hz: 1000 frames.
std::unique_ptr<plat::AudioVoice> MakeVoice(plat::NullAudioDevice& device, bool looping3D = false,
                                            bool frequencyControl = true) {
    // 0x80 is the silent midpoint of unsigned 8-bit samples.
    static const std::vector<uint8_t> samples(1000, 0x80);
    plat::VoiceDesc desc;
    desc.format = {1, 1000, 8};
    // Only makes the voice 3D; looping is chosen by the argument to Play.
    desc.is3D = looping3D;
    desc.frequencyControl = frequencyControl;
    std::unique_ptr<plat::AudioVoice> voice;
    EXPECT_EQ(device.CreateVoice(desc, samples.data(), 1000, voice), plat::AudioResult::Ok);
    return voice;
}

bool Playing(plat::AudioVoice& voice) {
    bool playing = false;
    EXPECT_EQ(voice.GetPlaying(playing), plat::AudioResult::Ok);
    return playing;
}

TEST(NullAudioTest, FakeClockEndsOnceVoicesAndKeepsLoopsGoing) {
    plat::NullAudioDevice device;
    auto once = MakeVoice(device);
    auto loop = MakeVoice(device);
    once->Play(false);
    loop->Play(true);
    // At 1000 Hz a frame lasts one millisecond, so 999 leaves a single frame and the next step
    // ends the voice.
    device.AdvanceClock(999);
    EXPECT_TRUE(Playing(*once));
    device.AdvanceClock(1);
    EXPECT_FALSE(Playing(*once));
    EXPECT_TRUE(Playing(*loop));
    device.AdvanceClock(5000);
    EXPECT_TRUE(Playing(*loop));
}

TEST(NullAudioTest, StopKeepsThePositionAndRewindClearsIt) {
    plat::NullAudioDevice device;
    auto voice = MakeVoice(device);
    auto* null = static_cast<plat::NullAudioVoice*>(voice.get());
    voice->Play(false);
    device.AdvanceClock(400);
    voice->Stop();
    device.AdvanceClock(400);
    EXPECT_DOUBLE_EQ(null->PositionFrames(), 400.0);
    voice->Play(false);
    // Play goes on from frame 400, as the clock did not move the stopped voice: 400 + 599 = 999,
    // one frame short of the end.
    device.AdvanceClock(599);
    EXPECT_TRUE(Playing(*voice));
    voice->Stop();
    voice->Rewind();
    EXPECT_DOUBLE_EQ(null->PositionFrames(), 0.0);
}

TEST(NullAudioTest, FrequencyChangesHowLongAVoicePlays) {
    plat::NullAudioDevice device;
    auto voice = MakeVoice(device);
    ASSERT_EQ(voice->SetFrequency(2000), plat::AudioResult::Ok);
    voice->Play(false);
    // 1000 frames at 2000 Hz last 500 ms, half as long as at the rate the voice was made with.
    device.AdvanceClock(500);
    EXPECT_FALSE(Playing(*voice));
}

TEST(NullAudioTest, RecordsEveryCallAndRefusesWhatTheRealDeviceRefuses) {
    plat::NullAudioDevice device;
    auto voice = MakeVoice(device, true, false);
    EXPECT_EQ(voice->SetVolume(-602), plat::AudioResult::Ok);
    EXPECT_EQ(voice->SetVolume(1), plat::AudioResult::InvalidParam);
    EXPECT_EQ(voice->SetFrequency(500), plat::AudioResult::Unsupported);
    EXPECT_EQ(voice->SetPosition(1.5f, 0, -2), plat::AudioResult::Ok);
    EXPECT_EQ(device.SetRolloffFactor(11.0f), plat::AudioResult::InvalidParam);
    // Refused calls are logged too, with the values asked for; the 0 in the first entry is the
    // frequency control left off.
    const std::vector<std::string> expected = {
        "CreateVoice 3D 1 1000 8 0 1000", "SetVolume 1 -602", "SetVolume 1 1",
        "SetFrequency 1 500", "SetPosition 1 1.5 0 -2", "SetRolloffFactor 11"};
    EXPECT_EQ(device.Calls(), expected);
    // The refused volume of 1 left the earlier one in place.
    EXPECT_EQ(static_cast<plat::NullAudioVoice*>(voice.get())->Volume(), -602);

    const std::vector<uint8_t> stereo(8, 0);
    plat::VoiceDesc desc;
    desc.format = {2, 22050, 16};
    desc.is3D = true;
    std::unique_ptr<plat::AudioVoice> refused;
    EXPECT_EQ(device.CreateVoice(desc, stereo.data(), 8, refused), plat::AudioResult::BadFormat);
    // Mono this time, so the 12-bit samples are the reason for the refusal.
    desc.format = {1, 22050, 12};
    EXPECT_EQ(device.CreateVoice(desc, stereo.data(), 8, refused), plat::AudioResult::BadFormat);
    EXPECT_EQ(refused, nullptr);
}

TEST(NullAudioTest, VoiceLimitRefusesCleanlyAndVoicesOutliveTheDevice) {
    auto device = std::make_unique<plat::NullAudioDevice>();
    device->SetVoiceLimit(1);
    auto first = MakeVoice(*device);
    std::unique_ptr<plat::AudioVoice> second;
    const std::vector<uint8_t> samples(10, 0);
    plat::VoiceDesc desc;
    desc.format = {1, 1000, 8};
    EXPECT_EQ(device->CreateVoice(desc, samples.data(), 10, second), plat::AudioResult::OutOfVoices);
    device.reset();
    EXPECT_EQ(first->Play(false), plat::AudioResult::Ok);
}

TEST(NullAudioTest, SelectedByTheEnvironment) {
    setenv("QUORVEX_AUDIO", "null", 1);
    auto device = plat::CreateAudioDevice();
    EXPECT_NE(dynamic_cast<plat::NullAudioDevice*>(device.get()), nullptr);
    // The variable belongs to the whole process, so it must not reach later tests.
    unsetenv("QUORVEX_AUDIO");
}

}  // namespace
