/*
 * Checks the text queue of the global g_TextMaster against a recording device. TextOut lays a
 * string out once per font in a cache and either queues a request or, with its last argument true,
 * draws at once; Flush then draws the queue grouped by colour and font and empties it. Requests
 * point into the string cache, and cached strings depend on their font, so much of the code checks
 * that eviction, clearing and a device reset keep those three in step. Tests restart the recording
 * before the calls they want to count.
 */
#include "Display/TextMaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Config.h"
#include "Display/FontTestDisplay.h"

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;

FontSpec TextSpec(uint32_t points, bool antialias = true) {
    FontSpec spec;
    spec.m_u32PointSize = points;
    spec.m_bAntialias = antialias ? 1 : 0;
    return spec;
}

class TextMasterTest : public FontTestDisplay {
protected:
    // Every test here reads what was drawn.
    void SetUp() override {
        ASSERT_TRUE(g_TextMaster.Create());
        Device().StartRecording();
    }
    void TearDown() override {
        g_TextMaster.Release();
        // The flag is global and would make later tests lose their fonts and strings at each
        // flush.
        g_bShowDebugInfo = 0;
    }
    std::vector<plat::NullCall> Draws() { return Device().CallsOf(plat::NullCallKind::Draw); }
    // Where the last draw put the first corner of its first glyph.
    const TextVertex& FirstVertexDrawn() {
        // This reads the start of the newest font's buffer, so it suits a test with one font that
        // has just drawn a single text.
        return *reinterpret_cast<const TextVertex*>(g_TextMaster.m_FontList.back()->m_pVertexBuffer->Data());
    }
};

TEST(TextMasterLife, NothingIsDrawnBeforeCreateOrWithoutADisplay) {
    // This test has no display fixture. Releasing first gives the global a known empty state
    // whatever ran before.
    g_TextMaster.Release();
    EXPECT_FALSE(g_TextMaster.Create());  // the display is not ready
    EXPECT_FALSE(g_TextMaster.TextOut("hello", 0, 0, RED));
    EXPECT_EQ(g_TextMaster.m_u32NumRequests, 0u);
    EXPECT_TRUE(g_TextMaster.m_FontList.empty());
}

