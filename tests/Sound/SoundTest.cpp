/*
 * Tests the sound system, its volume curve and the 2D and 3D sounds against a null device that
 * records calls and voice state. The fixture writes WAV files and asset scripts to a temporary
 * folder and loads them through the game's own asset loader. Load() then turns one script line
 * into a sound, whose GetBuffer() hands out the voice to play. Tests move the device clock by hand
 * and read the result from the voice behind each buffer. The later tests check that sounds which
 * cannot be made fail with the right message and leave no voices behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "Application/LoadAssetFile.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Core/PackedFile.h"
#include "Definitions/AssetTypes.h"
#include "Platform/AudioNull.h"
#include "Sound/Sound.h"
#include "Sound/SoundSystem.h"
#include "Sound/VolumeCurve.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"
#include "WaveBuilder.h"

namespace {

// Looks through the buffer at the recording voice beneath it; null if the voice is of another
// kind. The buffer itself must not be null.
plat::NullAudioVoice* Null(CSoundBuffer* pBuffer) {
    return dynamic_cast<plat::NullAudioVoice*>(pBuffer->m_pDSB.get());
}

// The sound system on the recording null device, sounds loaded from scripts
// and loose WAV files in a temp folder.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QUORVEX_AUDIO", "null", 1);
        ASSERT_TRUE(g_Sound.Create(1));
        m_pDevice = dynamic_cast<plat::NullAudioDevice*>(g_Sound.GetDS());
        ASSERT_NE(m_pDevice, nullptr);
        // No such archive is written to the folder, so the samples come from the loose files
        // below.
        g_SoundsPack.Open("Sounds.zip");
        // One second of mono 8-bit at 1000 Hz, and a stereo file.
        m_Dir.Write("Sounds/tone.wav", WaveBuilder().Fmt(1, 1000, 8).Data(std::string(1000, '\x80')).Build());
        m_Dir.Write("Sounds/wide.wav", WaveBuilder().Fmt(2, 22050, 16).Data(std::string(400, '\0')).Build());
        m_Dir.Write("SoundFiles.txt",
                    "SoundFile Tone Asset_Type Game Filename tone.wav\n"
                    "SoundFile Wide Asset_Type Game Filename wide.wav\n");
        // The sound files are loaded first, since the sound scripts refer to them by name.
        LoadAssetFile<CSoundFile>("SoundFiles.txt");
    }
    void TearDown() override {
        // The assets go before the sound system is released, because the sounds hold voices made
        // by its device.
        g_Assets.ReleaseAssets(255);
        g_Assets.FreeAll();
        g_Sound.Release();
        g_SoundsPack.Close();
        unsetenv("QUORVEX_AUDIO");
    }

    // Loads a one-line script and returns the sound it defines. The name is the second word, so
    // "Sound2D Click Asset_Type ..." looks up "Click"; the words must be parted by single spaces.
    // Earlier sounds stay loaded although Sounds.txt is overwritten.
    template <class TSound>
    TSound* Load(const std::string& block) {
        m_Dir.Write("Sounds.txt", block);
        LoadAssetFile<TSound>("Sounds.txt");
        TSound* pSound = nullptr;
        std::string name = block.substr(block.find(' ') + 1);
        g_Assets.GetAsset(name.substr(0, name.find(' ')), pSound);
        return pSound;
    }

    TempDir m_Dir;
    // Declared after m_Dir because it is initialised from its path.
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
    // Points at the device handed out by g_Sound, so it must not be used once g_Sound has been
    // released.
    plat::NullAudioDevice* m_pDevice = nullptr;
};

TEST(VolumeCurveTest, HundredthsOfADecibelTruncatedTowardZero) {
    // The curve is 2000 * log10(volume): 0.5 gives -602.06, cut to -602. The floor is -10000,
    // reached at 1e-5, so 1e-6 does not go down to -12000. Zero, negative values and NaN take the
    // floor too, and anything above 1 stays at 0.
    const std::pair<float, int32_t> cases[] = {
        {1.0f, 0},        {0.5f, -602},     {0.25f, -1204},  {0.1f, -2000},
        {0.0f, -10000},   {1e-5f, -10000},  {1e-6f, -10000}, {-0.5f, -10000},
        {std::numeric_limits<float>::quiet_NaN(), -10000}, {2.0f, 0},
    };
    for (const auto& [volume, expected] : cases) {
        EXPECT_EQ(VolumeCurve(volume), expected) << volume;
    }
}

TEST_F(SoundTest, SystemSetsTheListenerUpAndClampsItsFactors) {
    EXPECT_FLOAT_EQ(m_pDevice->RolloffFactor(), SCRIPT_UNIT_SCALE);
    EXPECT_FLOAT_EQ(g_Sound.m_fMasterVolume, 1.0f);
    // Each factor accepts a value out of range and clamps it: 25 becomes 10, -1 becomes 0 and a
    // master volume of 3 becomes 1.
    EXPECT_TRUE(g_Sound.SetRolloffFactor(25.0f));
    EXPECT_FLOAT_EQ(m_pDevice->RolloffFactor(), 10.0f);
    EXPECT_TRUE(g_Sound.SetDopplerFactor(-1.0f));
    EXPECT_FLOAT_EQ(m_pDevice->DopplerFactor(), 0.0f);
    EXPECT_TRUE(g_Sound.SetMasterVolume(3.0f));
    EXPECT_FLOAT_EQ(g_Sound.m_fMasterVolume, 1.0f);
    // A second Create() is refused while the system is up.
    EXPECT_FALSE(g_Sound.Create(1));

    // After this the setters report failure. TearDown() calls Release() once more, so a repeated
    // release has to be harmless.
    g_Sound.Release();
    EXPECT_FALSE(g_Sound.SetRolloffFactor(1.0f));
    EXPECT_FALSE(g_Sound.SetMasterVolume(1.0f));
    EXPECT_FALSE(g_Sound.CommitDeferredSettings());
}

TEST_F(SoundTest, ScriptKeywordsAndVoices) {
    CSound3D* pSound = Load<CSound3D>(
        "Sound3D Engine Asset_Type Level SoundFile tone NumBuffers 2 Looping 1 FreqControl True "
        "DefaultVolume 0.5\n");
    // The script says "tone" while the asset was declared as "Tone", so this also shows that the
    // lookup ignores case. Flags are accepted both as 1 and as True.
    ASSERT_NE(pSound, nullptr);
    EXPECT_EQ(pSound->m_u32AssetType, 1u);
    EXPECT_EQ(pSound->m_bLooping, 1);
    EXPECT_EQ(pSound->m_bFreqControl, 1);
    ASSERT_EQ(pSound->m_Buffers.size(), 2u);
    EXPECT_EQ(pSound->m_pSoundFile->m_bReady, 0);  // freed once the voices hold the samples
    for (auto& pBuffer : pSound->m_Buffers) {
        plat::NullAudioVoice* pVoice = Null(pBuffer.get());
        ASSERT_NE(pVoice, nullptr);
        EXPECT_TRUE(pVoice->Desc().is3D);
        EXPECT_TRUE(pVoice->Desc().frequencyControl);
        EXPECT_EQ(pVoice->Samples().size(), 1000u);
        // DefaultVolume 0.5 has already reached each voice, before anything is played.
        EXPECT_EQ(pVoice->Volume(), -602);
    }
    CSoundBuffer* pBuffer = pSound->GetBuffer();
    ASSERT_NE(pBuffer, nullptr);
    ASSERT_TRUE(pBuffer->Play());
    EXPECT_TRUE(Null(pBuffer)->Looping());
    // The cast relies on a 3D sound making only 3D buffers.
    ASSERT_TRUE(static_cast<CSoundBuffer3D*>(pBuffer)->SetPosition({1.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(Null(pBuffer)->Z(), 3.0f);
}

TEST_F(SoundTest, VoiceVolumeIsItsOwnClampedVolumeTimesTheMaster) {
    CSound2D* pSound = Load<CSound2D>("Sound2D Click Asset_Type Menu SoundFile tone NumBuffers 1\n");
    ASSERT_NE(pSound, nullptr);
    CSoundBuffer* pBuffer = pSound->GetBuffer();
    ASSERT_NE(pBuffer, nullptr);
    struct Case {
        float master, voice;
        int32_t expected;
    };
    // The two factors are multiplied before the curve: 0.5 x 0.5 is 0.25, which gives -1204. A
    // voice volume of 1.5 counts as 1 and -2 as 0.
    const Case cases[] = {
        {0.5f, 1.0f, -602}, {0.5f, 0.5f, -1204}, {0.5f, 0.0f, -10000}, {0.0f, 1.0f, -10000},
        {1.0f, 1.5f, 0},    {1.0f, -2.0f, -10000}, {1.0f, 1e-7f, -10000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(g_Sound.SetMasterVolume(c.master));
        ASSERT_TRUE(pBuffer->SetVolume(c.voice));
        EXPECT_EQ(Null(pBuffer)->Volume(), c.expected) << c.master << " x " << c.voice;
        // The buffer remembers the volume as it was asked for, even 1.5 or -2; only what reaches
        // the voice is clamped.
        EXPECT_FLOAT_EQ(pBuffer->m_fVolume, c.voice);
    }
}

TEST_F(SoundTest, MasterVolumeIsReappliedToEveryVoiceOfEverySound) {
    CSound2D* p2D = Load<CSound2D>("Sound2D Click Asset_Type Menu SoundFile tone NumBuffers 2\n");
    CSound3D* p3D = Load<CSound3D>("Sound3D Boom Asset_Type Level SoundFile tone NumBuffers 1 DefaultVolume 0.5\n");
    ASSERT_NE(p2D, nullptr);
    ASSERT_NE(p3D, nullptr);
    ASSERT_TRUE(g_Sound.SetMasterVolume(0.5f));
    // Collects the voice volumes in a fixed order: both Click voices first, then the one of Boom.
    const auto volumes = [&] {
        std::vector<int32_t> out;
        for (CSound* pSound : {static_cast<CSound*>(p2D), static_cast<CSound*>(p3D)}) {
            for (auto& pBuffer : pSound->m_Buffers) {
                out.push_back(Null(pBuffer.get())->Volume());
            }
        }
        return out;
    };
    // Boom has its own 0.5 on top of the master's 0.5, hence -1204 where Click has -602.
    EXPECT_EQ(volumes(), (std::vector<int32_t>{-602, -602, -1204}));
    ASSERT_TRUE(g_Sound.SetMasterVolume(1.0f));
    EXPECT_EQ(volumes(), (std::vector<int32_t>{0, 0, -602}));
    // The master volume never overwrites a voice's own volume, which is why Boom returns to -602
    // and not to 0.
    EXPECT_FLOAT_EQ(p3D->m_Buffers.front()->m_fVolume, 0.5f);
}

TEST_F(SoundTest, VoicesAreUsedInTurnAndTheOldestIsRestarted) {
    CSound3D* pSound = Load<CSound3D>("Sound3D Laser Asset_Type Level SoundFile tone NumBuffers 3\n");
    ASSERT_NE(pSound, nullptr);
    std::vector<CSoundBuffer*> played;
    for (int i = 0; i < 3; ++i) {
        played.push_back(pSound->GetBuffer());
        ASSERT_NE(played.back(), nullptr);
        ASSERT_TRUE(played.back()->Play());
        // At 1000 Hz one millisecond is one frame, so after the loop the voices stand at 300, 200
        // and 100 frames.
        m_pDevice->AdvanceClock(100);
    }
    EXPECT_EQ(std::set<CSoundBuffer*>(played.begin(), played.end()).size(), 3u);
    plat::NullAudioVoice* pFirst = Null(played[0]);
    EXPECT_DOUBLE_EQ(pFirst->PositionFrames(), 300.0);

    // Drops the calls made so far, so that the list below holds only those of the fourth
    // GetBuffer().
    m_pDevice->ClearCalls();
    CSoundBuffer* pFourth = pSound->GetBuffer();
    EXPECT_EQ(pFourth, played[0]);
    // Only the first voice is touched: the choice goes strictly in turn, without a search for a
    // free voice. A voice still playing is stopped and rewound before it is handed out.
    const std::vector<std::string> expected = {"GetPlaying 1", "GetPlaying 1", "Stop 1", "Rewind 1"};
    EXPECT_EQ(m_pDevice->Calls(), expected);
    EXPECT_DOUBLE_EQ(pFirst->PositionFrames(), 0.0);
    ASSERT_TRUE(pFourth->Play());
    EXPECT_EQ(pFirst->PlayCount(), 2u);
    // The turn moves on to the second voice, although it is still playing as well.
    EXPECT_EQ(pSound->GetBuffer(), played[1]);
}

TEST_F(SoundTest, StopOnAVoiceThatIsNotPlayingKeepsItsPlace) {
    CSound2D* pSound = Load<CSound2D>("Sound2D Click Asset_Type Menu SoundFile tone NumBuffers 1\n");
    ASSERT_NE(pSound, nullptr);
    CSoundBuffer* pBuffer = pSound->GetBuffer();
    ASSERT_TRUE(pBuffer->Play());
    m_pDevice->AdvanceClock(250);
    ASSERT_TRUE(Null(pBuffer)->Stop() == plat::AudioResult::Ok);  // paused behind the game's back
    // Succeeds without rewinding, because the voice is not playing.
    EXPECT_TRUE(pBuffer->Stop());
    EXPECT_DOUBLE_EQ(Null(pBuffer)->PositionFrames(), 250.0);
    ASSERT_TRUE(pBuffer->Play());
    // 250 + 750 = 1000 frames, the whole sound. Had Stop() rewound the voice, it would stand at
    // 750 here and still be playing.
    m_pDevice->AdvanceClock(750);
    EXPECT_FALSE(pBuffer->IsPlaying());  // ran out where a second from the start ends
}

TEST_F(SoundTest, FrequencyRatioIsKeptInRange) {
    // A higher rate than tone.wav is needed: 1000 Hz times 20 is only 20000 and would not reach
    // the upper bound.
    m_Dir.Write("Sounds/mid.wav", WaveBuilder().Fmt(1, 22050, 16).Data(std::string(100, '\0')).Build());
    m_Dir.Write("More.txt", "SoundFile Mid Asset_Type Game Filename mid.wav\n");
    LoadAssetFile<CSoundFile>("More.txt");
    CSound3D* pSound = Load<CSound3D>("Sound3D Engine Asset_Type Level SoundFile Mid NumBuffers 1 FreqControl 1\n");
    ASSERT_NE(pSound, nullptr);
    CSoundBuffer* pBuffer = pSound->GetBuffer();
    // The ratio multiplies the file's 22050 Hz, and the result is held between 100 and 200000. So
    // 0.001 gives 22 and is raised to 100, while 20 gives 441000 and is lowered to 200000. NaN
    // ends at the lower bound and infinity at the upper one.
    const std::pair<float, uint32_t> cases[] = {
        {0.001f, 100},
        {20.0f, 200000},
        {0.5f, 11025},
        {1.0f, 22050},
        {-3.0f, 100},
        {std::numeric_limits<float>::quiet_NaN(), 100},
        {std::numeric_limits<float>::infinity(), 200000},
    };
    for (const auto& [ratio, hz] : cases) {
        EXPECT_TRUE(pBuffer->SetFrequency(ratio)) << ratio;
        EXPECT_EQ(Null(pBuffer)->Frequency(), hz) << ratio;
    }
}

TEST_F(SoundTest, FrequencyWithoutFrequencyControlIsRefusedAndLogged) {
    TempDir logDir;
    ASSERT_TRUE(g_Log.Open((logDir.Path() / "log.txt").string()));
    CSound2D* pSound = Load<CSound2D>("Sound2D Click Asset_Type Menu SoundFile tone NumBuffers 1\n");
    ASSERT_NE(pSound, nullptr);
    // The script has no FreqControl, so the voice was made without frequency control and refuses
    // the change.
    EXPECT_FALSE(pSound->GetBuffer()->SetFrequency(2.0f));
    g_Log.Close();
    EXPECT_NE(logDir.Read("log.txt").find(" - m_pDSB->SetFrequency( u32DSFreq ) hr=2"), std::string::npos);
    g_Log.Release();
}

TEST_F(SoundTest, ASoundWhoseVoicesCannotBeMadeFailsAndLeavesNothingBehind) {
    // A 3D voice must be mono.
    EXPECT_FATAL(Load<CSound3D>("Sound3D Wide Asset_Type Level SoundFile Wide NumBuffers 2\n"),
                 "Unable to intialize object from: Sounds.txt of type class CSound3D");
    EXPECT_EQ(m_pDevice->LiveVoices(), 0);
    CSoundFile* pFile = nullptr;
    g_Assets.GetAsset("Wide", pFile);
    // The samples are freed after a failure too, not only once voices hold them.
    EXPECT_EQ(pFile->m_bReady, 0);

    // Running out of voices half-way releases the ones already made.
    m_pDevice->SetVoiceLimit(2);
    EXPECT_FATAL(Load<CSound2D>("Sound2D Many Asset_Type Menu SoundFile tone NumBuffers 3\n"),
                 "Unable to intialize object from: Sounds.txt of type class CSound2D");
    // The third voice was over the limit, and the two made before it are gone again.
    EXPECT_EQ(m_pDevice->LiveVoices(), 0);
}

// Files that other programs write in formats the game does not play: the
// failure names the file and its format, so a player knows what to save
// it as.
TEST_F(SoundTest, AFileRefusedForItsFormatIsNamedInTheLogWithItsFormat) {
    TempDir logDir;
    ASSERT_TRUE(g_Log.Open((logDir.Path() / "log.txt").string()));
    // Plain 16-bit PCM in the extensible form: 22 more bytes that name the
    // channels and PCM as the sub-format.
    const std::string extensible =
        WaveBuilder()
            .Chunk("fmt ", WaveBuilder::U16(0xFFFE) + WaveBuilder::U16(2) + WaveBuilder::U32(96000) +
                               WaveBuilder::U32(384000) + WaveBuilder::U16(4) + WaveBuilder::U16(16) +
                               WaveBuilder::U16(22) + WaveBuilder::U16(16) + WaveBuilder::U32(3) +
                               std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16))
            .Data(std::string(400, '\0'))
            .Build();
    // One refused file: the kind selects a 2D or 3D sound, and an empty wave means the file is
    // already loaded by SetUp().
    struct Case {
        const char* file;
        std::string wave;
        const char* kind;
        const char* format;
    };
    // The last case is ordinary 16-bit PCM, refused only because a 3D voice must be mono; its text
    // therefore has to report the 2 channels.
    const Case cases[] = {
        {"hires.wav", extensible, "Sound2D", "format tag 65534 (extensible), 2 channels, 16 bits, 96000 samples per second"},
        {"deep.wav", WaveBuilder().Fmt(2, 44100, 24).Data(std::string(600, '\0')).Build(), "Sound2D",
         "format tag 1 (PCM), 2 channels, 24 bits, 44100 samples per second"},
        {"float.wav", WaveBuilder().Fmt(1, 48000, 32, 3).Data(std::string(400, '\0')).Build(), "Sound2D",
         "format tag 3 (IEEE float), 1 channel, 32 bits, 48000 samples per second"},
        {"ulaw.wav", WaveBuilder().Fmt(1, 8000, 8, 7).Data(std::string(400, '\0')).Build(), "Sound3D",
         "format tag 7 (mu-law), 1 channel, 8 bits, 8000 samples per second"},
        {"adpcm.wav", WaveBuilder().Fmt(1, 22050, 4, 0x11).Data(std::string(400, '\0')).Build(), "Sound2D",
         "format tag 17 (ADPCM), 1 channel, 4 bits, 22050 samples per second"},
        {"wide.wav", "", "Sound3D", "format tag 1 (PCM), 2 channels, 16 bits, 22050 samples per second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The asset takes the file name up to the dot: hires.wav gives the sound file "hires" and
        // the sound "Play_hires". For wide.wav this finds the fixture's "Wide", again regardless
        // of case.
        const std::string name = std::string(c.file).substr(0, std::string(c.file).find('.'));
        if (!c.wave.empty()) {
            m_Dir.Write(std::string("Sounds/") + c.file, c.wave);
            m_Dir.Write("More.txt", "SoundFile " + name + " Asset_Type Game Filename " + c.file + "\n");
            LoadAssetFile<CSoundFile>("More.txt");
        }
        const std::string kind = c.kind;
        const std::string block = kind + " Play_" + name + " Asset_Type Menu SoundFile " + name + " NumBuffers 1\n";
        // Both branches are cast to void because the two Load() calls return unrelated pointer
        // types, which a conditional expression cannot combine.
        EXPECT_FATAL(kind == "Sound3D" ? (void)Load<CSound3D>(block) : (void)Load<CSound2D>(block),
                     "Unable to intialize object from: Sounds.txt of type class C" + kind);
        // The expected text ends with the semicolon after the format, so the whole format is
        // checked while the advice that follows stays free to change.
        const std::string line = std::string("sound file <") + c.file + "> of sound <Play_" + name +
                                 "> cannot be played: " + c.format + "; ";
        EXPECT_NE(logDir.Read("log.txt").find(line), std::string::npos) << "no line \"" << line << "\" in the log";
    }
    g_Log.Close();
    g_Log.Release();
}

TEST_F(SoundTest, IncompleteSoundBlocksAndUnloadedSoundsGiveNoVoice) {
    CSound2D sound;
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    // NumBuffers is left out here, so Init() simply returns false and the sound stays without
    // voices.
    m_Dir.Write("Bad.txt", "Sound2D Click Asset_Type Menu SoundFile tone\n");
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Open("Bad.txt", ASSET_SCRIPT_SEPARATORS));
    EXPECT_FALSE(sound.Init(buffer));  // no voices asked for
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    m_Dir.Write("Missing.txt", "Sound2D Click Asset_Type Menu SoundFile nothing NumBuffers 1\n");
    CDataBuffer missing;
    ASSERT_TRUE(missing.Open("Missing.txt", ASSET_SCRIPT_SEPARATORS));
    CSound2D other;
    // An unknown sound file is a fatal error, unlike the missing NumBuffers above.
    EXPECT_FATAL(other.Init(missing), "Unable to find asset \"nothing\" of type <class CSoundFile>");
}

}  // namespace
