// The HUD components the default pack ships: every slot name has its
// component, with the frames, rows and colours the HUD draws with, and all
// of them draw on a 1024 x 768 screen without a failed draw.
#include <filesystem>

#include "Application/LoadAssetFile.h"
#include "Core/Log.h"
#include "Definitions/HUDNames.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponentScripts.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDShipStatusComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "ShippedHUDFixture.h"
#include "Sound/Sound.h"
#include "Support/FatalErrorHook.h"

namespace {

// The components are looked up by name and drawn one by one, without a CHUD around them. A name
// that Find cannot supply is skipped, so one missing component does not keep the later ones from
// being checked. The draws give no result to test here; the log, read at the end, is what tells
// whether one of them failed.
TEST_F(ShippedHUDTest, EverySlotHasItsComponentAndEachDrawsCleanly) {
    for (const char* name : HUD_BOX_NAMES)
        if (auto* box = Find<CHUDComponent>(name)) box->Draw();
    for (const char* name : HUD_PORTRAIT_NAMES) {
        auto* portrait = Find<CHUDComponent>(name);
        if (!portrait) continue;
        EXPECT_EQ(Frames(portrait->m_pImage), 3u) << name << " blinks";
        portrait->Draw();
    }
    for (const char* name : HUD_SIMPLE_TEXT_NAMES)
        if (auto* text = Find<CHUDSimpleTextComponent>(name)) text->Draw();
    for (const char* name : HUD_NUMBER_STRING_NAMES) {
        auto* number = Find<CHUDNumberStringComponent>(name);
        if (!number) continue;
        EXPECT_EQ(Frames(number->m_pDigits), 13u) << name;
        // A negative value with a fraction takes the draw beyond the plain digits of the strip.
        number->SetValue(-12.5f);
        number->Draw();
    }
    for (const char* name : HUD_STATUS_BAR_NAMES) {
        auto* bar = Find<CHUDStatusBarComponent>(name);
        if (!bar) continue;
        // The maximum has to be in place before the value: SetValueNow clamps to it and works out
        // the shown length as a share of it, here 60 of 100.
        bar->m_fMaximum = 100.0f;
        bar->SetValueNow(60.0f);
        // With no scaling at 1024 x 768 the full length equals the image's own width; at 800 x 600
        // the two would differ.
        EXPECT_EQ(bar->m_s32FullLength, static_cast<int32_t>(bar->m_pBarImage->m_u32Width)) << name;
        bar->Draw();
    }
    HUDShipStatusView ship;
    // A half-full shield (1 of 2) gives the parts a colour between empty and full.
    ship.m_fShieldEnergy = 1.0f;
    ship.m_fShieldMax = 2.0f;
    for (const char* name : HUD_SHIP_STATUS_NAMES) {
        auto* status = Find<CHUDShipStatusComponent>(name);
        if (!status) continue;
        EXPECT_EQ(Frames(status->m_pImage), 6u) << name;
        status->DrawShip(&ship);
    }
    if (auto* box = Find<CHUDTextBoxComponent>(HUD_INFOBOX_NAME)) {
        // Eight lines, each meant to wrap, put more into the box than eight rows of text.
        for (int i = 0; i < 8; ++i) box->AddCharacterMessage(uint32_t(i), "A line long enough to need wrapping in the box");
        box->Draw();
    }
    if (auto* input = Find<CHUDTextInputComponent>(HUD_TEXTINPUT_NAME)) input->Draw();
    if (auto* weapons = Find<CHUDTextTableComponent>(HUD_WEAPONLIST_NAME)) {
        // Five rows, one for each weapon bank shown. The eight colours are four row states plus
        // the same four again for banks outside the active group, so the highest index used is 3 +
        // 4 = 7.
        EXPECT_EQ(weapons->m_u32NumRows, 5u);
        EXPECT_GE(weapons->m_u32NumColumns, 3u);
        EXPECT_EQ(weapons->m_u32NumColors, 8u);
        EXPECT_EQ(Frames(weapons->m_pIcons), 3u);
        // Rows without a weapon carry -1 and show no icon; giving all of them 2 draws the last of
        // the three icon frames in every row.
        for (int16_t& icon : weapons->m_RowIcon) icon = 2;
        weapons->Draw();
    }
    if (auto* scores = Find<CHUDTextTableComponent>(HUD_SCORELIST_NAME)) {
        // Nine rows hold the heading and eight slots. Colour index 6 is the heading's, which is
        // why seven colours are needed.
        EXPECT_GE(scores->m_u32NumRows, 9u);
        EXPECT_GE(scores->m_u32NumColumns, 7u);
        EXPECT_EQ(scores->m_u32NumColors, 7u);
        scores->Draw();
    }
    if (auto* radar = Find<CHUDRadarComponent>(HUD_RADAR_NAME)) {
        HUDRadarView view;
        // Slot 0 is the own ship and gives the radar its orientation, so it needs a matrix; the
        // other ship needs only a position, here ahead and to the left.
        view.m_Ships[0].m_bPresent = view.m_Ships[1].m_bPresent = true;
        view.m_Ships[0].m_World = plat::MatrixIdentity();
        view.m_Ships[1].m_Position = {50, 0, -100};
        radar->DrawShips(view, 0, 1);
    }
    // Text draws only queue requests, so the queue is flushed before the log is closed and read;
    // otherwise a failure while drawing text would come too late to be seen.
    g_TextMaster.Flush();
    g_Log.Release();
    EXPECT_EQ(m_Dir.Read("log.txt").find("CDisplayObject2D::Draw"), std::string::npos) << m_Dir.Read("log.txt");
}

TEST_F(ShippedHUDTest, TheShippedLayoutBindsEverySlotToItsNamedComponent) {
    CHUD* hud = LoadHUD();
    ASSERT_TRUE(hud);
    // Reading stops at the first keyword the HUD does not take, so an empty next token means the
    // whole layout was consumed.
    EXPECT_EQ(m_strNextToken, "");
    // The null check comes before the name is read through the pointer. ASSERT_TRUE leaves only
    // this lambda, so a hole in one array still lets the other arrays be checked.
    const auto expectBound = [](const auto& slots, const auto& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(slots[i]) << names[i];
            EXPECT_EQ(slots[i]->m_strName, names[i]);
        }
    };
    expectBound(hud->m_pBoxes, HUD_BOX_NAMES);
    expectBound(hud->m_pPortraits, HUD_PORTRAIT_NAMES);
    expectBound(hud->m_pNumberStrings, HUD_NUMBER_STRING_NAMES);
    expectBound(hud->m_pStatusBars, HUD_STATUS_BAR_NAMES);
    expectBound(hud->m_pShipStatus, HUD_SHIP_STATUS_NAMES);
    expectBound(hud->m_pSimpleTexts, HUD_SIMPLE_TEXT_NAMES);
    EXPECT_TRUE(hud->m_FurtherTexts.empty());
    ASSERT_TRUE(hud->m_pMessageBox && hud->m_pChatLine && hud->m_pWeaponList && hud->m_pScoreList && hud->m_pRadar);
    EXPECT_EQ(hud->m_pScoreList->m_strName, HUD_SCORELIST_NAME);
    EXPECT_EQ(hud->m_pWeaponList->m_strName, HUD_WEAPONLIST_NAME);
    // The tag area keeps 16 pixels clear on each side: 1024 - 16 = 1008 and 768 - 16 = 752.
    EXPECT_EQ(hud->m_fTagRect, (std::array<float, 4>{16, 16, 1008, 752}));
    EXPECT_EQ(hud->m_u32MeterColors[2], 0xFFFF3C28u) << "hull colour 3";
    EXPECT_EQ(hud->m_s32TopTeamScoreY, 440);
    EXPECT_TRUE(hud->m_bPortraitTimeout);
    EXPECT_TRUE(hud->m_bFocusInfo);
}

