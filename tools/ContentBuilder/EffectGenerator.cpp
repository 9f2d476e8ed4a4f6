/*
 * Paints the effect sprites from formulas and builds a ring mesh as DirectX .x text. Each image is
 * a function that SaveTga calls for one pixel at a time, with Radius giving the distance from the
 * centre and Argb packing the colour. The mesh is put together as one string before
 * GenerateEffectMeshes writes it. No folder is created on the way, so the target folders must
 * exist before the calls.
 */
#include "EffectGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "ImageGenerator.h"

namespace fs = std::filesystem;

namespace {

constexpr float PI = 3.14159265f;

// Four stages of a fireball, each in its own 64 x 64 quarter: it grows,
// then cools and thins out.
uint32_t ExplosionAtlasTexel(uint32_t x, uint32_t y) {
    // Frames count left to right, then down: texel (70, 10) is in frame 1, (10, 70) in frame 2.
    const uint32_t frame = (y / 64) * 2 + x / 64;
    // Grows from 0.45 to 0.99 of the quarter's half width, so even the last frame fits its
    // quarter.
    const float grow = 0.45f + 0.18f * float(frame);
    const float r = Radius(x % 64, y % 64, 64) / grow;
    const float heat = std::max(0.0f, 1.0f - r) * (1.0f - 0.22f * float(frame));
    const float alpha = std::min(1.0f, heat * 2.5f);
    return Argb(alpha, 1.0f, 0.35f + heat, heat * 0.6f);
}

void Append(std::string& text, const char* format, double a, double b, double c) {
    // Longer text would be cut off, not overrun; the format must take exactly three doubles.
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c);
    text += line;
}

}  // namespace

void GenerateEffectImages(const fs::path& graphicsDir) {
    SaveTga(graphicsDir / "ExplosionAtlas.tga", 128, 128, ExplosionAtlasTexel);
    // A hot white core fading to yellow.
    SaveTga(graphicsDir / "Spark.tga", 16, 16, [](uint32_t x, uint32_t y) {
        // The clamp comes before pow, which gives NaN for a negative base with a fractional
        // exponent.
        const float a = std::pow(std::max(0.0f, 1.0f - Radius(x, y, 16)), 1.5f);
        return Argb(a, 1.0f, 0.9f, 0.5f + 0.5f * a);
    });
    // A soft grey puff with a ragged edge.
    SaveTga(graphicsDir / "Smoke.tga", 32, 32, [](uint32_t x, uint32_t y) {
        // Stays within 0.7 to 1.0, so the puff never reaches past the image's inscribed circle.
        const float ragged = 0.85f + 0.15f * std::sin(float(x) * 1.7f) * std::cos(float(y) * 1.3f);
        const float a = std::max(0.0f, 1.0f - Radius(x, y, 32) / ragged) * 0.7f;
        return Argb(a, 0.6f, 0.6f, 0.62f);
    });
    // A bright blue ring around a faint centre.
    SaveTga(graphicsDir / "ShieldFlash.tga", 64, 64, [](uint32_t x, uint32_t y) {
        const float r = Radius(x, y, 64);
        // Peaks at r = 0.75 and fades to nothing a sixth to either side.
        const float ring = std::max(0.0f, 1.0f - std::fabs(r - 0.75f) * 6.0f);
        const float a = std::min(1.0f, ring + std::max(0.0f, 0.3f - r * 0.3f));
        return Argb(a, 0.5f, 0.8f, 1.0f);
    });
}

std::string MakeShockRingMesh() {
    constexpr int SEGMENTS = 32;
    constexpr float INNER = 0.8f, OUTER = 1.0f;
    // Inner and outer vertices per segment, once facing up and once down.
    std::string positions, normals, faces;
    // Each side needs vertices of its own because the normals differ. A vertex has index side * 64
    // + i * 2, plus 1 for the outer one.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SEGMENTS; ++i) {
            const float angle = 2.0f * PI * float(i) / float(SEGMENTS);
            for (float radius : {INNER, OUTER}) {
                Append(positions, "%.5f;%.5f;%.5f;", radius * std::cos(angle), 0.0, radius * std::sin(angle));
                positions += ",\n";
                Append(normals, "%.1f;%.1f;%.1f;", 0.0, side == 0 ? 1.0 : -1.0, 0.0);
                normals += ",\n";
            }
        }
    }
    int faceCount = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SEGMENTS; ++i) {
            const int base = side * SEGMENTS * 2;
            // The modulo closes the ring: on side 1 the last segment has a = 126, b = 127 and
            // wraps to c = 64, d = 65.
            const int a = base + i * 2, b = a + 1, c = base + ((i + 1) % SEGMENTS) * 2, d = c + 1;
            // Clockwise seen from the side the normal faces.
            const int quads[2][3] = {{a, c, b}, {b, c, d}};
            for (const auto& f : quads) {
                // Swapping the last two corners reverses the winding for the downward side.
                const int j = side == 0 ? f[1] : f[2], k = side == 0 ? f[2] : f[1];
                faces += "3;" + std::to_string(f[0]) + "," + std::to_string(j) + "," + std::to_string(k) + ";,\n";
                ++faceCount;
            }
        }
    }
    // The lists end with ";" where the rows end with ",".
    auto close = [](std::string& list) { list.replace(list.size() - 2, 2, ";\n"); };
    close(positions);
    close(normals);
    close(faces);
    const std::string vertexCount = std::to_string(SEGMENTS * 4);
    // Used for both the mesh and its normals: the two lists run in the same order, so the same
    // indices fit both.
    const std::string faceText = std::to_string(faceCount) + ";\n" + faces;
    std::string materials;
    for (int i = 0; i < faceCount; ++i) materials += i + 1 < faceCount ? "0,\n" : "0;\n";
    return "xof 0303txt 0032\n\nMesh ShockRing {\n" + vertexCount + ";\n" + positions + faceText +
           "MeshNormals {\n" + vertexCount + ";\n" + normals + faceText + "}\n" +
           "MeshMaterialList {\n1;\n" + std::to_string(faceCount) + ";\n" + materials +
           "Material {\n1.0;0.8;0.5;1.0;;\n0.0;\n0.0;0.0;0.0;;\n1.0;0.6;0.3;;\n}\n}\n}\n";
}

void GenerateEffectMeshes(const fs::path& meshesDir) {
    const fs::path path = meshesDir / "ShockRing.x";
    std::ofstream out(path, std::ios::binary);
    out << MakeShockRingMesh();
    // A failed open also ends here, since writing to a failed stream does nothing.
    if (!out) std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
}
