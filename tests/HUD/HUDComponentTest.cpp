/*
 * Loads HUD components from script snippets and checks parsing, frame animation, scaling, copying
 * and text drawing. Load gives null for a refused block, and m_strNextToken shows where reading
 * stopped. The tests then move the clock and call Update, set the scale factors and call Rescale,
 * or call Draw and read back the queued sprites or texts. The scale factors are static and the
 * strip is one image object, so a change made through one component reaches the others that use
 * them.
 */
#include "HUD/HUDComponent.h"

#include "HUD/HUDSimpleTextComponent.h"
#include "HUDFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

class HUDComponentTest : public HUDTest {
protected:
    // Three frames of 8 by 8; the animation tests count on the wrap after frame 2.
    HUDComponentTest() { m_pStrip = Image("Strip", 8, 8, 3); }
    CDisplayObject2D* m_pStrip = nullptr;
};

// Keywords apply in script order, so the later Visible 1 wins over the earlier Visible 0. The
// second HUD_Component ends the block and is left for the next reader.
TEST_F(HUDComponentTest, ReadsBaseKeywordsAndEndsAtTheFirstUnknownToken) {
    CHUDComponent* box = Load<CHUDComponent>(
        "HUD_Component Box Asset_Type Game DisplayObject2D Strip Pos -5 12 Visible 0 Frame_Durations 100 0 7 "
        "Visible 1 HUD_Component Next");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->m_strName, "Box");
    EXPECT_EQ(box->m_pImage, m_pStrip);
    EXPECT_EQ(box->m_s32BaseX, -5);
    EXPECT_EQ(box->m_s32ScreenY, 12);
    EXPECT_EQ(box->m_FrameDurations, (std::vector<uint32_t>{100, 0, 7}));
    EXPECT_TRUE(box->m_bAnimated);
    EXPECT_TRUE(box->m_bVisible) << "the durations end at the next keyword";
    EXPECT_EQ(m_strNextToken, "HUD_Component");
}

// The image must already be loaded when Frame_Durations is read. An empty list is accepted and
// leaves the component still, and five durations on a strip of three frames still animate just
// three.
TEST_F(HUDComponentTest, FrameDurationsNeedAnImageAndAnimateOnlyItsFrames) {
    EXPECT_EQ(Load<CHUDComponent>("HUD_Component Box Asset_Type Game Frame_Durations 100"), nullptr);
    EXPECT_EQ(Load<CHUDComponent>("HUD_Component Box Frame_Durations 100 DisplayObject2D Strip"), nullptr)
        << "no asset type";

    CHUDComponent* empty = Load<CHUDComponent>("HUD_Component Box Asset_Type Game DisplayObject2D Strip Frame_Durations");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->m_bAnimated);
    AdvanceMs(1000);
    empty->Update();
    EXPECT_EQ(empty->m_u16CurrentFrame, 0);

    CHUDComponent* longer = Load<CHUDComponent>(
        "HUD_Component Box Asset_Type Game DisplayObject2D Strip Frame_Durations 10 10 10 10 10");
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->m_u32NumFrames, 3u);
    // Starts frame 0 now, so each step of 10 ms below is one whole duration and the third wraps to
    // frame 0.
    longer->m_u32LastFrameMs = NowMs();
    for (int frame : {1, 2, 0, 1}) {
        AdvanceMs(10);
        longer->Update();
        EXPECT_EQ(longer->m_u16CurrentFrame, frame);
        EXPECT_EQ(m_pStrip->m_u16CurrentFrame, frame);
    }
}

