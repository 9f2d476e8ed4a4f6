/*
 * Feeds small .x texts to the reader and compares the resulting mesh, or the error, with values
 * worked out by hand. The accepted texts cover frames, shared corners, references and short lists;
 * the refused ones each break a single rule. All of them go through one helper that supplies a
 * fixed file name, which the failure tests then look for in the error.
 */
#include "Platform/XMeshReader.h"

#include <gtest/gtest.h>

namespace {

// Passes the exact text length, so the reader has to stop by size; several refused texts end in
// the middle of a block.
bool Read(const std::string& text, plat::MeshData& mesh, std::string& error) {
    return plat::ReadXMesh(text.data(), text.size(), "Test.x", mesh, error);
}

const char* kHeader = "xof 0303txt 0032\n";

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// A quad (one four-corner face, so two triangles) and a triangle, two
// materials, the second textured and given by reference, normals that give
// the quad's corners a different normal from the triangle's shared corner,
// the whole moved by a frame.
const std::string kQuadAndTriangle = std::string(kHeader) + R"(
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; }
// a comment
Material Shiny { 0.0;0.0;1.0;0.5;; 20.0; 1.0;1.0;1.0;; 0.1;0.2;0.3;;
  TextureFilename { "hull.bmp"; }
}
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }
  Mesh Body {
    5;
    0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 2;0;0;;
    2;
    4;0,1,2,3;,
    3;1,4,2;;
    MeshNormals {
      2; 0;0;-1;, 0;1;0;;
      2; 4;0,0,0,0;, 3;1,1,1;;
    }
    MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }
    MeshMaterialList {
      2; 2; 1, 0;;
      Material { 1.0;0.0;0.0;1.0;; 5.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
      { Shiny }
    }
  }
}
)";

// Vertices are made per distinct pair of position and normal, not per position: five positions in
// the text become seven vertices.
TEST(XMeshReader, ReadsFramesFacesNormalsUvsAndMaterials) {
    plat::MeshData mesh;
    std::string error;
    ASSERT_TRUE(Read(kQuadAndTriangle, mesh, error)) << error;

    // Quad: 4 vertices with normal 0; triangle: corners 1 and 2 again with
    // normal 1, and corner 4.
    ASSERT_EQ(mesh.vertices.size(), 7u);
    ASSERT_EQ(mesh.FaceCount(), 3u);
    // The quad is cut as a fan from its first corner, 0,1,2 and 0,2,3. The triangle's corners 1,
    // 4, 2 then become the new vertices 4, 5, 6 in the order they are met.
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    EXPECT_EQ(mesh.indices, indices);
    // The list gives the quad index 1 and the triangle index 0. Both halves of the quad inherit
    // its index, hence three entries from two.
    EXPECT_EQ(mesh.faceMaterials, (std::vector<uint32_t>{1, 1, 0}));

    // Position (1,1,0) moved by the frame's last matrix row (10,20,30).
    EXPECT_EQ(mesh.vertices[2].position, (plat::Vec3{11, 21, 30}));
    EXPECT_EQ(mesh.vertices[2].normal, (plat::Vec3{0, 0, -1}));
    EXPECT_EQ(mesh.vertices[2].uv, (plat::Vec2{1, 1}));
    // The same position as vertex 1, but a separate vertex because the triangle gives it normal 1.
    EXPECT_EQ(mesh.vertices[4].position, (plat::Vec3{11, 20, 30}));
    EXPECT_EQ(mesh.vertices[4].normal, (plat::Vec3{0, 1, 0}));
    EXPECT_EQ(mesh.vertices[5].uv, (plat::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(mesh.vertices[5].position, (plat::Vec3{12, 20, 30}));

    ASSERT_EQ(mesh.materials.size(), 2u);
    // Materials keep the order of the list, whether written in place or referred to by name: the
    // inline one is 0 and Shiny, though defined earlier in the text, is 1.
    const plat::MeshMaterial& red = mesh.materials[0];
    EXPECT_EQ(red.diffuse.r, 1.0f);
    EXPECT_EQ(red.power, 5.0f);
    EXPECT_EQ(red.specular.g, 0.5f);
    EXPECT_TRUE(red.textureFile.empty());
    const plat::MeshMaterial& shiny = mesh.materials[1];
    EXPECT_EQ(shiny.diffuse.b, 1.0f);
    EXPECT_EQ(shiny.diffuse.a, 0.5f);
    EXPECT_EQ(shiny.power, 20.0f);
    EXPECT_EQ(shiny.emissive.g, 0.2f);
    EXPECT_EQ(shiny.textureFile, "hull.bmp");
}

// Points are row vectors. The inner matrix takes (1,0,0) to (0,0,-1) and the outer adds 5 to x,
// giving (5,0,-1). In the opposite order the point would become (6,0,0) first and end at (0,0,-6).
TEST(XMeshReader, NestedFramesApplyInnerMatrixFirstAndTurnNormals) {
    // The inner frame turns 90 degrees about y, the outer one moves along x.
    const std::string text = std::string(kHeader) + R"(
Frame Outer {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }
  Frame Inner {
    FrameTransformMatrix { 0,0,-1,0, 0,1,0,0, 1,0,0,0, 0,0,0,1;; }
    Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;;
      MeshNormals { 1; 1;0;0;; 1; 3;0,0,0;; } }
  }
})";
    plat::MeshData mesh;
    std::string error;
    ASSERT_TRUE(Read(text, mesh, error)) << error;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[0].position, (plat::Vec3{5, 0, -1}));
    EXPECT_EQ(mesh.vertices[2].position, (plat::Vec3{6, 0, 0}));
    // The normal turns with the inner frame but must not pick up the outer frame's move along x.
    // The tolerance leaves room for rounding.
    EXPECT_NEAR(mesh.vertices[0].normal.z, -1.0f, 1e-6f);
    // Without a material list the mesh still gets one plain material.
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.faceMaterials, (std::vector<uint32_t>{0}));
}

