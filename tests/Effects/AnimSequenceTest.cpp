/*
 * Checks flipbooks, which map a time to a frame, and the sprites that play them. A flipbook is
 * loaded from a text block under the name Book; a sprite then finds it by name, Update advances
 * its clock and size, and Render draws the quad when its world position is in view. The fixture
 * sets global camera matrices that culling depends on, and restores them afterwards.
 */
#include "Effects/EffectFixture.h"

#include "Display/RenderStates.h"
#include "Effects/AnimSequence.h"
#include "Effects/Sprite3D.h"
#include "World/LevelObject.h"

namespace {

class FlipbookTest : public EffectTest {
protected:
    FlipbookTest() {
        g_ProjectionMat = plat::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
        g_LevelViewProjMatrix = g_ProjectionMat;  // the camera's view is the identity
        BeginSpritePass();
    }
    ~FlipbookTest() override {
        g_ProjectionMat = plat::MatrixIdentity();
        g_LevelViewProjMatrix = plat::MatrixIdentity();
    }
    C3DAnimSequence* Flipbook(const std::string& frames) {
        return Load<C3DAnimSequence>("3DAnimSeq Book Asset_Type Game " + frames);
    }
};

TEST_F(FlipbookTest, FrameAtWalksTheFrameTimes) {
    C3DAnimSequence* pBook = Flipbook("AnimFrame Spark Time 0.1 AnimFrame Spark Time 0.2 AnimFrame Spark Time 0.3");
    ASSERT_NE(pBook, nullptr);
    EXPECT_FLOAT_EQ(pBook->m_fLength, 0.6f);
    // The frames end at 0.1, 0.3 and 0.6, so 0.25 falls in frame 1. Past the end the result is 3,
    // the frame count and not a valid index, so a caller must check it.
    const std::pair<float, size_t> cases[] = {{0.0f, 0}, {0.05f, 0}, {0.25f, 1}, {0.5f, 2}, {0.7f, 3}};
    for (const auto& [t, frame] : cases) EXPECT_EQ(pBook->FrameAt(t), frame) << t;

    // A frame of time 0 after another is never shown.
    C3DAnimSequence* pZero = Flipbook("AnimFrame Spark Time 0.1 AnimFrame Spark AnimFrame Spark Time 0.1");
    // A frame still owns its end time, so 0.1 gives frame 0 and anything later skips the empty
    // frame 1.
    EXPECT_EQ(pZero->FrameAt(0.1f), 0u);
    EXPECT_EQ(pZero->FrameAt(0.15f), 2u);
}

TEST_F(FlipbookTest, KeywordsBeforeTheFirstFrameAreIgnoredAndRectanglesDefaultToTheWholeTexture) {
    C3DAnimSequence* pBook =
        Flipbook("Time 5 MinU 0.5 AnimFrame Spark MaxU 0.5 Time 0.2 Time 0.3 AnimFrame Spark Time 0.1");
    ASSERT_NE(pBook, nullptr);
    ASSERT_EQ(pBook->m_Frames.size(), 2u);
    const C3DAnimFrame& first = *pBook->m_Frames[0];
    EXPECT_EQ(first.m_fMinU, 0.0f);
    EXPECT_EQ(first.m_fMinV, 0.0f);
    EXPECT_EQ(first.m_fMaxU, 0.5f);
    EXPECT_EQ(first.m_fMaxV, 1.0f);
    EXPECT_NE(first.m_pTexture, nullptr);
    // The length is the sum of the frames' times.
    EXPECT_FLOAT_EQ(pBook->m_fLength, 0.4f);
}

TEST_F(FlipbookTest, WithoutADeviceNoFrameIsAddedAndNothingDraws) {
    // Objects made from the device are dropped before the device itself.
    g_Display.m_pD3DXSprite.reset();
    g_vbParticles.reset();
    g_Display.m_pD3DDev.reset();
    C3DAnimSequence* pBook = Flipbook("AnimFrame Spark Time 1");
    ASSERT_NE(pBook, nullptr);
    EXPECT_TRUE(pBook->m_Frames.empty());
    // With no frames there is nothing to index; returning without a crash is the check.
    pBook->Render(0.5f, 1.0f);
}

TEST_F(FlipbookTest, ASpriteClockWrapsAtTheFlipbookLength) {
    Flipbook("AnimFrame Spark Time 1.0");
    C3DSprite sprite;
    // The block says Book, so the lookup ignores case.
    sprite.SetAnimSequence("book");
    sprite.m_bActive = true;
    sprite.m_fSizeRate = 2.0f;
    // The third step reaches 1.2, past the length of 1.0, and the clock restarts at 0 and not at
    // the remainder 0.2.
    const float expected[] = {0.4f, 0.8f, 0.0f, 0.4f};
    for (float clock : expected) {
        sprite.Update(0.4f);
        EXPECT_FLOAT_EQ(sprite.m_fAnimClock, clock);
    }
    // Growth does not wrap with the clock: four steps of 0.4 at rate 2 add 3.2 to the starting
    // size of 1.
    EXPECT_FLOAT_EQ(sprite.m_fSize, 1.0f + 4 * 0.8f);

    // Without a flipbook the clock runs on and nothing is drawn.
    C3DSprite bare;
    bare.m_bActive = true;
    bare.m_VecPosition = {0, 0, 10};
    for (int i = 0; i < 4; ++i) bare.Update(0.4f);
    EXPECT_FLOAT_EQ(bare.m_fAnimClock, 1.6f);
    bare.Render();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(FlipbookTest, ASpriteFacesTheCameraAndIsCulledAtItsWorldPosition) {
    Flipbook("AnimFrame Spark Time 1.0");
    C3DSprite sprite;
    sprite.SetAnimSequence("Book");
    sprite.m_bActive = true;
    sprite.m_fSize = 2.0f;
    const plat::Matrix nearOwner = plat::MatrixTranslation(0, 0, 10);
    sprite.m_pOwnerMatrix = &nearOwner;
    sprite.Render();
    ASSERT_EQ(Draws().size(), 1u);
    const plat::NullCall draw = Draws()[0];
    EXPECT_EQ(draw.primitive, plat::PrimitiveType::TriangleStrip);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.world.m[0][0], 2.0f);
    // Size scales the quad but not its depth axis.
    EXPECT_EQ(draw.world.m[2][2], 1.0f);
    EXPECT_EQ(draw.world.m[3][2], 10.0f);

    // The same sprite on an owner far to the side is out of view.
    const plat::Matrix farOwner = plat::MatrixTranslation(500, 0, 10);
    // At depth 10 the view reaches about 7.3 units to each side, so 500 is far outside. The
    // sprite's own position is unchanged, so culling must use the owner's matrix.
    sprite.m_pOwnerMatrix = &farOwner;
    Device().StartRecording();
    sprite.Render();
    EXPECT_TRUE(Draws().empty());
    // Behind the eye.
    const plat::Matrix behind = plat::MatrixTranslation(0, 0, -10);
    sprite.m_pOwnerMatrix = &behind;
    sprite.Render();
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