TEST_F(HUDComponentTest, FrameStepsSkipWholeCyclesAndZeroDurationsStepOncePerUpdate) {
    CHUDComponent* box =
        Load<CHUDComponent>("HUD_Component Box Asset_Type Game DisplayObject2D Strip Frame_Durations 100 200 300");
    ASSERT_TRUE(box);
    box->m_u32LastFrameMs = NowMs();
    AdvanceMs(4000000000u);  // 6666666 cycles of 600 ms, and 400 ms
    box->Update();
    // Of the 400 ms left, frame 0 takes 100 and frame 1 takes 200, which leaves 100 ms spent in
    // frame 2. The last-frame time keeps that rest, so no time is lost. Going frame by frame
    // instead would take about 20 million steps.
    EXPECT_EQ(box->m_u16CurrentFrame, 2);
    EXPECT_EQ(NowMs() - box->m_u32LastFrameMs, 100u);

    CHUDComponent* instant =
        Load<CHUDComponent>("HUD_Component Box Asset_Type Game DisplayObject2D Strip Frame_Durations 0 0 0");
    ASSERT_TRUE(instant);
    // The clock stands still in this loop. A cycle of 0 ms can neither be divided by nor used up,
    // so each update moves on by a single frame.
    for (int frame : {1, 2, 0}) {
        instant->Update();
        EXPECT_EQ(instant->m_u16CurrentFrame, frame);
    }

    box->m_bVisible = 0;
    AdvanceMs(100);
    box->Update();
    EXPECT_EQ(box->m_u16CurrentFrame, 2) << "hidden components do not animate";
}

TEST_F(HUDComponentTest, ScaledPositionsRoundHalfUpExceptAtScaleOne) {
    CHUDComponent* box = Load<CHUDComponent>("HUD_Component Box Asset_Type Game DisplayObject2D Strip Pos 101 33");
    ASSERT_TRUE(box);
    // At scale 1 the base position is taken over unchanged.
    box->Rescale();
    EXPECT_EQ(box->m_s32ScreenX, 101);
    CHUDComponent::m_fScaleX = 1.25f;  // 1280 wide
    CHUDComponent::m_fScaleY = 0.78125f;  // 600 high
    // A half is added before the fraction is cut: 101 x 1.25 + 0.5 = 126.75 gives 126, and 33 x
    // 0.78125 + 0.5 = 26.28 gives 26.
    box->Rescale();
    EXPECT_EQ(box->m_s32ScreenX, 126);  // 126.25
    EXPECT_EQ(box->m_s32ScreenY, 26);   // 25.78
    EXPECT_EQ(m_pStrip->m_VectScale.x, 1.25f);
    // SetScreenPos scales its arguments but leaves the base position alone, while SetY stores a
    // new base and scales that: 64 x 0.78125 = 50.
    box->SetScreenPos(10, 10);
    EXPECT_EQ(box->m_s32BaseX, 101);
    EXPECT_EQ(box->m_s32ScreenX, 13);  // 12.5 + 0.5
    box->SetY(64);
    EXPECT_EQ(box->m_s32BaseY, 64);
    EXPECT_EQ(box->m_s32ScreenY, 50);

    // Empties the sprite queue, so the next take holds this one Draw alone.
    TakeSprites();
    box->Draw();
    const auto sprites = TakeSprites();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x, 13.0f);
    EXPECT_EQ(sprites[0].w, 10.0f);  // 8 x 1.25
    box->m_bVisible = 0;
    box->Draw();
    EXPECT_TRUE(TakeSprites().empty());
}

