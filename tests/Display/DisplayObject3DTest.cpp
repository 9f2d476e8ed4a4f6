/*
 * Checks how a 3D object turns keywords into a world matrix, combines it with scale and parent,
 * and passes alpha and team colour on to its mesh when it renders. Keywords go through Parse into
 * ParseKeywords, UpdateMatrix builds the final matrix, and Render writes to the mesh and issues
 * recorded device calls. The mesh is shared state: an alpha or material colour written through one
 * object stays in it for the next. The near fade also reads the global g_NearFadeView, which the
 * fixture clears after each test.
 */
#include "Display/DisplayObject3D.h"

#include <cmath>

#include "Display/DisplayAnimFixture.h"
#include "Display/DisplayMesh.h"
#include "Support/FatalErrorHook.h"

namespace {

using plat::Matrix;
using plat::Vec3;

// One triangle per material, three plain materials.
const char* kThreeMaterials = R"(xof 0303txt 0032
Mesh {
  3; 0;0;0;, 0;1;0;, 1;0;0;;
  3; 3;0,1,2;, 3;0,1,2;, 3;0,1,2;;
  MeshMaterialList { 3; 3; 0, 1, 2;;
    Material { 0.5;0.5;0.5;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0.5;0.5;0.5;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0.5;0.5;0.5;1;; 0; 0;0;0;; 0;0;0;; } }
})";

// Rows 0 to 2 hold the right, up and forward axes and row 3 the translation; the fourth column is
// left out.
Vec3 Row(const Matrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

// The tolerance is for values that have gone through sine, cosine or normalisation. Values that
// are merely copied are compared exactly elsewhere.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class DisplayObject3DTest : public DisplayAssetTest {
protected:
    DisplayObject3DTest() {
        WriteMesh("tri.x", kThreeMaterials);
        // Materials 0 and 2 are marked as team materials, which leaves material 1 to show that the
        // others are not touched.
        m_pMesh = Load<CDisplayMesh>("Mesh Tri Asset_Type Game Src tri.x TeamMaterialNum1 0 TeamMaterialNum3 2");
    }
    // The view holds plain pointers to a matrix and an object that live on a test's stack, so they
    // must not outlast the test.
    ~DisplayObject3DTest() override { g_NearFadeView = {}; }

    // Reads keywords the way a level object's block does, up to the first
    // unknown token, and returns that token.
    std::string Parse(CDisplayObject3D& object, const std::string& keywords) {
        // End is no keyword of the object, so it stops the loop when everything before it has been
        // consumed. Getting any other token back means parsing stopped early.
        m_Dir.Write("keywords.txt", keywords + " End");
        CDataBuffer buffer;
        EXPECT_TRUE(buffer.Open("keywords.txt", ":,\t "));
        while (!buffer.IsEnd() && object.ParseKeywords(buffer)) {
        }
        return buffer.GetToken();
    }

    CDisplayMesh* m_pMesh = nullptr;
};

TEST_F(DisplayObject3DTest, OrientationUnitsAllGiveTheSameTurn) {
    // The unit is optional and defaults to degrees; 90 degrees is 1.5707963 radians.
    const char* lines[] = {
        "Orientation 0 1 0 90",
        "Orientation 0 1 0 1.5707963 rad",
        "Orientation 0 1 0 90 deg",
    };
    const Matrix expected = plat::MatrixRotationAxis({0, 1, 0}, 1.5707963f);
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        CDisplayObject3D object;
        const Vec3 position{5, 6, 7};
        object.SetPosition(&position);
        // The keyword after the angle checks the look for a unit: when the word is not a unit, it
        // must still be parsed as the next keyword.
        EXPECT_EQ(Parse(object, std::string(line) + " Scale 2"), "End");
        EXPECT_EQ(object.m_fScale, 2.0f);
        for (int r = 0; r < 3; ++r) ExpectNear(Row(object.m_WorldMatrix, r), Row(expected, r));
        // Orientation replaces only the rotation rows, so a position set beforehand survives it.
        EXPECT_EQ(Row(object.m_WorldMatrix, 3), (Vec3{5, 6, 7}));
        ExpectNear(object.m_VecDirection, Row(expected, 2));
    }
}

