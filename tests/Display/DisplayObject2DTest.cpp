/*
 * Loads sprite blocks by name through the asset loader and checks the fields they fill and the
 * draw calls they issue on a recording device. The fixture first writes two bitmaps and loads them
 * as animations A and B, because a sprite block refers to its animations by name. The tests then
 * set mirror, animation and frame straight on the sprite and compare the result with the recorded
 * draws.
 */
#include "Display/DisplayObject2D.h"

#include "Display/DisplayAnim.h"
#include "Display/DisplayAnimFixture.h"

namespace {

class DisplayObject2DTest : public DisplayAssetTest {
protected:
    DisplayObject2DTest() {
        // A is 64x32 cut into two frames one above the other, so a frame is 64x16. B is a single
        // 8x8 frame, so a size taken from the wrong animation shows at once.
        WriteImage("a.bmp", 64, 32, std::vector<uint32_t>(64 * 32, 0xFF00FF00));
        WriteImage("b.bmp", 8, 8, std::vector<uint32_t>(64, 0xFF0000FF));
        Load<CDisplayAnim>("DisplayAnim A ImageFilename a.bmp NumFrames 2");
        Load<CDisplayAnim>("DisplayAnim B ImageFilename b.bmp NumFrames 1");
        g_Assets.GetAsset("A", m_pA);
        g_Assets.GetAsset("B", m_pB);
    }
    CDisplayAnim* m_pA = nullptr;
    CDisplayAnim* m_pB = nullptr;
};

TEST_F(DisplayObject2DTest, KeepsTheFirstNumAnimsAnimationsAndSizesFromTheFirst) {
    // Three Anim entries follow a count of 2, so the third is dropped, and the later NumAnims 5
    // neither grows the list nor changes the count.
    CDisplayObject2D* sprite =
        Load<CDisplayObject2D>("DisplayObject2D S NumAnims 2 Anim A Anim B Anim A NumAnims 5");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->m_ppAnims, (std::vector<CDisplayAnim*>{m_pA, m_pB}));
    EXPECT_EQ(sprite->m_u16NumAnims, 2);
    EXPECT_EQ(sprite->m_u32Width, 64u);
    EXPECT_EQ(sprite->m_u32Height, 16u);
    EXPECT_EQ(sprite->m_RectSrc.right, 64);
    EXPECT_EQ(sprite->m_RectSrc.bottom, 16);
    EXPECT_EQ(sprite->m_D3DCDiffuseColor, 0xFFFFFFFFu);

    EXPECT_EQ(Load<CDisplayObject2D>("DisplayObject2D S Anim A"), nullptr);       // no NumAnims
    EXPECT_EQ(Load<CDisplayObject2D>("DisplayObject2D S NumAnims 2"), nullptr);   // no animation
    EXPECT_EQ(Load<CDisplayObject2D>("DisplayObject2D S Name X NumAnims 1 Anim A"), nullptr);
}

TEST_F(DisplayObject2DTest, MirroredSpriteIsDrawnFromItsRightEdge) {
    CDisplayObject2D* sprite = Load<CDisplayObject2D>("DisplayObject2D S NumAnims 1 Anim A");
    ASSERT_TRUE(sprite);
    struct Case {
        bool mirror;
        float x, scaleX;
    };
    // Mirroring flips the x scale to -1, so the origin moves right by the sprite's width: 100 + 64
    // = 164. The picture then extends back to 100, while m_s32X keeps the position that was asked
    // for.
    for (const Case c : {Case{false, 100, 1}, Case{true, 164, -1}}) {
        SCOPED_TRACE(c.mirror);
        sprite->m_bMirror = c.mirror;
        sprite->SetPosition(100, 20);
        sprite->SetScale(1, 2);
        EXPECT_EQ(sprite->m_s32X, 100);
        EXPECT_EQ(sprite->m_VectTrans.x, c.x);
        EXPECT_EQ(sprite->m_VectTrans.y, 20.0f);
        EXPECT_EQ(sprite->m_VectScale.x, c.scaleX);
        EXPECT_EQ(sprite->m_VectScale.y, 2.0f);
    }
    sprite->SetRotation(8, 4, 0.5f);
    EXPECT_EQ(sprite->m_VectRot, (plat::Vec2{8, 4}));
    EXPECT_EQ(sprite->m_f32RotationRadians, 0.5f);

    Device().StartRecording();
    sprite->m_u16CurrentFrame = 1;
    ASSERT_TRUE(sprite->Draw());
    const auto draws = Device().CallsOf(plat::NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, m_pA->GetTexture(1));
}

TEST_F(DisplayObject2DTest, DrawRefusesAnimationsAndFramesItDoesNotHave) {
    CDisplayObject2D* sprite = Load<CDisplayObject2D>("DisplayObject2D S NumAnims 2 Anim A Anim B");
    ASSERT_TRUE(sprite);
    struct Case {
        uint16_t anim, frame;
        bool drawn;
    };
    // A has frames 0 and 1 and B only frame 0. So 1/1 and 0/2 are each one frame past the end, and
    // 2/0 is one animation past the end of the list.
    for (const Case c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 2, false}, Case{2, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.anim << "/" << c.frame);
        Device().StartRecording();
        sprite->m_u16CurrentAnim = c.anim;
        sprite->m_u16CurrentFrame = c.frame;
        EXPECT_EQ(sprite->Draw(), c.drawn);
        EXPECT_EQ(Device().CallsOf(plat::NullCallKind::Draw).size(), c.drawn ? 1u : 0u);
    }
}

}  // namespace