TEST_F(TextMasterTest, NonNegativePositionsRoundToWholePixelsHalvesToEven) {
    // Negative positions pass through unrounded: 0.5 becomes 0, but -0.5 stays -0.5.
    const struct {
        float in, out;
    } cases[] = {{10.5f, 10.0f}, {11.5f, 12.0f}, {2.4f, 2.0f}, {2.6f, 3.0f}, {0.5f, 0.0f}, {-3.7f, -3.7f}, {-0.5f, -0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Drawing at once fills the vertex buffer here, without a flush.
        ASSERT_TRUE(g_TextMaster.TextOut("A", c.in, c.in, RED, g_DefaultFont, TEXT_ALL_CHARS, true));
        // The first corner is the glyph's bottom left, half a pixel up and
        // left of the pen's cell (8 x 17 at 13 points).
        EXPECT_FLOAT_EQ(FirstVertexDrawn().x, c.out - 0.5f);
        // For 10.5 the pen rounds to 10, so the bottom edge is 10 + 17 - 0.5 = 26.5.
        EXPECT_FLOAT_EQ(FirstVertexDrawn().y, c.out + 16.5f);
    }
}

TEST_F(TextMasterTest, FlushDrawsEachColourAndFontGroupInOrderOfFirstRequest) {
    const FontSpec small = TextSpec(13), large = TextSpec(20);
    // Text lengths tell the draws apart: n letters are 2n triangles.
    ASSERT_TRUE(g_TextMaster.TextOut("a", 0, 0, RED, small));
    ASSERT_TRUE(g_TextMaster.TextOut("bb", 0, 10, BLUE, small));
    ASSERT_TRUE(g_TextMaster.TextOut("ccc", 0, 20, RED, small));
    ASSERT_TRUE(g_TextMaster.TextOut("dddd", 0, 30, RED, large));
    ASSERT_TRUE(g_TextMaster.TextOut("eeeee", 0, 40, BLUE, small));
    ASSERT_TRUE(g_TextMaster.TextOut("ffffff", 0, 50, RED, small));
    EXPECT_EQ(g_TextMaster.m_u32NumRequests, 6u);
    EXPECT_TRUE(Draws().empty()) << "queued text waits for the flush";

    Device().StartRecording();
    g_TextMaster.Flush();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 6u);
    // The groups are red small (1, 3 and 6 letters), blue small (2 and 5) and red large (4).
    // Requests keep their own order inside a group, so the draw order differs from the request
    // order.
    const struct {
        uint32_t triangles, color;
        const FontSpec* font;
    } expected[] = {{2, RED, &small}, {6, RED, &small}, {12, RED, &small},
                    {4, BLUE, &small}, {10, BLUE, &small}, {8, RED, &large}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].primitiveCount, expected[i].triangles);
        EXPECT_EQ(draws[i].states.render[uint32_t(plat::RenderState::TextureFactor)], expected[i].color);
        EXPECT_EQ(draws[i].texture, g_TextMaster.GetFont(*expected[i].font)->m_pTexture.get());
        EXPECT_EQ(draws[i].states.vertexFormat, FVF_TEXT_VERTEX);
        // The Font block's states are in force.
        EXPECT_EQ(draws[i].states.render[uint32_t(plat::RenderState::ZEnable)], 0u);
        EXPECT_EQ(draws[i].states.render[uint32_t(plat::RenderState::AlphaBlendEnable)], 1u);
    }
    // The colour factor is set once per group.
    uint32_t factorSets = 0;
    for (const auto& call : Device().CallsOf(plat::NullCallKind::RenderState))
        if (call.a == uint32_t(plat::RenderState::TextureFactor)) ++factorSets;
    // Six draws in three groups need three colour changes, not six.
    EXPECT_EQ(factorSets, 3u);

    EXPECT_EQ(g_TextMaster.m_u32NumRequests, 0u);
    Device().StartRecording();
    // A flush empties the queue, so a second one has nothing to draw.
    g_TextMaster.Flush();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(TextMasterTest, EachTextIsLaidOutOncePerFont) {
    ASSERT_TRUE(g_TextMaster.TextOut("score", 0, 0, RED));
    ASSERT_TRUE(g_TextMaster.TextOut("score", 5, 5, BLUE));
    ASSERT_EQ(g_TextMaster.m_StringCache.size(), 1u);
    // Both requests share one cache entry, so the entry must stay where it is until they are
    // drawn.
    EXPECT_EQ(g_TextMaster.m_Requests[0].m_pCachedText, g_TextMaster.m_Requests[1].m_pCachedText);

    ASSERT_TRUE(g_TextMaster.TextOut("score", 0, 0, RED, TextSpec(13, false)));  // antialias alone: same font
    EXPECT_EQ(g_TextMaster.m_FontList.size(), 1u);
    EXPECT_EQ(g_TextMaster.m_StringCache.size(), 1u);

    ASSERT_TRUE(g_TextMaster.TextOut("score", 0, 0, RED, TextSpec(20)));
    ASSERT_TRUE(g_TextMaster.TextOut("Score", 0, 0, RED));
    EXPECT_EQ(g_TextMaster.m_FontList.size(), 2u);
    // The key is the exact text plus the font: "score" at 13 points, "score" at 20 and "Score" at
    // 13 make three entries.
    EXPECT_EQ(g_TextMaster.m_StringCache.size(), 3u);
    EXPECT_EQ(g_TextMaster.GetFont(TextSpec(13)), g_TextMaster.m_FontList.front().get());

    g_TextMaster.Flush();
    EXPECT_EQ(g_TextMaster.m_StringCache.size(), 3u) << "the cache outlives the frame";
    // Strings can go without their fonts, but not the other way round, as the clearing test below
    // shows.
    g_TextMaster.Clear(TEXT_CLEAR_STRINGS);
    EXPECT_TRUE(g_TextMaster.m_StringCache.empty());
    EXPECT_EQ(g_TextMaster.m_FontList.size(), 2u);
    g_TextMaster.Clear(TEXT_CLEAR_FONTS);
    EXPECT_TRUE(g_TextMaster.m_FontList.empty());
}

TEST_F(TextMasterTest, AFullQueueDropsFurtherRequests) {
    for (uint32_t i = 0; i < TEXT_REQUEST_SLOTS; ++i)
        ASSERT_TRUE(g_TextMaster.TextOut("x", 0, float(i), RED)) << i;
    // The limit counts requests, whatever their length or colour.
    EXPECT_FALSE(g_TextMaster.TextOut("dropped", 0, 0, RED));
    EXPECT_FALSE(g_TextMaster.TextOut("x", 0, 0, BLUE));
    EXPECT_EQ(g_TextMaster.m_u32NumRequests, TEXT_REQUEST_SLOTS);
    // Drawing now still works while the queue is full.
    EXPECT_TRUE(g_TextMaster.TextOut("now", 0, 0, RED, g_DefaultFont, TEXT_ALL_CHARS, true));

    Device().StartRecording();
    g_TextMaster.Flush();
    // The two refused texts are missing, and "now" was drawn before the recording restarted.
    EXPECT_EQ(Draws().size(), TEXT_REQUEST_SLOTS);
    EXPECT_TRUE(g_TextMaster.TextOut("x", 0, 0, RED)) << "the next frame queues again";
}