TEST_F(DisplayObject3DTest, DirectionKeywordTable) {
    struct Case {
        const char* line;
        Vec3 right, up, forward;
        const char* next;  // the token left for the enclosing block
    };
    // The forward row is the negated, normalised direction: 0 0 -5 gives 0 0 1. An optional second
    // triple is the up vector, 0 1 0 by default, and right is up cross forward. For direction 1 0
    // 0 with up 0 0 1, forward is -1 0 0 and right is 0 -1 0. A word where the second triple could
    // start must be left for the next keyword.
    const Case cases[] = {
        {"Direction 0 0 1 Mesh Tri", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, "End"},
        {"Direction 0 0 -5", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "End"},
        {"Direction 1 0 0 0 0 1", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, "End"},
        {"Direction 0 0 1 Explode", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, "Explode"},
        // Up along the direction: another up is chosen, never NaN.
        {"Direction 0 1 0", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, "End"},
        {"Direction 0 0 1 0 0 -3", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, "End"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CDisplayObject3D object;
        EXPECT_EQ(Parse(object, c.line), c.next);
        const Matrix& m = object.m_WorldMatrix;
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) EXPECT_FALSE(std::isnan(m.m[r][col]));
        }
        ExpectNear(Row(m, 0), c.right);
        ExpectNear(Row(m, 1), c.up);
        ExpectNear(Row(m, 2), c.forward);
        EXPECT_EQ(object.m_VecDirection, Row(m, 2));
    }
}

TEST_F(DisplayObject3DTest, PlainBlockAndItsFailures) {
    ASSERT_TRUE(m_pMesh);
    CDisplayObject3D* object =
        Load<CDisplayObject3D>("Display_Object3D D Name D Asset_Type Level Mesh Tri Pos 1 2 3 TextureSet 1");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->m_pMesh, m_pMesh);
    EXPECT_EQ(object->m_VecPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(object->m_u32TextureSet, 1u);
    EXPECT_EQ(object->m_u32AssetType, 1u);

    // A block without a mesh is a fatal error, not a null result.
    EXPECT_FATAL(Load<CDisplayObject3D>("Display_Object3D D Asset_Type Level Pos 1 2 3"),
                 "Couldn't verify displayobject");
    CDisplayObject3D bare;
    // The texture set is applied to the mesh, so Mesh has to come before TextureSet in a block.
    EXPECT_FATAL(Parse(bare, "TextureSet 2"),
                 "CDisplayObject3D::ParseKeywords: Unable to set texture set for uninitialized mesh");
}

TEST_F(DisplayObject3DTest, UpdateMatrixScalesRotationRowsAndFollowsTheParent) {
    CDisplayObject3D object;
    const Matrix turn = plat::MatrixRotationY(0.3f) * plat::MatrixTranslation(4, 5, 6);
    object.m_WorldMatrix = turn;
    object.UpdateMatrix();
    // At scale 1 the world matrix must come through bit for bit, with no rounding from a needless
    // multiplication.
    EXPECT_EQ(std::memcmp(&object.m_FinalMatrix, &turn, sizeof turn), 0);

    object.SetScale(2.0f);
    object.UpdateMatrix();
    // Scale multiplies the nine rotation elements only; the translation 4, 5, 6 stays as it was.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(object.m_FinalMatrix.m[r][c], turn.m[r][c] * 2.0f);
        EXPECT_EQ(object.m_FinalMatrix.m[r][3], turn.m[r][3]);
    }
    EXPECT_EQ(Row(object.m_FinalMatrix, 3), (Vec3{4, 5, 6}));

    // Attached: offset first, then the local matrix, then the parent.
    const Matrix parent = plat::MatrixTranslation(100, 0, 0);
    object.SetScale(1.0f);
    object.m_pParentMatrix = &parent;
    object.m_LocalMatrix = plat::MatrixRotationY(1.5707964f);
    object.m_VecOffset = {0, 0, 1};
    object.UpdateMatrix();
    // The quarter turn about y carries the offset 0 0 1 to 1 0 0, and the parent then adds 100,
    // giving 101. Applying the offset after the turn would leave z at 1.
    ExpectNear(object.m_VecPosition, {101, 0, 0});
    ExpectNear(object.m_VecDirection, {1, 0, 0});

    // The copy shares the mesh and the parent.
    object.m_pMesh = m_pMesh;
    const CDisplayObject3D copy = object;
    EXPECT_EQ(copy.m_pParentMatrix, &parent);
    EXPECT_EQ(copy.m_pMesh, m_pMesh);
}