TEST_F(ShippedHUDTest, VerifyWantsTheListsImagesAndGenericPortraitTheHUDDraws) {
    // Each case swaps one piece of the layout's text. The lock-on cursor shows frame 1 while
    // sliding in and frame 0 once locked, so an image with a single frame cannot serve.
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"    HUD_Portrait HUD_PORTRAIT\n", ""},
        {"    HUD_Radar HUD_RADAR\n", ""},
        {"    HUD_LockOnCursor HUDLockOn", "    HUD_LockOnCursor HUDBlip"},  // one frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Two checks in one: the load has to come back with null, and it has to do so without
        // raising a fatal error.
        EXPECT_EQ(CatchFatalError([&] { EXPECT_EQ(LoadHUD(c.from, c.to), nullptr); }), kNoFatalError);
    }
    // The lists are filled with 9 score rows and 8 weapon-row colours; the
    // newest component of a name is the one bound.
    ASSERT_TRUE(Load<CHUDTextTableComponent>(
        "HUD_TextTable HUD_SCORELIST Asset_Type Game Font Arial 13 Column_Width 9 Rows 8 Columns 7 Num_Colors 7"));
    EXPECT_EQ(LoadHUD(), nullptr);
    ASSERT_TRUE(Load<CHUDTextTableComponent>(
        "HUD_TextTable HUD_SCORELIST Asset_Type Game Font Arial 13 Column_Width 9 Rows 9 Columns 7 Num_Colors 7"));
    // A list with enough rows makes the layout load again. Without this step the null expected
    // below could still come from the short score list.
    EXPECT_TRUE(LoadHUD());
    ASSERT_TRUE(Load<CHUDTextTableComponent>("HUD_TextTable HUD_WEAPONLIST Asset_Type Game Font Arial 13 "
                                             "Column_Width 9 Rows 5 Columns 3 Num_Colors 7 Icons HUDWeaponIcons 0"));
    EXPECT_EQ(LoadHUD(), nullptr);
}

