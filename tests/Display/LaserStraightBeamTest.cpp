/*
 * Checks the laser beam from its text block to its draw calls: the crossed strips, the sliding
 * ends, and the fade that puts it out. Time reaches a beam only through g_Game.m_fFrameSeconds,
 * which Step sets before it calls Update. Beams made directly rather than loaded start inactive,
 * so a test calls SwitchOn first, and sets the texture and owner matrix itself before Render.
 */
#include "Display/LaserStraightBeam.h"

#include <cmath>

#include "Application/Game.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayAnimFixture.h"
#include "Display/RenderStates.h"
#include "Support/FatalErrorHook.h"

namespace {

class LaserTest : public DisplayAssetTest {
protected:
    LaserTest() {
        WriteImage("beam.bmp", 16, 16, std::vector<uint32_t>(256, 0xFFFF0000));
        Load<CDisplayAnim>("DisplayAnim Beam ImageFilename beam.bmp NumFrames 1");
    }
    // The frame time is global and would otherwise carry over into the next test.
    ~LaserTest() override { g_Game.m_fFrameSeconds = 0.0f; }

    // What an effect's start event does to its copy.
    static void SwitchOn(CLaserStraightBeam& beam) {
        beam.m_bActive = 1;
        beam.m_bFading = 0;
        beam.m_fFadeElapsed = beam.m_fAge = beam.m_fEndOffset = 0.0f;
    }
    static void Step(CLaserStraightBeam& beam, float seconds, uint32_t frames = 1) {
        g_Game.m_fFrameSeconds = seconds;
        for (uint32_t i = 0; i < frames; ++i) beam.Update();
    }
};

TEST_F(LaserTest, ReadsItsBlockAndAMissingTextureIsFatal) {
    // "Laser Next" plays the block that follows in a script; the beam must load although its own
    // block ends without a closing word.
    CLaserStraightBeam* pBeam = Load<CLaserStraightBeam>("Laser Red Asset_Type Game Texture Beam Laser Next");
    ASSERT_TRUE(pBeam);
    CDisplayAnim* pAnim = nullptr;
    g_Assets.GetAsset("Beam", pAnim);
    EXPECT_EQ(pBeam->m_pTexture, pAnim->GetTexture(0));
    EXPECT_TRUE(pBeam->m_bCreated && pBeam->m_bReady);
    EXPECT_FALSE(pBeam->m_bActive);
    // A negative lifetime means no limit: such a beam shines until StartFade is called.
    EXPECT_EQ(pBeam->m_fLifetime, -1.0f);
    // The shared asset check wants a type.
    EXPECT_FALSE(Load<CLaserStraightBeam>("Laser Red Texture Beam"));
    EXPECT_FATAL(Load<CLaserStraightBeam>("Laser Red Asset_Type Game Texture Nothing"),
                 "Unable to find asset \"Nothing\" of type <class CDisplayAnim>");
}

TEST_F(LaserTest, ThreeCrossedStripsWithNearAndFarEnds) {
    CLaserStraightBeam beam;
    // Strip 1 flat, strips 2 and 3 turned a quarter of pi either way.
    const float turns[] = {0.0f, 0.785398f, -0.785398f};
    for (uint32_t s = 0; s < LASER_STRIPS; ++s) {
        for (uint32_t i = 0; i < LASER_STRIP_VERTICES; ++i) {
            const TexturedColorVertex& v = beam.m_Vertices[s * LASER_STRIP_VERTICES + i];
            // Even vertices lie on one edge of the strip and odd ones on the other, half a unit
            // from the axis. Turning (side, 0) gives the cosine and sine below: vertex 0 of the
            // second strip is at about (-0.354, -0.354).
            const float side = i % 2 == 0 ? -0.5f : 0.5f;
            EXPECT_NEAR(v.x, side * std::cos(turns[s]), 1e-5f);
            EXPECT_NEAR(v.y, side * std::sin(turns[s]), 1e-5f);
            EXPECT_EQ(v.color, 0xFFFFFFFFu);
            // Vertices 0, 1 and 3 are the near end.
            EXPECT_EQ(v.u, (i == 0 || i == 1 || i == 3) ? 0.0f : 1.0f) << s << " " << i;
        }
    }
}

TEST_F(LaserTest, EndsSlideAtTheirSpeedsAndRenderPlacesAndDrawsThem) {
    CLaserStraightBeam beam;
    beam.Update();  // inactive: nothing moves
    EXPECT_EQ(beam.m_fEndOffset, 0.0f);
    SwitchOn(beam);
    Step(beam, 0.1f);
    // The end moves at -500 units a second, so 0.1 s takes it to -50.
    EXPECT_FLOAT_EQ(beam.m_fEndOffset, -50.0f);
    EXPECT_FLOAT_EQ(beam.m_fStartOffset, 45.0f);

    CDisplayAnim* pAnim = nullptr;
    g_Assets.GetAsset("Beam", pAnim);
    beam.m_pTexture = pAnim->GetTexture(0);
    // The beam keeps only a pointer, so this matrix has to live until the last Render.
    const plat::Matrix owner = plat::MatrixTranslation(3, 4, 5);
    beam.m_pOwnerMatrix = &owner;
    // The EffectSprite block's vertex format, which the caller applies.
    Device().SetVertexFormat(D3DFVF_XYZ_DIFFUSE_TEX1);
    Device().StartRecording();
    beam.Render();
    const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 3u);
    for (const auto& draw : draws) {
        EXPECT_EQ(draw.primitive, plat::PrimitiveType::TriangleStrip);
        EXPECT_EQ(draw.primitiveCount, 4u);
        EXPECT_EQ(draw.texture, beam.m_pTexture);
        // The owner's position goes into the world matrix, while the offsets of the ends go into
        // the vertices' z.
        EXPECT_EQ(draw.world.m[3][2], 5.0f);
    }
    for (const TexturedColorVertex& v : beam.m_Vertices) EXPECT_FLOAT_EQ(v.z, v.u == 0.0f ? 45.0f : -50.0f);