TEST(XMeshReader, ShortMaterialIndexListRepeatsTheLastIndex) {
    const std::string text = std::string(kHeader) + R"(
Mesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;;
  3; 3;0,1,2;, 3;1,3,2;, 3;0,2,3;;
  MeshMaterialList { 2; 2; 0, 1;;
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } })";
    plat::MeshData mesh;
    std::string error;
    ASSERT_TRUE(Read(text, mesh, error)) << error;
    // Two indices are given for three faces, so face 2 takes the last one, 1.
    EXPECT_EQ(mesh.faceMaterials, (std::vector<uint32_t>{0, 1, 1}));
}

TEST(XMeshReader, RefusesMalformedFilesWithAnErrorNamingTheFile) {
    // Left without its closing brace on purpose: a case can append a child block and then close
    // the mesh, or use the text as it is to run into the end of the file.
    const std::string mesh = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;";
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // part of the error
    };
    // Each text is meant to fail at one check only, and the expected fragment tells which. Without
    // it a case could pass because some other check refused the text first. The count of
    // 4000000000 still fits 32 bits, so it is refused for exceeding the file and not as a bad
    // number.
    const Case cases[] = {
        {"no header", "Mesh {}", "not a .x file"},
        {"binary form", "xof 0303bin 0032", "text form"},
        {"no mesh", std::string(kHeader) + "Frame F { }", "no mesh"},
        {"unterminated mesh", std::string(kHeader) + mesh, "end of file"},
        {"unterminated skip", std::string(kHeader) + "Unknown { { }", "end of file"},
        {"stray close", std::string(kHeader) + "}", "unexpected '}'"},
        {"vertex index out of range",
         std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", "out of range"},
        {"count larger than the file",
         std::string(kHeader) + "Mesh { 4000000000; 0;0;0;; }", "more than the file holds"},
        {"face of two corners", std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;, ; }",
         "fewer than three"},
        {"not a number", std::string(kHeader) + "Mesh { 1; 0;zero;0;; 0;; }", "expected a number"},
        {"normal faces do not match",
         std::string(kHeader) + mesh + " MeshNormals { 1; 0;0;1;; 0;; } }", "normals list"},
        {"normal index out of range",
         std::string(kHeader) + mesh + " MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }", "out of range"},
        {"texture coordinate count",
         std::string(kHeader) + mesh + " MeshTextureCoords { 2; 0;0;, 1;1;; } }", "texture coordinates for"},
        {"material index out of range",
         std::string(kHeader) + mesh +
             " MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
         "out of range"},
        {"missing material",
         std::string(kHeader) + mesh + " MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
         "holds 1"},
        {"unknown material reference",
         std::string(kHeader) + mesh + " MeshMaterialList { 1; 1; 0;; { Nowhere } } }", "unknown material"},
        {"frames nested too deeply", std::string(kHeader) + Repeat("Frame { ", 200) + Repeat("} ", 200),
         "nest too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh mesh for each case, so that the emptiness check below shows this failed read
        // left no vertices behind.
        plat::MeshData out;
        std::string error;
        EXPECT_FALSE(Read(c.text, out, error));
        EXPECT_NE(error.find("Test.x"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_TRUE(out.vertices.empty());
    }
}

TEST(XMeshReader, RefusesMoreVerticesThanSixteenBitIndicesReach) {
    // Builds triangles that share no corners, so the vertex count is exactly three times the
    // triangle count and the limit can be approached precisely.
    auto make = [](uint32_t triangles) {
        std::string text = std::string(kHeader) + "Mesh {\n" + std::to_string(triangles * 3) + ";\n";
        // Each vertex gets its own x, so no two positions coincide and merging equal ones could
        // not lower the count.
        for (uint32_t i = 0; i < triangles * 3; ++i) text += std::to_string(i) + ";0;0;,\n";
        text += ";\n" + std::to_string(triangles) + ";\n";
        for (uint32_t i = 0; i < triangles; ++i) {
            text += "3;" + std::to_string(3 * i) + "," + std::to_string(3 * i + 1) + "," +
                    std::to_string(3 * i + 2) + ";,\n";
        }
        return text + ";\n}\n";
    };
    plat::MeshData mesh;
    std::string error;
    EXPECT_TRUE(Read(make(21845), mesh, error)) << error;  // 65535 vertices
    EXPECT_EQ(mesh.vertices.size(), 65535u);
    // One more triangle makes 65538 vertices, the first count above the limit that whole triangles
    // can reach.
    EXPECT_FALSE(Read(make(21846), mesh, error));
    EXPECT_NE(error.find("65535"), std::string::npos) << error;
    EXPECT_NE(error.find("Test.x"), std::string::npos) << error;
}

}  // namespace
