/*
 * Checks a lens flare from its script block to the vertices it draws. Sun() loads a flare whose
 * first spot is the source itself; a test then sets the position and calls RenderSource with its
 * own matrices, or RenderFlare, which draws the other spots and moves the intensity by the frame
 * time according to whether an occluder hides the source. Both write from the start of the same
 * vertex buffer, so the source's quad has to be read before RenderFlare overwrites it. Camera,
 * projection and frame time are global state that the fixture sets up.
 */
#include "Display/LensFlare.h"

#include "Application/Game.h"
#include "Display/ChaseCamera.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayAnimFixture.h"
#include "Display/DisplayMesh.h"
#include "Platform/XMesh.h"

namespace {

using plat::Matrix;
using plat::Vec3;

// A cube from -1 to 1 on every axis.
plat::MeshData CubeData() {
    plat::MeshData data;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs of x, y and z, so corner 5 (binary 101) is (1, -1, 1).
        // The triangles below rely on this numbering.
        data.vertices.push_back({{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f}, {0, 0, 1}, {0, 0}});
    }
    const uint16_t faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                   {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& f : faces) {
        data.indices.insert(data.indices.end(), {f[0], f[1], f[2]});
        // One entry per triangle, all naming the single material added below.
        data.faceMaterials.push_back(0);
    }
    data.materials.emplace_back();
    return data;
}

// Screen point (sx, sy) of an 800 x 600 screen as a position that identity
// view and projection matrices put there, at depth z.
Vec3 AtScreen(float sx, float sy, float z) { return {(sx - 400.0f) / 400.0f, (300.0f - sy) / 300.0f, z}; }

class LensFlareTest : public DisplayAssetTest {
protected:
    LensFlareTest() {
        // The mode is written directly, without a mode change. AtScreen and the expected pixels
        // depend on its centre of (400, 300).
        g_Display.m_CurrentMode = DisplayModeRecord{800, 600, 0, 0, 32, 0};
        for (const char* name : {"Sun", "Ring", "Halo"}) {
            WriteImage(std::string(name) + ".bmp", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
            Load<CDisplayAnim>(std::string("DisplayAnim ") + name + " ImageFilename " + name + ".bmp NumFrames 1");
        }
        std::string error;
        m_Cube.m_pD3DXMesh = plat::XMesh::Create(Device(), CubeData(), error);
        // With the eye at the origin and identity matrices, a position's x and y are already its
        // place on the screen from -1 to 1.
        g_ChaseCamera.m_VecEye = {0, 0, 0};
        g_ChaseCamera.m_ViewMatrix = plat::MatrixIdentity();
        Device().SetTransform(plat::TransformType::Projection, plat::MatrixIdentity());
        // With no time passing, RenderFlare leaves the intensity and size a test has set as they
        // are.
        g_Game.m_fFrameSeconds = 0.0f;
    }
    ~LensFlareTest() override {
        // The camera and frame time outlive the fixture, so they are put back for the tests that
        // follow.
        g_ChaseCamera = CChaseCamera();
        g_Game.m_fFrameSeconds = 0.0f;
    }

    plat::Texture* Texture(const char* anim) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(anim, pAnim);
        return pAnim->GetTexture(0);
    }
    // The sun with a spot halfway to the centre and one beyond it.
    CLensFlare* Sun() {
        // LinePos runs along the line from the screen's centre, 0, to the source, 1; a negative
        // value lies on the far side of the centre.
        return Load<CLensFlare>(
            "LensFlare Sun Asset_Type Game MinIntensity 0.2 "
            "LensFlareSpot Texture Sun Size 0.1 LinePos 1 DoneSpot "
            "LensFlareSpot Texture Ring Size 0.05 LinePos 0.5 Color 1 0.5 0 0.8 DoneSpot "
            "LensFlareSpot Texture Halo Size 0.1 LinePos -0.5 DoneSpot");
    }
    FlareOccluder CubeAt(const Matrix& final, float radius) {
        // The occluder keeps a pointer to its matrix. Holding each matrix in its own allocation
        // keeps earlier pointers good when the vector grows.
        m_Finals.push_back(std::make_unique<Matrix>(final));
        return {{final.m[3][0], final.m[3][1], final.m[3][2]}, radius, m_Finals.back().get(), &m_Cube};
    }
    // The offset counts vertices, six to a quad, so the second quad starts at 6.
    static const FlareVertex* Quad(const CLensFlare& flare, uint32_t first) {
        return reinterpret_cast<const FlareVertex*>(flare.m_pVB->Data()) + first;
    }
    static void Frames(CLensFlare& flare, const std::vector<FlareOccluder>& occluders, float dt, uint32_t n) {
        g_Game.m_fFrameSeconds = dt;
        for (uint32_t i = 0; i < n; ++i) flare.RenderFlare(occluders);
    }

