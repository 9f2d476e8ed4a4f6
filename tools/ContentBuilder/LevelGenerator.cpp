/*
 * Builds the black hole mesh in memory and saves it as a text .x file. AddCore and AddDisc append
 * vertices and triangles to one shared Shape, MakeBlackHoleMesh turns that Shape into text, and
 * GenerateLevelMeshes writes the text to disk. Triangles carry a material number, so the order of
 * the enum CORE, DISC has to match the order of the Material blocks in the text.
 */
#include "LevelGenerator.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <vector>

#include "Platform/Math.h"

namespace {

using plat::Vec3;

constexpr float kCoreRadius = 6.0f;
// The ring starts 1.5 units outside the core's radius, so the two surfaces do not touch.
constexpr float kDiscInner = 7.5f;
constexpr float kDiscOuter = 15.0f;

// Triangles with a normal per corner, each in one of the two materials.
struct Shape {
    // Vertex grows positions and normals together, so one index serves both. Triangle adds three
    // indices for each entry in materials.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<unsigned> indices;
    std::vector<unsigned> materials;

    unsigned Vertex(Vec3 p, Vec3 n) {
        positions.push_back(p);
        normals.push_back(n);
        return unsigned(positions.size() - 1);
    }
    void Triangle(unsigned a, unsigned b, unsigned c, unsigned material) {
        indices.insert(indices.end(), {a, b, c});
        materials.push_back(material);
    }
};

enum : unsigned { CORE, DISC };

// The core: a ball whose triangles wind clockwise seen from outside.
void AddCore(Shape& shape) {
    const unsigned slices = 24, stacks = 14;
    std::vector<unsigned> grid;
    // The rows include both poles, giving 15 rows of 24 vertices. A pole row is 24 vertices at
    // practically one point.
    for (unsigned s = 0; s <= stacks; ++s) {
        const float lat = std::numbers::pi_v<float> * float(s) / float(stacks);
        for (unsigned l = 0; l < slices; ++l) {
            const float lon = 2.0f * std::numbers::pi_v<float> * float(l) / float(slices);
            const Vec3 dir{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
            grid.push_back(shape.Vertex(dir * kCoreRadius, dir));
        }
    }
    // Column 24 wraps to column 0, which closes the ball without a second seam column; there are
    // no texture coordinates that would need one.
    auto at = [&](unsigned s, unsigned l) { return grid[s * slices + l % slices]; };
    for (unsigned s = 0; s < stacks; ++s) {
        for (unsigned l = 0; l < slices; ++l) {
            // Each cell is two triangles, except at the poles, where one of them would have two
            // corners at the same point: the first in the top row, the second in the bottom row.
            if (s > 0) shape.Triangle(at(s, l), at(s, l + 1), at(s + 1, l), CORE);
            if (s + 1 < stacks) shape.Triangle(at(s, l + 1), at(s + 1, l + 1), at(s + 1, l), CORE);
        }
    }
}

// The disc: a flat ring in the horizontal plane, one face up and one down.
void AddDisc(Shape& shape) {
    const unsigned segments = 48;
    // The two faces share no vertices, because their normals point in opposite directions.
    for (float side : {1.0f, -1.0f}) {
        const Vec3 normal{0.0f, side, 0.0f};
        std::vector<unsigned> inner, outer;
        for (unsigned i = 0; i < segments; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * float(i) / float(segments);
            const Vec3 dir{std::cos(a), 0.0f, std::sin(a)};
            inner.push_back(shape.Vertex(dir * kDiscInner, normal));
            outer.push_back(shape.Vertex(dir * kDiscOuter, normal));
        }
        for (unsigned i = 0; i < segments; ++i) {
            const unsigned j = (i + 1) % segments;
            // The lower face lists its corners in the reverse order, so that it is seen from below
            // as the upper one is from above.
            if (side > 0.0f) {
                shape.Triangle(inner[i], inner[j], outer[i], DISC);
                shape.Triangle(outer[i], inner[j], outer[j], DISC);
            } else {
                shape.Triangle(inner[i], outer[i], inner[j], DISC);
                shape.Triangle(outer[i], outer[j], inner[j], DISC);
            }
        }
    }
}

std::string Format(const char* format, float a, float b, float c) {
    char text[96];
    std::snprintf(text, sizeof text, format, double(a), double(b), double(c));
    return text;
}

// Every vector ends its own fields with a semicolon, then a comma separates it from the next or a
// second semicolon closes the list. The first core vertex reads "0.00000;6.00000;0.00000;,".
std::string VectorList(const std::vector<Vec3>& vectors) {
    std::string text = std::to_string(vectors.size()) + ";\n";
    for (size_t i = 0; i < vectors.size(); ++i) {
        text += Format("%.5f;%.5f;%.5f;", vectors[i].x, vectors[i].y, vectors[i].z);
        text += i + 1 < vectors.size() ? ",\n" : ";\n";
    }
    return text;
}

// Indices are read in threes. The first core face becomes "3;1,25,24;,".
std::string FaceList(const std::vector<unsigned>& indices) {
    const size_t faces = indices.size() / 3;
    std::string text = std::to_string(faces) + ";\n";
    for (size_t f = 0; f < faces; ++f) {
        text += "3;" + std::to_string(indices[3 * f]) + "," + std::to_string(indices[3 * f + 1]) + "," +
                std::to_string(indices[3 * f + 2]) + (f + 1 < faces ? ";,\n" : ";;\n");
    }
    return text;
}

}  // namespace

std::string MakeBlackHoleMesh() {
    Shape shape;
    AddCore(shape);
    AddDisc(shape);
    std::string x = "xof 0303txt 0032\n\nMesh BlackHole {\n";
    // The same face list is written for positions and for normals, which works because both arrays
    // share their indices.
    x += VectorList(shape.positions) + FaceList(shape.indices);
    x += "MeshNormals {\n" + VectorList(shape.normals) + FaceList(shape.indices) + "}\n";
    // The 2 is the number of Material blocks below; the next number is the face count, followed by
    // one material number per face.
    x += "MeshMaterialList {\n2;\n" + std::to_string(shape.materials.size()) + ";\n";
    for (size_t i = 0; i < shape.materials.size(); ++i) {
        x += std::to_string(shape.materials[i]) + (i + 1 < shape.materials.size() ? ",\n" : ";\n");
    }
    // A core that gives back no light, rimmed in violet; a disc glowing hot.
    x += "Material { 0.02;0.0;0.04;1.0;; 60.0; 0.5;0.3;0.9;; 0.03;0.0;0.06;; }\n";
    x += "Material { 1.0;0.6;0.2;1.0;; 0.0; 0.0;0.0;0.0;; 0.9;0.45;0.12;; }\n";
    x += "}\n}\n";
    return x;
}

// The folder must already exist, since opening the stream does not create it. A failed write is
// only reported on the error stream; the caller gets no result.
void GenerateLevelMeshes(const std::filesystem::path& meshesDir) {
    const std::filesystem::path path = meshesDir / "BlackHole.x";
    std::ofstream out(path, std::ios::binary);
    out << MakeBlackHoleMesh();
    if (!out) std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
}