TEST_F(TextMasterTest, TheStringCacheStaysBoundedAndKeepsQueuedTexts) {
    // These fill the cache with entries that queued requests point to, so eviction has to pass
    // over them although they are the oldest.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(g_TextMaster.TextOut(("queued " + std::to_string(i)).c_str(), 0, 0, RED));
    // A frame-rate style text that changes every frame.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(g_TextMaster.TextOut(("fps " + std::to_string(i)).c_str(), 0, 0, BLUE, g_DefaultFont,
                                         TEXT_ALL_CHARS, true));
        ASSERT_LE(g_TextMaster.m_StringCache.size(), TEXT_CACHE_LIMIT);
    }
    Device().StartRecording();
    g_TextMaster.Flush();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 50u);
    // The space takes no triangles, so eight characters make seven glyphs.
    EXPECT_EQ(draws[0].primitiveCount, 2u * 7);   // "queued 0": 7 glyphs
    EXPECT_EQ(draws[49].primitiveCount, 2u * 8);  // "queued 49"

    // A text in use every frame stays cached while others come and go.
    ASSERT_TRUE(g_TextMaster.TextOut("label", 0, 0, RED, g_DefaultFont, TEXT_ALL_CHARS, true));
    // The address serves as the entry's identity: a text evicted and laid out again would be a new
    // entry.
    const CachedText* label = &g_TextMaster.m_StringCache.back();
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(g_TextMaster.TextOut("label", 0, 0, RED, g_DefaultFont, TEXT_ALL_CHARS, true));
        ASSERT_TRUE(g_TextMaster.TextOut(("t" + std::to_string(i)).c_str(), 0, 0, RED, g_DefaultFont,
                                         TEXT_ALL_CHARS, true));
    }
    // The cache is ordered by last use. "t2999" was drawn last and "label" just before it, so the
    // label sits second from the end, at its first address.
    EXPECT_EQ(&*std::prev(std::prev(g_TextMaster.m_StringCache.end())), label);
}

TEST_F(TextMasterTest, ClearingDropsTheRequestsThatUsedWhatItFreed) {
    // Clearing fonts must empty the string cache as well, since a laid-out text belongs to a font.
    // Either flag empties the queue, or the flush would follow pointers to freed entries.
    for (uint32_t flags : {TEXT_CLEAR_STRINGS, TEXT_CLEAR_FONTS}) {
        SCOPED_TRACE(flags);
        ASSERT_TRUE(g_TextMaster.TextOut("one", 0, 0, RED));
        ASSERT_TRUE(g_TextMaster.TextOut("two", 0, 0, BLUE, TextSpec(20)));
        g_TextMaster.Clear(flags);
        EXPECT_EQ(g_TextMaster.m_u32NumRequests, 0u);
        EXPECT_TRUE(g_TextMaster.m_StringCache.empty());
        Device().StartRecording();
        g_TextMaster.Flush();
        EXPECT_TRUE(Draws().empty());
    }
}

TEST_F(TextMasterTest, DebugInfoClearsFontsAndStringsAfterEveryFlush) {
    g_bShowDebugInfo = 1;
    ASSERT_TRUE(g_TextMaster.TextOut("Pos: 1.000, 2.000, 3.000", 0, 150, 0xFFFFFFFF));
    g_TextMaster.Flush();
    // The text is drawn before the clearing, so debug mode loses no output.
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_TRUE(g_TextMaster.m_StringCache.empty());
    EXPECT_TRUE(g_TextMaster.m_FontList.empty());
}

TEST_F(TextMasterTest, FontsAreReleasedAndRebuiltAroundADeviceReset) {
    ASSERT_TRUE(g_TextMaster.TextOut("kept", 0, 0, RED));
    ASSERT_TRUE(g_TextMaster.TextOut("kept", 0, 0, RED, TextSpec(30)));
    g_TextMaster.Flush();
    ASSERT_TRUE(ResetDisplay()) << "the null device refuses a reset while a font buffer is alive";
    ASSERT_EQ(g_TextMaster.m_FontList.size(), 2u);
    // No text is requested between the reset and these checks, so the reset itself must have
    // rebuilt the fonts.
    for (auto& font : g_TextMaster.m_FontList) {
        EXPECT_TRUE(font->m_bCreated && font->m_bReady);
        EXPECT_TRUE(font->m_pVertexBuffer);
    }
    EXPECT_EQ(g_TextMaster.m_StringCache.size(), 2u) << "laid-out strings survive a reset";
    ASSERT_TRUE(g_TextMaster.TextOut("kept", 0, 0, RED));
    Device().StartRecording();
    g_TextMaster.Flush();
    ASSERT_EQ(Draws().size(), 1u);
    // The string was laid out before the reset, yet it has to draw with the texture the font holds
    // now.
    EXPECT_EQ(Draws()[0].texture, g_TextMaster.m_FontList.front()->m_pTexture.get());
}

}  // namespace