TEST_F(HUDComponentTest, CopyFromTakesItsOwnDurations) {
    CHUDComponent* box =
        Load<CHUDComponent>("HUD_Component Box Asset_Type Game DisplayObject2D Strip Pos 4 5 Frame_Durations 5 6");
    ASSERT_TRUE(box);
    CHUDComponent copy;
    copy.CopyFrom(*box);
    // Changes the source after the copy: a shared list would now show 99 in the copy as well. The
    // image pointer, in contrast, is shared.
    box->m_FrameDurations[0] = 99;
    EXPECT_EQ(copy.m_FrameDurations, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(copy.m_pImage, m_pStrip);
    EXPECT_EQ(copy.m_s32BaseY, 5);
    EXPECT_TRUE(copy.m_bAnimated);
}

TEST_F(HUDComponentTest, TextKeywordsTakeOptionalAlphaAndFontFlags) {
    struct Case {
        const char* operands;
        uint8_t bold, italic, antialias;
        uint32_t color;
    };
    // Colours pack as alpha, red, green and blue from the top byte: 10 20 30 is 0A 14 1E, and a
    // fourth number is the alpha, 40 = 0x28, which is otherwise 255. Numbers after the font size
    // are bold, italic and antialias in that order; those left out stay 0, 0 and 1.
    const Case cases[] = {
        {"Font Arial 12 Text_Color 10 20 30", 0, 0, 1, 0xFF0A141E},
        {"Font Arial 12 1 Text_Color 10 20 30 40", 1, 0, 1, 0x280A141E},
        {"Font Arial 12 0 1 0 Text_Color 1 2 3 Visible 1", 0, 1, 0, 0xFF010203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands);
        auto* text = Load<CHUDSimpleTextComponent>(std::string("HUD_SimpleText T Asset_Type Game String \"Hi there\" ") +
                                                   c.operands);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->m_Font.m_Spec.m_strFaceName, "Arial");
        EXPECT_EQ(text->m_Font.m_u32ScriptSize, 12u);
        EXPECT_EQ(text->m_Font.m_Spec.m_bBold, c.bold);
        EXPECT_EQ(text->m_Font.m_Spec.m_bItalic, c.italic);
        EXPECT_EQ(text->m_Font.m_Spec.m_bAntialias, c.antialias);
        EXPECT_EQ(text->m_u32TextColor, c.color);
        EXPECT_EQ(text->m_strText, "Hi there");
        EXPECT_TRUE(text->m_Font.GetFont());
    }
    // A font size of zero refuses the whole block.
    EXPECT_EQ(Load<CHUDSimpleTextComponent>("HUD_SimpleText T Asset_Type Game Font Arial 0"), nullptr);
    EXPECT_EQ(Load<CHUDSimpleTextComponent>("HUD_Component T Asset_Type Game Font Arial 12"), nullptr)
        << "another class's block";
}

TEST_F(HUDComponentTest, SimpleTextIsQueuedAtItsScaledPlaceUnlessHiddenOrEmpty) {
    auto* text = Load<CHUDSimpleTextComponent>(
        "HUD_SimpleText T Asset_Type Game Pos 200 100 Font Arial 16 String Ready Text_Color 255 0 0");
    ASSERT_TRUE(text);
    // Half scale applies to the font as well as the place: size 16 becomes 8, and 200, 100 becomes
    // 100, 50.
    CHUDComponent::m_fScaleX = CHUDComponent::m_fScaleY = 0.5f;
    text->Rescale();
    EXPECT_EQ(text->m_Font.m_Spec.m_u32PointSize, 8u);
    text->Draw();
    // The draw with an empty string and the hidden one must queue nothing, so one request is left
    // of three draws.
    text->SetString("");
    text->Draw();
    text->SetString("Go");
    text->m_bVisible = 0;
    text->Draw();
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].m_pCachedText->m_strText, "Ready");
    EXPECT_EQ(queued[0].m_fX, 100.0f);
    EXPECT_EQ(queued[0].m_fY, 50.0f);
    EXPECT_EQ(queued[0].m_u32Color, 0xFFFF0000u);
}

TEST_F(HUDComponentTest, AFullTextQueueIsFlushedBeforeTheNextHUDText) {
    auto* text = Load<CHUDSimpleTextComponent>("HUD_SimpleText T Asset_Type Game Font Arial 12 String Last");
    ASSERT_TRUE(text);
    // Takes every slot, so there is no room for the component's own text.
    for (uint32_t i = 0; i < TEXT_REQUEST_SLOTS; ++i) ASSERT_TRUE(g_TextMaster.TextOut("x", 0, float(i), 0xFFFFFFFF));
    Device().StartRecording();
    // Draw has to flush the full queue first and then queue its text; otherwise the request would
    // be refused and the text lost.
    text->Draw();
    EXPECT_FALSE(Device().CallsOf(plat::NullCallKind::Draw).empty()) << "the full queue was drawn";
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].m_pCachedText->m_strText, "Last");
}

}  // namespace