TEST_F(ShippedHUDTest, ANameOfNoSlotEndsTheBlockAtItsKeywordAndEmptyPortraitsTakeTheGenericOne) {
    CHUD* hud = LoadHUD("    HUD_Portrait HUD_PORTRAIT_BETH\n", "");
    ASSERT_TRUE(hud);
    // With its line gone from the layout, slot 1 holds the very pointer of slot 0, while slot 2
    // keeps its own portrait.
    EXPECT_EQ(hud->m_pPortraits[1], hud->m_pPortraits[0]);
    EXPECT_NE(hud->m_pPortraits[2], hud->m_pPortraits[0]);

    // The lower-case name matches no slot, so reading ends there and the keyword is left as the
    // next token. The load still succeeds, but the 999 behind it is never reached and the score
    // line stays at 0.
    hud = LoadHUD("    HUD_TopTeamScoreY 440", "    HUD_Component hud_meter_box HUD_TopTeamScoreY 999");
    ASSERT_TRUE(hud);
    EXPECT_EQ(m_strNextToken, "HUD_Component");
    EXPECT_EQ(hud->m_s32TopTeamScoreY, 0);

    // A HUD_SimpleText line does not end the block: the keyword after its name is read and sets 7.
    hud = LoadHUD("    HUD_TopTeamScoreY 440", "    HUD_SimpleText HUD_REDTEAMSCORE_LABEL HUD_TopTeamScoreY 7");
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->m_s32TopTeamScoreY, 7);
}

TEST_F(ShippedHUDTest, LayoutForScreenScalesComponentsImagesAndTheTagEdges) {
    CHUD* hud = LoadHUD();
    ASSERT_TRUE(hud);
    DisplayModeRecord mode;
    mode.m_u16Width = 800;
    mode.m_u16Height = 600;
    mode.m_u8BitsPerPixel = 32;
    ASSERT_TRUE(g_Display.SetDisplayMode(mode));
    // The scale comes from the current display mode, so the mode is set first: 800 / 1024 and 600
    // / 768 are both 0.78125.
    hud->LayoutForScreen();
    EXPECT_EQ(CHUDComponent::m_fScaleX, 0.78125f);
    EXPECT_EQ(CHUDComponent::m_fScaleY, 0.78125f);
    EXPECT_EQ(hud->m_pBoxes[0]->m_s32ScreenY, 513) << "656 x 0.78125 = 512.5";
    // Tag edges keep their fractions (16 x 0.78125 = 12.5), unlike component positions, which are
    // rounded to whole pixels.
    EXPECT_EQ(hud->m_fTagRectPixels, (std::array<float, 4>{12.5f, 12.5f, 787.5f, 587.5f}));
    EXPECT_EQ(hud->m_fArrowHalfWidth, 8 * 0.78125f);
    EXPECT_EQ(hud->m_fTagHalfHeight, 12 * 0.78125f);
    EXPECT_EQ(hud->m_pTags[3]->m_VectScale.x, 0.78125f);
    // 164 x 0.78125 = 128.125, kept as a whole 128.
    EXPECT_EQ(hud->m_pStatusBars[0]->m_s32FullLength, 128) << "164 scaled";
}

}  // namespace
