/*
 * Feeds small dialog and campaign scripts through the asset loader and checks the objects that
 * come out, then does the same with the scripts shipped with the game. A script is put into a
 * temporary working directory, loaded by its bare file name and looked up by asset name in the
 * global store, which the fixture empties at the end. Campaigns refer to dialogs by name, so the
 * dialogs have to be loaded first. Malformed scripts must end in a fatal error with the expected
 * text.
 */
#include "Application/Campaign.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Application/Dialog.h"
#include "Application/LoadAssetFile.h"
#include "Core/AssetStore.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

// Holds the file name that LoadCampaign writes, so renaming that file changes the text to expect.
const char* const kCampaignLoadError = "Unable to intialize object from: Campaigns.txt of type class CCampaign";

// Dialog and campaign scripts in a folder of their own, loaded as the
// start-up loads them.
class CampaignTest : public ::testing::Test {
protected:
    // The store is global and outlives the fixture, so assets left in it would still be there for
    // the next test in the same process.
    ~CampaignTest() override { g_Assets.FreeAll(); }

    // The returned pointer belongs to the store and dangles after FreeAll. The type of pAsset
    // tells GetAsset which class of asset to look for, along with the name.
    template <class T>
    T* LoadFirst(const std::string& file, const std::string& script, const std::string& name) {
        m_Dir.Write(file, script);
        LoadAssetFile<T>(file);
        T* pAsset = nullptr;
        g_Assets.GetAsset(name, pAsset);
        return pAsset;
    }
    CDialog* LoadDialogs(const std::string& script, const std::string& name = "Hello") {
        return LoadFirst<CDialog>("Dialog.txt", script, name);
    }
    // The body follows a fixed header, so "Stage One" is loaded as "Campaign Run Asset_Type Game
    // Stage One". Dialogs named in the body must already be in the store.
    CCampaign* LoadCampaign(const std::string& body) {
        return LoadFirst<CCampaign>("Campaigns.txt", "Campaign Run Asset_Type Game " + body, "Run");
    }

    TempDir m_Dir;
    // Declared after m_Dir because it is built from that folder's path; it is also destroyed
    // first, while the folder object still exists.
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

TEST_F(CampaignTest, ADialogHandsOutItsLinesInOrderOnce) {
    CDialog* pDialog = LoadDialogs("Dialog Hello Asset_Type Game Jake \"Hi.\" TheMan \"Boss.\" NONE \"...\"");
    ASSERT_NE(pDialog, nullptr);
    // Jake, TheMan and NONE come out as 9, 10 and 16. NONE is a speaker with a line of its own
    // here, not an end mark.
    const int32_t speakers[] = {9, 10, 16};
    const char* texts[] = {"Hi.", "Boss.", "..."};
    for (int i = 0; i < 3; ++i) {
        const DialogLine* pLine = pDialog->GetNextLine();
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->m_s32Speaker, speakers[i]);
        EXPECT_EQ(pLine->m_strText, texts[i]);
    }
    EXPECT_EQ(pDialog->GetNextLine(), nullptr);
    // Asking again past the end must not wrap round to the first line.
    EXPECT_EQ(pDialog->GetNextLine(), nullptr);
}

TEST_F(CampaignTest, ADialogFailsOnAnUnknownSpeakerOrMoreLinesThanItsCounter) {
    // Speakers are exact: "jake" is no one.
    EXPECT_FATAL(LoadDialogs("Dialog Hello Asset_Type Game Jake \"Hi.\" jake \"Hi?\""),
                 "Unable to intialize object from: Dialog.txt of type class CDialog");
    // Drops whatever the failed load left behind before the name Hello is used again.
    g_Assets.FreeAll();
    std::string lines;
    // 256 is the first count that 8 bits cannot hold: 255 + 1 would wrap to 0.
    for (int i = 0; i < 256; ++i) lines += " Jake \"line\"";
    EXPECT_FATAL(LoadDialogs("Dialog Hello Asset_Type Game" + lines),
                 "Unable to intialize object from: Dialog.txt of type class CDialog");
}