    beam.m_bActive = 0;
    Device().StartRecording();
    beam.Render();
    EXPECT_TRUE(Device().CallsOf(plat::NullCallKind::Draw).empty());
}

TEST_F(LaserTest, LifetimeFadesFromItsEndAndGoesOutFourFifthsOfASecondLater) {
    // Frames of 1/16 s add up exactly.
    constexpr float dt = 0.0625f;
    CLaserStraightBeam beam;
    beam.m_fLifetime = 2.0f;
    SwitchOn(beam);
    // 31 frames are 1.9375 s; the 32nd makes exactly 2 s and starts the fade.
    Step(beam, dt, 31);
    EXPECT_FALSE(beam.m_bFading);
    Step(beam, dt);  // 2 s
    ASSERT_TRUE(beam.m_bFading);
    EXPECT_EQ(beam.m_fFadeDuration, 0.8f);
    Step(beam, dt);
    EXPECT_EQ(beam.m_Vertices[0].color, 0xFFFFFFFFu);  // the fade's first frame is still full
    // The colour comes from the time before the current frame is added, so after seven fading
    // frames it stands at 6 * 0.0625 = 0.375 s: 0.53125 * 255 rounds to 135, or 0x87. Vertex 7 is
    // in the second strip, so the fade is not limited to the first.
    Step(beam, dt, 6);
    // 0.375 s into the fade: (0.8 - 0.375) / 0.8 of full, colour kept.
    EXPECT_EQ(beam.m_Vertices[7].color, 0x87FFFFFFu);
    Step(beam, dt, 5);  // 0.75 s
    EXPECT_TRUE(beam.m_bActive);
    Step(beam, dt);  // past 0.8 s
    EXPECT_FALSE(beam.m_bActive);
}

TEST_F(LaserTest, NoLifetimeShinesUntilToldToFade) {
    CLaserStraightBeam beam;
    SwitchOn(beam);
    Step(beam, 0.5f, 20);
    EXPECT_TRUE(beam.m_bActive);
    EXPECT_FALSE(beam.m_bFading);
    beam.StartFade(1.0f);
    // Four frames make exactly 1 s, which does not yet pass the fade's length, so the beam goes
    // out on the fifth. The alpha still shows 0.75 s: 0.25 * 255 = 63.75, rounded to 64.
    Step(beam, 0.25f, 4);
    EXPECT_TRUE(beam.m_bActive);
    EXPECT_EQ(beam.m_Vertices[0].color >> 24, 64u);  // (1 - 0.75) of full
    Step(beam, 0.25f);
    EXPECT_FALSE(beam.m_bActive);
}

}  // namespace