TEST_F(DisplayObject3DTest, NearFadeTable) {
    ASSERT_TRUE(m_pMesh);
    Device().StartRecording();
    const Matrix view = plat::MatrixIdentity();  // view depth is the z position
    g_NearFadeView.pView = &view;
    struct Case {
        float depth;
        float meshAlpha;  // negative: nothing drawn
    };
    // Below depth 4 these values follow (depth - 1) / 4, held at 0: 2.5 gives 0.375, 3.9 gives
    // 0.725 and 0.5 gives 0. From 4 on the object is fully opaque, so alpha jumps there from about
    // 0.75 to 1. A negative depth lies behind the eye.
    const Case cases[] = {{2.5f, 0.375f}, {3.9f, 0.725f}, {4.0f, 1.0f}, {0.5f, 0.0f}, {10.0f, 1.0f}, {-0.1f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        CDisplayObject3D object;
        object.m_pMesh = m_pMesh;
        const Vec3 position{0, 0, c.depth};
        object.SetPosition(&position);
        object.UpdateMatrix();
        // A value no fade can produce, so it shows whether Render wrote the mesh's alpha at all.
        m_pMesh->m_fAlpha = -5.0f;
        Device().StartRecording();
        object.Render();
        const size_t draws = Device().CallsOf(plat::NullCallKind::Draw).size();
        if (c.meshAlpha < 0.0f) {
            EXPECT_EQ(draws, 0u);
            EXPECT_EQ(m_pMesh->m_fAlpha, -5.0f);
            continue;
        }
        EXPECT_NEAR(m_pMesh->m_fAlpha, c.meshAlpha, 1e-6f);
        // A visible mesh takes one draw per material. At alpha 0 the alpha is still written but
        // the draws are skipped.
        EXPECT_EQ(draws, c.meshAlpha > 0.0f ? 3u : 0u);

        // Neither the player's ship nor an object without the fade fades.
        g_NearFadeView.pPlayerShip = &object;
        object.m_fAlpha = 0.5f;
        object.Render();
        EXPECT_EQ(m_pMesh->m_fAlpha, 0.5f);
        // The object is no longer the player's ship from here, so the next check rests on
        // m_bNearFade alone.
        g_NearFadeView.pPlayerShip = nullptr;
        object.m_bNearFade = 0;
        object.Render();
        EXPECT_EQ(m_pMesh->m_fAlpha, 0.5f);
    }
    // Recording restarts on each row, so these calls come from the last one. The world matrix is
    // set there although the object is behind the eye and nothing is drawn.
    const auto transforms = Device().CallsOf(plat::NullCallKind::Transform);
    ASSERT_FALSE(transforms.empty());
    EXPECT_EQ(transforms.back().a, uint32_t(plat::TransformType::World));
}

TEST_F(DisplayObject3DTest, TeamColourGoesIntoTheSharedMeshMaterials) {
    ASSERT_TRUE(m_pMesh);
    CDisplayObject3D object;
    object.m_pMesh = m_pMesh;
    // Script colours apply only while team colour is on, and only in range.
    EXPECT_EQ(Parse(object, "Diffuse 1 255 0 0 255 Diffuse 9 1 2 3 4"), "End");
    // With team colour off the keywords are still consumed, but the material keeps its 0.5 from
    // the mesh file.
    EXPECT_EQ(m_pMesh->m_pD3DMaterials[1].diffuse.r, 0.5f);
    object.m_bTeamColor = 1;
    EXPECT_EQ(Parse(object, "Diffuse 1 255 0 0 51 Diffuse 9 1 2 3 4"), "End");
    EXPECT_EQ(m_pMesh->m_pD3DMaterials[1].diffuse.r, 1.0f);
    // Components run from 0 to 255 and are divided by 255, so 51 becomes 0.2. The colour goes to
    // ambient as well as diffuse, and index 9, beyond the three materials, is read and ignored.
    EXPECT_EQ(m_pMesh->m_pD3DMaterials[1].ambient.a, 0.2f);

    object.m_TeamColor = {0, 0, 1, 1};
    object.Render();
    for (uint32_t i : {0u, 2u}) {
        EXPECT_EQ(m_pMesh->m_pD3DMaterials[i].ambient.r, 0.0f);
        EXPECT_EQ(m_pMesh->m_pD3DMaterials[i].ambient.b, 1.0f);
    }
    EXPECT_EQ(m_pMesh->m_pD3DMaterials[1].ambient.r, 1.0f);  // not a team material
}

TEST_F(DisplayObject3DTest, RotateYTurnsThePositionToo) {
    CDisplayObject3D object;
    const Vec3 position{1, 0, 0};
    object.SetPosition(&position);
    object.RotateY(1.5707964f);
    // The whole world matrix is turned about the world's y axis, not just the object about its own
    // centre: forward goes from +z to +x, and the position 1 0 0 swings to 0 0 -1.
    ExpectNear(object.m_VecDirection, {1, 0, 0});
    ExpectNear(Row(object.m_WorldMatrix, 3), {0, 0, -1});
}

}  // namespace