    CDisplayMesh m_Cube;
    std::vector<std::unique_ptr<Matrix>> m_Finals;
};

TEST_F(LensFlareTest, ReadsSpotsInOrderEachEndedByDoneSpotOrAnUnknownWord) {
    // The second spot has no DoneSpot: the word LensFlare ends it, and its size stays at the
    // default of 1.
    CLensFlare* pFlare = Load<CLensFlare>(
        "LensFlare Sun Asset_Type Game Pos 1 2 3 MinIntensity 0.2 MaxIntensity 0.9 "
        "LensFlareSpot Texture Sun Size 0.5 LinePos -0.5 Color 1 0.5 0.25 0.75 DoneSpot "
        "LensFlareSpot Texture Ring LensFlare Next");
    ASSERT_TRUE(pFlare);
    EXPECT_EQ(pFlare->m_VecPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(pFlare->m_fMinIntensity, 0.2f);
    EXPECT_EQ(pFlare->m_fMaxIntensity, 0.9f);
    ASSERT_EQ(pFlare->m_u32NumSpots, 2u);
    ASSERT_EQ(pFlare->m_Spots.size(), 2u);
    EXPECT_EQ(pFlare->m_Spots[0].m_pTexture, Texture("Sun"));
    EXPECT_EQ(pFlare->m_Spots[0].m_fSize, 0.5f);
    EXPECT_EQ(pFlare->m_Spots[0].m_fLinePos, -0.5f);
    EXPECT_EQ(pFlare->m_Spots[0].m_fColor[3], 0.75f);
    EXPECT_EQ(pFlare->m_Spots[1].m_pTexture, Texture("Ring"));
    EXPECT_EQ(pFlare->m_Spots[1].m_fSize, 1.0f);
    ASSERT_TRUE(pFlare->m_pVB);
    EXPECT_EQ(pFlare->m_pVB->Size(), 2u * 168u);
    // A flare needs a spot; a spot's own block needs a texture and reads
    // colours from 0 to 255.
    EXPECT_FALSE(Load<CLensFlare>("LensFlare Dark Asset_Type Game Pos 0 0 1"));
    EXPECT_FALSE(Load<CLensFlareSpot>("LensFlareSpot Bare Asset_Type Game Size 2"));
    // 51 / 255 = 0.2 and 102 / 255 = 0.4. Inside a flare's block, as above, spot colours are given
    // from 0 to 1 instead.
    CLensFlareSpot* pSpot = Load<CLensFlareSpot>("LensFlareSpot Lone Asset_Type Game Texture Halo Color 255 0 51 102");
    ASSERT_TRUE(pSpot);
    EXPECT_FLOAT_EQ(pSpot->m_fColor[0], 1.0f);
    EXPECT_FLOAT_EQ(pSpot->m_fColor[2], 0.2f);
    EXPECT_FLOAT_EQ(pSpot->m_fColor[3], 0.4f);
}

TEST_F(LensFlareTest, EdgeFadeTable) {
    CLensFlare* pFlare = Sun();
    ASSERT_TRUE(pFlare);
    struct Case {
        float sx, sy, alpha;
    };
    // Alpha stays at 1 up to the edge of the screen and then drops by 1/375 for each pixel
    // outside: 50 pixels give 0.8667 and 75 give 0.8. At 300 pixels it reaches 0.2, the flare's
    // MinIntensity, and goes no lower however far out the source is.
    const Case cases[] = {
        {400, 300, 1.0f},  {0, 0, 1.0f},      {-50, 300, 0.866667f}, {850, 300, 0.866667f},
        {400, 675, 0.8f}, {-300, 300, 0.2f}, {-1000, -150, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << ", " << c.sy);
        pFlare->m_VecPosition = AtScreen(c.sx, c.sy, 10);
        CLensFlare::Projection p;
        ASSERT_TRUE(pFlare->Project(plat::MatrixIdentity(), plat::MatrixIdentity(), p));
        EXPECT_EQ(p.source.x, c.sx);
        EXPECT_EQ(p.source.y, c.sy);
        EXPECT_NEAR(p.edgeAlpha, c.alpha, 1e-5f);
    }
}

TEST_F(LensFlareTest, SourceAndSpotsSitOnTheLineThroughTheCentre) {
    CLensFlare* pFlare = Sun();
    ASSERT_TRUE(pFlare);
    pFlare->m_VecPosition = AtScreen(600, 150, 10);

    Device().StartRecording();
    pFlare->RenderSource(plat::MatrixIdentity(), plat::MatrixIdentity());
    auto draws = Device().CallsOf(plat::NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, Texture("Sun"));
    EXPECT_EQ(draws[0].states.vertexFormat, FLARE_VERTEX_FORMAT);
    const FlareVertex* source = Quad(*pFlare, 0);
    // Size is a share of the screen's width on both axes: 0.1 * 800 = 80, so 40 pixels to either
    // side of (600, 150).
    EXPECT_EQ(source[0].x, 560.0f);
    EXPECT_EQ(source[0].y, 110.0f);
    EXPECT_EQ(source[2].x, 640.0f);
    EXPECT_EQ(source[2].y, 190.0f);
    EXPECT_EQ(source[0].color, 0xFFFFFFFFu);

    // Spots 1 and 2 go to vertices 0 and 6 and are drawn from there.
    pFlare->m_fIntensity = 0.5f;
    pFlare->m_fSizeFactor = 0.92f;
    Device().StartRecording();
    pFlare->RenderFlare({});
    draws = Device().CallsOf(plat::NullCallKind::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, Texture("Ring"));
    EXPECT_EQ(draws[1].texture, Texture("Halo"));
    const FlareVertex* half = Quad(*pFlare, 0);
    // Vertices 0 and 2 are opposite corners, so their mean is the spot's centre. The source is
    // (200, -150) from the screen's centre, and half of that gives (500, 225).
    EXPECT_FLOAT_EQ((half[0].x + half[2].x) / 2, 500.0f);
    EXPECT_FLOAT_EQ((half[0].y + half[2].y) / 2, 225.0f);
    // 0.05 * 800 = 40 pixels, times the size factor of 0.92.
    EXPECT_NEAR(half[1].x - half[0].x, 36.8f, 1e-3f);
    EXPECT_NEAR(half[5].y - half[0].y, 36.8f, 1e-3f);
    // Colour as given, alpha 0.8 times the intensity.
    EXPECT_EQ(half[0].color, 0x66FF8000u);
    EXPECT_EQ(half[3].u, 0.0f);
    EXPECT_EQ(half[4].v, 1.0f);
    const FlareVertex* beyond = Quad(*pFlare, 6);
    // LinePos -0.5 mirrors the half-way spot through the centre: 400 - 100 and 300 + 75.
    EXPECT_FLOAT_EQ((beyond[0].x + beyond[2].x) / 2, 300.0f);
    EXPECT_FLOAT_EQ((beyond[0].y + beyond[2].y) / 2, 375.0f);
}

TEST_F(LensFlareTest, HiddenSourceFadesAndShrinksThenComesBack) {
    CLensFlare* pFlare = Sun();
    ASSERT_TRUE(pFlare);
    pFlare->m_VecPosition = {0.5f, 0.5f, 100.0f};
    // The cube sits at the middle of the line from the eye to the source. Its radius of 1.8 just
    // takes in the corners, which are 1.732 from the centre.
    const std::vector<FlareOccluder> between = {CubeAt(plat::MatrixTranslation(0.25f, 0.25f, 50), 1.8f)};
    Frames(*pFlare, between, 0.1f, 1);
    // Intensity changes by 0.6 a second and size by 0.2, at the same rates down and up.
    EXPECT_NEAR(pFlare->m_fIntensity, 0.94f, 1e-6f);
    EXPECT_NEAR(pFlare->m_fSizeFactor, 0.98f, 1e-6f);
    Frames(*pFlare, between, 0.1f, 30);
    // After 3.1 s both have hit their limits: the intensity goes right to 0, past MinIntensity,
    // but the size stops at 0.8.
    EXPECT_EQ(pFlare->m_fIntensity, 0.0f);
    EXPECT_EQ(pFlare->m_fSizeFactor, 0.8f);
    Frames(*pFlare, {}, 0.5f, 1);
    EXPECT_NEAR(pFlare->m_fIntensity, 0.3f, 1e-6f);
    EXPECT_NEAR(pFlare->m_fSizeFactor, 0.9f, 1e-6f);
    Frames(*pFlare, {}, 0.5f, 4);
    // 2.5 s in view would take the intensity to 1.5 and the size to 1.3, so both are held at 1.
    EXPECT_EQ(pFlare->m_fIntensity, 1.0f);
    EXPECT_EQ(pFlare->m_fSizeFactor, 1.0f);
}

TEST_F(LensFlareTest, OnlyWhatStandsBetweenTheEyeAndTheSourceAsDrawnHidesIt) {
    CLensFlare* pFlare = Sun();
    ASSERT_TRUE(pFlare);
    pFlare->m_VecPosition = {0.5f, 0.5f, 100.0f};
    const Vec3 eye{0, 0, 0};
    struct Case {
        const char* what;
        FlareOccluder occluder;
        bool hides;
    };
    // The ray passes (0.25, 0.25) at depth 50, and the cases move or scale the cube around that
    // point. A cube scaled to nothing has a matrix with no inverse, so the ray cannot be brought
    // into the mesh's space, and it must count as not hiding. The checks after the loop pick cases
    // by index, so their order matters.
    const Case cases[] = {
        {"between", CubeAt(plat::MatrixTranslation(0.25f, 0.25f, 50), 1.8f), true},
        {"beyond the source", CubeAt(plat::MatrixTranslation(0.75f, 0.75f, 150), 1.8f), false},
        {"behind the eye", CubeAt(plat::MatrixTranslation(0, 0, -20), 1.8f), false},
        {"beside the ray", CubeAt(plat::MatrixTranslation(20, 0, 50), 1.8f), false},
        // Drawn at scale 30 the cube reaches the ray 20 units from its centre.
        {"scaled", CubeAt(plat::MatrixScaling(30, 30, 30) * plat::MatrixTranslation(20, 0, 50), 52.0f), true},
        {"singular", CubeAt(plat::MatrixScaling(0, 0, 0) * plat::MatrixTranslation(0.25f, 0.25f, 50), 1.8f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pFlare->IsOccluded(eye, {c.occluder}), c.hides) << c.what;
    }
    FlareOccluder noMesh = cases[0].occluder;
    // The place is the one that hides in the first case, so the null mesh alone makes the
    // difference.
    noMesh.pMesh = nullptr;
    EXPECT_FALSE(pFlare->IsOccluded(eye, {noMesh}));
    // Those that do not hide leave the search to the ones after them.
    EXPECT_TRUE(pFlare->IsOccluded(eye, {cases[1].occluder, noMesh, cases[4].occluder}));
}

TEST_F(LensFlareTest, SourceBehindTheCameraDrawsNothingAndKeepsItsIntensity) {
    CLensFlare* pFlare = Sun();
    ASSERT_TRUE(pFlare);
    // An identity projection gives w = 1 everywhere. With a perspective one w equals the view
    // depth, so a source behind the camera can be told by its sign.
    const Matrix perspective = plat::MatrixPerspectiveFovLH(1.0f, 800.0f / 600.0f, 1.0f, 1000.0f);
    Device().SetTransform(plat::TransformType::Projection, perspective);
    pFlare->m_fIntensity = 0.5f;
    // Far behind, and just behind (w between -1 and 0, which would mirror
    // the spots through the centre).
    for (float z : {-100.0f, -0.5f}) {
        SCOPED_TRACE(z);
        pFlare->m_VecPosition = {0.1f, 0.1f, z};
        // A cube half way to the source would hide it. If the frames counted, 3 * 0.1 s at 0.6 a
        // second would lower the intensity from 0.5 to 0.32.
        const std::vector<FlareOccluder> hidden = {CubeAt(plat::MatrixTranslation(0.05f, 0.05f, z / 2), 1.8f)};
        Device().StartRecording();
        Frames(*pFlare, hidden, 0.1f, 3);
        pFlare->RenderSource(plat::MatrixIdentity(), perspective);
        EXPECT_TRUE(Device().CallsOf(plat::NullCallKind::Draw).empty());
        EXPECT_EQ(pFlare->m_fIntensity, 0.5f);
    }
}

TEST_F(LensFlareTest, CopiesShareTheBufferUntilTheirOwnSpotIsAdded) {
    CLensFlare* pAsset = Sun();
    ASSERT_TRUE(pAsset);
    // A plain pointer is kept for comparing, because a shared one would add to the use count
    // checked at the end.
    const plat::VertexBuffer* pShared = pAsset->m_pVB.get();
    {
        // The inner scope destroys the copy before the asset is looked at again, so a count of 1
        // below shows that nothing else still holds the buffer.
        CLensFlare copy = *pAsset;
        EXPECT_EQ(copy.m_pVB.get(), pShared);
        // A level script adds a spot to its copy.
        m_Dir.Write("level.txt", "LensFlareSpot Texture Halo Size 0.2 DoneSpot Sky_Box");
        CDataBuffer buffer;
        ASSERT_TRUE(buffer.Open("level.txt", ":,\t "));
        // ParseKeywords returns false at a word it does not know and leaves it as the current
        // token, so the level's own reader can go on from Sky_Box.
        while (!buffer.IsEnd() && copy.ParseKeywords(buffer)) {
        }
        EXPECT_STREQ(buffer.GetToken(), "Sky_Box");
        EXPECT_EQ(copy.m_u32NumSpots, 4u);
        ASSERT_TRUE(copy.m_pVB);
        // Four spots do not fit the shared buffer of 3 * 168 bytes, so the copy gets its own and
        // the asset's is left alone.
        EXPECT_NE(copy.m_pVB.get(), pShared);
        EXPECT_EQ(copy.m_pVB->Size(), 4u * 168u);
        copy.m_fIntensity = 0.25f;
    }
    EXPECT_EQ(pAsset->m_pVB.get(), pShared);
    EXPECT_EQ(pAsset->m_pVB.use_count(), 1);
    EXPECT_EQ(pAsset->m_u32NumSpots, 3u);
    EXPECT_EQ(pAsset->m_fIntensity, 1.0f);
}

}  // namespace