TEST_F(CampaignTest, StagesStartFromTheDefaultsAndTakeTheirKeywords) {
    // DialogPre and DialogPost are resolved while the campaign loads, so both dialogs go in first.
    LoadDialogs("Dialog Hello Asset_Type Game Jake \"Hi.\" Dialog Bye Asset_Type Game Jake \"Bye.\"");
    // Stage opens a new stage and the keywords after it apply to that stage until the next one.
    // Enemy, AICoef and StrengthCoef take a slot index before their value: "StrengthCoef 7 2.5"
    // sets slot 7 to 2.5.
    CCampaign* pCampaign = LoadCampaign(
        "Title \"The Run\" Quote \"Go.\" QuoteOrigin \"Someone\"\n"
        "Stage One Level \"Broken Moon\" Player Jessica Difficulty 0.5 RoundLength 60000 Kills 3 Respawns 2\n"
        "  RespawnTime 1500 Points 7 DialogPre Hello DialogPost Bye\n"
        "Stage Two\n"
        "Stage Three Enemy 0 Razor Enemy 1 Beth AICoef 1 1.5 Enemy 2 Laura AICoef 2 10 StrengthCoef 7 2.5\n");
    ASSERT_NE(pCampaign, nullptr);
    EXPECT_EQ(pCampaign->m_strTitle, "The Run");
    EXPECT_EQ(pCampaign->m_strQuote, "Go.");
    EXPECT_EQ(pCampaign->m_strQuoteOrigin, "Someone");
    ASSERT_EQ(pCampaign->m_Stages.size(), 3u);

    const CampaignStage& one = pCampaign->m_Stages[0];
    EXPECT_EQ(one.m_strName, "One");
    EXPECT_EQ(one.m_Settings.m_strLevel, "Broken Moon");
    EXPECT_EQ(one.m_Settings.m_strPlayerShip, "Jessica");
    EXPECT_EQ(one.m_Settings.m_fDifficulty, 0.5f);
    EXPECT_EQ(one.m_Settings.m_s32RoundLength, 60000);
    EXPECT_EQ(one.m_Settings.m_s32KillLimit, 3);
    EXPECT_EQ(one.m_Settings.m_s32RespawnLimit, 2);
    EXPECT_EQ(one.m_Settings.m_s32RespawnTime, 1500);
    EXPECT_EQ(one.m_Settings.m_s32Points, 7);
    ASSERT_NE(one.m_pIntroDialog, nullptr);
    EXPECT_EQ(one.m_pIntroDialog->m_strName, "Hello");
    ASSERT_NE(one.m_pOutroDialog, nullptr);
    EXPECT_EQ(one.m_pOutroDialog->m_strName, "Bye");

    // A stage without keywords keeps every default.
    const GameSettings& two = pCampaign->m_Stages[1].m_Settings;
    EXPECT_EQ(two.m_strLevel, "End of Space");
    EXPECT_EQ(two.m_s32KillLimit, 1);
    EXPECT_EQ(two.m_u8Team[0], 0);
    EXPECT_EQ(two.m_u8Team[7], 1);
    EXPECT_EQ(two.m_strOpponentShips[3], "NONE");
    EXPECT_EQ(two.m_fStrengthCoefficient[5], 1.0f);
    // A slot without an enemy has no skill at all; the base of 25 comes in only where an enemy is
    // named.
    EXPECT_EQ(two.m_s32AISkill[0], 0);
    EXPECT_EQ(pCampaign->m_Stages[1].m_pIntroDialog, nullptr);

    // On the third stage (index 2) an enemy has skill 25 + 1.5 x 2, truncated.
    const GameSettings& three = pCampaign->m_Stages[2].m_Settings;
    EXPECT_EQ(three.m_strOpponentShips[0], "Razor");
    EXPECT_EQ(three.m_s32AISkill[0], 28);
    // AICoef multiplies the stage's value: 28 x 1.5 = 42 here, and 28 x 10 = 280 in slot 2, which
    // is cut to 100.
    EXPECT_EQ(three.m_s32AISkill[1], 42);
    EXPECT_EQ(three.m_s32AISkill[2], 100);  // held to the skill scale
    EXPECT_EQ(three.m_fStrengthCoefficient[7], 2.5f);
}

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
struct LoadErrorCase {
    const char* name;
    std::string body;
};

class CampaignLoadErrorTest : public CampaignTest, public ::testing::WithParamInterface<LoadErrorCase> {};

TEST_P(CampaignLoadErrorTest, FailsTheLoad) { EXPECT_FATAL(LoadCampaign(GetParam().body), kCampaignLoadError); }

// Each body breaks one rule: a stage setting needs an open stage, a campaign needs at least one
// stage, slots run from 0 to 7, and an unknown keyword is an error instead of being skipped.
INSTANTIATE_TEST_SUITE_P(Table, CampaignLoadErrorTest,
                         ::testing::Values(LoadErrorCase{"StageKeywordBeforeAStage", "Level \"End of Space\""},
                                           LoadErrorCase{"NoStage", "Title \"Empty\""},
                                           LoadErrorCase{"IndexAboveSeven", "Stage One Enemy 8 Razor"},
                                           LoadErrorCase{"UnknownKeyword", "Stage One Banana 3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CampaignTest, TooManyStagesOrAMissingDialogFail) {
    std::string stages;
    for (int i = 0; i < 256; ++i) stages += " Stage S";
    EXPECT_FATAL(LoadCampaign(stages), kCampaignLoadError);
    g_Assets.FreeAll();
    // With Hello loaded, the lookup of Nowhere fails on the name and not because the store has no
    // dialogs. The failure carries the lookup's own message, not kCampaignLoadError.
    LoadDialogs("Dialog Hello Asset_Type Game Jake \"Hi.\"");
    EXPECT_FATAL(LoadCampaign("Stage One DialogPre Nowhere"),
                 "Unable to find asset \"Nowhere\" of type <class CDialog>");
}

TEST_F(CampaignTest, TheShippedCampaignHasThreeStagesWithBothDialogs) {
    // The game folder the build lays out: an absolute path, unlike a
    // source file's own name under a build with relative paths.
    const std::filesystem::path content = std::filesystem::path(QUORVEX_GAME_DIR) / "Scripts";
    // Copied into the temporary folder because the loads below use bare file names, which resolve
    // against the working directory.
    std::filesystem::copy_file(content / "Dialog.txt", m_Dir.Path() / "Dialog.txt");
    std::filesystem::copy_file(content / "Campaigns.txt", m_Dir.Path() / "Campaigns.txt");
    LoadAssetFile<CDialog>("Dialog.txt");
    LoadAssetFile<CCampaign>("Campaigns.txt");
    CCampaign* pCampaign = nullptr;
    g_Assets.GetAsset("Jessica", pCampaign);
    ASSERT_EQ(pCampaign->m_Stages.size(), 3u);
    for (const CampaignStage& stage : pCampaign->m_Stages) {
        EXPECT_NE(stage.m_pIntroDialog, nullptr) << stage.m_strName;
        EXPECT_NE(stage.m_pOutroDialog, nullptr) << stage.m_strName;
        EXPECT_EQ(stage.m_Settings.m_strPlayerShip, "Jessica");
    }
    EXPECT_FALSE(pCampaign->m_strQuote.empty());
}

}  // namespace
