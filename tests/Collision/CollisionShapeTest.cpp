/*
 * A collision shape gets its tree of boxes from the bounds of a mesh, from splitting those bounds
 * again and again, or from a text file, and each way is checked here. The edge-against-box tests
 * come first, because splitting keeps a half only where a mesh edge touches it. Unless a radius is
 * already set, building from a mesh makes the outer radius half the diagonal of the root box.
 * Files are written to a temporary directory and must start with their radius.
 */
#include "Collision/CollisionShape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Collision/CollisionTestMeshes.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

using plat::Vec3;

TEST(SegmentTouchesBox, BoundaryTable) {
    const Vec3 min{0, 0, 0}, max{1, 1, 1};
    struct Case {
        const char* what;
        Vec3 a, b;
        bool touches;
    };
    // Touching counts as contact, on faces, edges and corners alike. The diagonal row runs along y
    // = x + 1 and meets the box at the single point (0, 1, 0.5), though neither end is inside.
    const Case cases[] = {
        {"first end inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, true},
        {"second end inside", {5, 5, 5}, {0.5f, 0.5f, 0.5f}, true},
        {"end exactly on a face", {1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, true},
        {"end exactly on a corner", {-1, -1, -1}, {0, 0, 0}, true},
        {"crossing straight through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
        {"crossing along z only", {0.5f, 0.5f, -3}, {0.5f, 0.5f, 3}, true},
        {"diagonal through an edge region", {-0.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, true},
        {"passing beside", {-1, 2, 0.5f}, {2, 2, 0.5f}, false},
        {"stopping short", {-3, 0.5f, 0.5f}, {-0.01f, 0.5f, 0.5f}, false},
        {"crossing the plane outside the face", {-1, 1.5f, 0.5f}, {2, 1.5f, 0.5f}, false},
        {"zero length outside", {2, 2, 2}, {2, 2, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SegmentTouchesBox(min, max, c.a, c.b), c.touches);
    }
}

TEST(MeshEdgesTouchBox, TestsAllThreeEdgesOfEveryTriangle) {
    // Only the edge from the first to the third corner crosses the box.
    const plat::MeshData mesh = MakeTriangleMesh({{-1, 0.5f, 0.5f}, {-1, 5, 0.5f}, {2, 0.5f, 0.5f}});
    EXPECT_TRUE(MeshEdgesTouchBox({0, 0, 0}, {1, 1, 1}, mesh));
    // This box lies within the triangle's bounds, but the edge from the second to the third corner
    // passes y 4.5 to 4 at x -0.67 to -0.33, left of the box. Overlapping bounds alone must not
    // count.
    EXPECT_FALSE(MeshEdgesTouchBox({0, 4, 0}, {1, 4.5f, 1}, mesh));
    EXPECT_FALSE(MeshEdgesTouchBox({0, 0, 0}, {1, 1, 1}, plat::MeshData{}));
}

TEST(CollisionShape, BuildBoxFromMeshMakesOneBoxAndItsSphere) {
    const plat::MeshData mesh = MakeTriangleMesh({{-2, -1, -4}, {2, 1, 4}, {0, 0, 0}});
    CollisionShape shape;
    shape.BuildBoxFromMesh(mesh);
    ASSERT_TRUE(shape.m_pRoot);
    EXPECT_EQ(shape.m_pRoot->m_VecMin, (Vec3{-2, -1, -4}));
    EXPECT_EQ(shape.m_pRoot->m_VecMax, (Vec3{2, 1, 4}));
    EXPECT_FALSE(shape.m_pRoot->m_pChildA);
    EXPECT_FALSE(shape.m_pRoot->m_pChildB);
    // The sides are 4, 2 and 8, so the squared diagonal is 16 + 4 + 64 = 84. Half its root is the
    // radius, and 84 / 4 = 21 the squared radius.
    EXPECT_FLOAT_EQ(shape.m_fOuterRadius, std::sqrt(84.0f) * 0.5f);
    EXPECT_FLOAT_EQ(shape.m_fOuterRadiusSq, 21.0f);
}

// Two small triangles at the two ends of x -10..10.
plat::MeshData TwoEnds() {
    return MakeTriangleMesh({{-10, 0, 0}, {-10, 1, 0}, {-9, 0, 1}, {10, 0, 0}, {10, 1, 0}, {9, 0, 1}});
}

int Levels(const CollisionBoxNode* node) {
    // A missing node counts 0, so a lone root has one level and a tree split n times has at most n
    // + 1.
    if (!node) return 0;
    return 1 + std::max(Levels(node->m_pChildA.get()), Levels(node->m_pChildB.get()));
}

TEST(CollisionShape, SubdivisionKeepsOnlyHalvesThatEdgesCross) {
    CollisionShape flat;
    // Depth 0 allows no split, so the root stays alone even though both of its halves hold edges.
    flat.BuildTreeFromMesh(TwoEnds(), 0);
    ASSERT_TRUE(flat.m_pRoot);
    EXPECT_EQ(Levels(flat.m_pRoot.get()), 1);

    CollisionShape shape;
    shape.BuildTreeFromMesh(TwoEnds(), 2);
    const CollisionBoxNode& root = *shape.m_pRoot;
    EXPECT_EQ(root.m_VecMin, (Vec3{-10, 0, 0}));
    EXPECT_EQ(root.m_VecMax, (Vec3{10, 1, 1}));
    ASSERT_TRUE(root.m_pChildA && root.m_pChildB);
    // Split along x, the longest side, at 0.
    EXPECT_EQ(root.m_pChildA->m_VecMax.x, 0.0f);
    EXPECT_EQ(root.m_pChildB->m_VecMin.x, 0.0f);
    // A splits again at -5: only its first half holds an edge.
    ASSERT_TRUE(root.m_pChildA->m_pChildA);
    EXPECT_EQ(root.m_pChildA->m_pChildA->m_VecMax.x, -5.0f);
    EXPECT_FALSE(root.m_pChildA->m_pChildB);
    // B splits again at 5: only its second half holds an edge.
    EXPECT_FALSE(root.m_pChildB->m_pChildA);
    ASSERT_TRUE(root.m_pChildB->m_pChildB);
    EXPECT_EQ(root.m_pChildB->m_pChildB->m_VecMin.x, 5.0f);
    // The bounds measure 20 x 1 x 1, so the squared diagonal is 400 + 1 + 1 = 402.
    EXPECT_FLOAT_EQ(shape.m_fOuterRadius, std::sqrt(402.0f) * 0.5f);
}

TEST(CollisionShape, SubdivisionEndsTheBChainWhereNoEdgeIs) {
    // A loose vertex stretches the bounds to x = 10 without an edge there.
    const plat::MeshData mesh = MakeTriangleMesh({{-10, 0, 0}, {-10, 1, 0}, {-9, 0, 1}}, {{10, 0, 0}});
    CollisionShape shape;
    // The bounds run from -10 to 10 and split at 0. All edges end by x = -9, so the B half is
    // dropped at once, whatever depth is left.
    shape.BuildTreeFromMesh(mesh, 3);
    ASSERT_TRUE(shape.m_pRoot->m_pChildA);
    EXPECT_FALSE(shape.m_pRoot->m_pChildB);
}

TEST(CollisionShape, TreeBuildKeepsAnExistingRootAndRadiusAndCapsTheDepth) {
    // A long diagonal edge crosses halves at every level.
    const plat::MeshData diagonal = MakeTriangleMesh({{-10, -10, -10}, {10, 10, 10}, {10, 10, 10}});
    CollisionShape shape;
    shape.BuildTreeFromMesh(diagonal, 1000);
    // The requested 1000 is cut to the limit, and the extra level is the root itself.
    EXPECT_EQ(Levels(shape.m_pRoot.get()), int(COLLISION_MAX_TREE_DEPTH) + 1);

    CollisionShape scripted;
    scripted.m_fOuterRadius = 7.0f;
    scripted.BuildTreeFromMesh(diagonal, 1);
    // A radius that is already set wins over the computed one, which would be sqrt(1200) / 2,
    // about 17.3.
    EXPECT_EQ(scripted.m_fOuterRadius, 7.0f);
    const CollisionBoxNode* root = scripted.m_pRoot.get();
    // The second build gets a different mesh, yet the root must stay the same object.
    scripted.BuildTreeFromMesh(TwoEnds(), 1);
    EXPECT_EQ(scripted.m_pRoot.get(), root);
}

class CollisionTreeFile : public ::testing::Test {
protected:
    // Every call writes the same file name, so a text has to be loaded before the next one is
    // written.
    std::string Write(const std::string& text) { return m_Dir.Write("tree.txt", text).string(); }
    TempDir m_Dir;
};

TEST_F(CollisionTreeFile, ReadsRadiusAndNestedBoxes) {
    CollisionShape shape;
    // Mixes the spellings the reader accepts: commas, colons and tabs between words, and keywords
    // in any case. A and b each open a child that its own EndBox closes; the last EndBox closes
    // the root.
    shape.LoadTree(Write("Radius 12.5\nStart\nBoxMin -4 -2 -8\nBoxMax 4 2 8\nA\nBoxMin -4 -2 -8\n"
                         "BoxMax 4, 2, 0\nEndBox\nb\nboxmin: -4 -2 0\nBoxMax\t4 2 8\nEndBox\nEndBox\n"));
    EXPECT_EQ(shape.m_fOuterRadius, 12.5f);
    EXPECT_EQ(shape.m_fOuterRadiusSq, 156.25f);
    ASSERT_TRUE(shape.m_pRoot);
    EXPECT_EQ(shape.m_pRoot->m_VecMin, (Vec3{-4, -2, -8}));
    EXPECT_EQ(shape.m_pRoot->m_VecMax, (Vec3{4, 2, 8}));
    ASSERT_TRUE(shape.m_pRoot->m_pChildA && shape.m_pRoot->m_pChildB);
    EXPECT_EQ(shape.m_pRoot->m_pChildA->m_VecMax, (Vec3{4, 2, 0}));
    EXPECT_EQ(shape.m_pRoot->m_pChildB->m_VecMin, (Vec3{-4, -2, 0}));
    EXPECT_FALSE(shape.m_pRoot->m_pChildA->m_pChildA);
}

TEST_F(CollisionTreeFile, ShortAndOddFiles) {
    struct Case {
        const char* what;
        const char* text;
        float radius;
        bool root;
    };
    const Case cases[] = {
        {"start and end only: a zero box", "Radius 3 Start EndBox", 3.0f, true},
        {"start at the end of the file", "Radius 3 Start", 3.0f, true},
        {"no Radius first: nothing", "Start BoxMin 1 1 1 EndBox Radius 3", 0.0f, false},
        {"empty file", "", 0.0f, false},
        {"radius alone", "Radius 2.5", 2.5f, false},
        {"a block without Start has no root to fill", "Radius 4 BoxMin 1 1 1 BoxMax 2 2 2 EndBox", 4.0f, false},
        {"no EndBox before the end of the file", "Radius 1 Start BoxMin 1 2 3", 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollisionShape shape;
        // A planted value, so the rows that expect 0 prove that loading resets the radius even
        // when the file gives none.
        shape.m_fOuterRadius = 99.0f;
        shape.LoadTree(Write(c.text));
        EXPECT_EQ(shape.m_fOuterRadius, c.radius);
        EXPECT_EQ(bool(shape.m_pRoot), c.root);
        if (c.root) {
            // None of the rows that get a root gives it a BoxMax, so that corner must still be at
            // its zero default.
            EXPECT_EQ(shape.m_pRoot->m_VecMax, (Vec3{0, 0, 0}));
        }
    }
}

TEST_F(CollisionTreeFile, RefusesWhatItCannotRead) {
    CollisionShape shape;
    EXPECT_FATAL(shape.LoadTree((m_Dir.Path() / "missing.txt").string()), "Unable to initialize data buffer");
    const std::string typo = Write("Radius 1 Start BoxMin 0 0 0 BoxMox 1 1 1 EndBox");
    EXPECT_FATAL(shape.LoadTree(typo), "CollisionBoxNode::Parse: unknown word <BoxMox> in <" + typo + ">");
    std::string deep = "Radius 1 Start ";
    // A hundred children opened and never closed. The reader must stop at its nesting limit with a
    // message that names the file.
    for (int i = 0; i < 100; ++i) deep += "A ";
    const std::string deepPath = Write(deep);
    EXPECT_FATAL(shape.LoadTree(deepPath), "CollisionBoxNode::Parse: boxes nest too deeply in <" + deepPath + ">");
}

}  // namespace
