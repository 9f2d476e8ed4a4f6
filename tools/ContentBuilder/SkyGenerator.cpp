#include "SkyGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "ImageGenerator.h"
#include "Platform/Bmp.h"
#include "Platform/Math.h"

namespace fs = std::filesystem;
using plat::Vec3;

namespace {

constexpr uint32_t FACE_SIZE = 256;
constexpr uint32_t STARS_PER_SKY = 2200;

// Where a face's texels point: the face's normal plus its u and v axes, so
// texel (x, y) looks along normal + u * s + v * t with s and t from -1 at
// the first texel to 1 at the last. The corners agree with the sky box's
// face vertices, which put those texel centres on the box's edges.
struct FaceFrame {
    const char* name;
    Vec3 normal, u, v;
};
constexpr std::array<FaceFrame, 6> FACES = {{
    {"Left", {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {"Right", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"Bottom", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {"Top", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {"Back", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    {"Front", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
}};

struct SkyStyle {
    const char* name;
    uint32_t seed;
    Vec3 nebula;  // colour at full density
};
constexpr std::array<SkyStyle, 2> SKIES = {{
    {"Blue", 1701, {0.10f, 0.22f, 0.55f}},
    {"Red", 2903, {0.55f, 0.12f, 0.14f}},
}};

float TexelParam(uint32_t i) { return 2.0f * float(i) / float(FACE_SIZE - 1) - 1.0f; }

// Repeatable lattice noise in 3D, smooth between the lattice points.
float Lattice(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(z) * 2147483647u + seed * 144665u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SmoothNoise(const Vec3& p, uint32_t seed) {
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int32_t x = int32_t(fx), y = int32_t(fy), z = int32_t(fz);
    auto ease = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = ease(p.x - fx), ty = ease(p.y - fy), tz = ease(p.z - fz);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float layer[2];
    for (int32_t k = 0; k < 2; ++k) {
        const float a = lerp(Lattice(x, y, z + k, seed), Lattice(x + 1, y, z + k, seed), tx);
        const float b = lerp(Lattice(x, y + 1, z + k, seed), Lattice(x + 1, y + 1, z + k, seed), tx);
        layer[k] = lerp(a, b, ty);
    }
    return lerp(layer[0], layer[1], tz);
}

// Nebula density 0..1 in a direction: a few octaves, thresholded into
// clouds with empty space between them.
float Nebula(const Vec3& dir, uint32_t seed) {
    float sum = 0.0f, amplitude = 0.5f, scale = 2.0f;
    for (uint32_t octave = 0; octave < 4; ++octave) {
        sum += amplitude * SmoothNoise(dir * scale + Vec3{7.3f, 1.9f, 4.1f}, seed + octave);
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return std::clamp((sum - 0.45f) * 2.2f, 0.0f, 1.0f);
}

uint32_t Glow(float alpha, const Vec3& c) { return Argb(alpha, c.x, c.y, c.z); }

using Face = std::vector<Vec3>;

// A star of brightness b at a direction, added to the face it falls on;
// bright stars get a soft cross around them.
void PlotStar(std::array<Face, 6>& faces, const Vec3& dir, float b, const Vec3& tint) {
    size_t best = 0;
    float most = -1.0f;
    for (size_t f = 0; f < FACES.size(); ++f) {
        const float along = plat::Vec3Dot(dir, FACES[f].normal);
        if (along > most) {
            most = along;
            best = f;
        }
    }
    const Vec3 onFace = dir / most;
    auto texel = [](float s) {
        return int32_t(std::lround((s + 1.0f) * 0.5f * float(FACE_SIZE - 1)));
    };
    const int32_t x = texel(plat::Vec3Dot(onFace, FACES[best].u));
    const int32_t y = texel(plat::Vec3Dot(onFace, FACES[best].v));
    auto add = [&](int32_t px, int32_t py, float amount) {
        if (px < 0 || py < 0 || px >= int32_t(FACE_SIZE) || py >= int32_t(FACE_SIZE)) return;
        Vec3& c = faces[best][size_t(py) * FACE_SIZE + size_t(px)];
        c = c + tint * amount;
    };
    add(x, y, b);
    if (b > 0.7f) {
        const float glow = (b - 0.7f) * 1.5f;
        add(x - 1, y, glow);
        add(x + 1, y, glow);
        add(x, y - 1, glow);
        add(x, y + 1, glow);
    }
}

void StarField(const fs::path& dir, const SkyStyle& sky) {
    std::array<Face, 6> faces;
    for (size_t f = 0; f < FACES.size(); ++f) {
        faces[f].resize(size_t(FACE_SIZE) * FACE_SIZE);
        for (uint32_t y = 0; y < FACE_SIZE; ++y) {
            for (uint32_t x = 0; x < FACE_SIZE; ++x) {
                const Vec3 d = plat::Vec3Normalize(FACES[f].normal + FACES[f].u * TexelParam(x) +
                                                   FACES[f].v * TexelParam(y));
                faces[f][size_t(y) * FACE_SIZE + x] = sky.nebula * (Nebula(d, sky.seed) * 0.6f) +
                                                      Vec3{0.01f, 0.01f, 0.02f};
            }
        }
    }
    // The raw engine output, not a distribution object, so every standard
    // library draws the same stars.
    std::mt19937 random(sky.seed);
    auto unit = [&random]() { return float(random() >> 8) / float(1u << 24); };
    for (uint32_t i = 0; i < STARS_PER_SKY; ++i) {
        const float z = unit() * 2.0f - 1.0f;
        const float phi = unit() * 6.2831853f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float b = 0.25f + 0.75f * std::pow(unit(), 3.0f);
        const float warmth = unit();
        const Vec3 tint{0.85f + 0.15f * warmth, 0.9f, 1.0f - 0.2f * warmth};
        PlotStar(faces, {r * std::cos(phi), r * std::sin(phi), z}, b, tint);
    }
    for (size_t f = 0; f < FACES.size(); ++f) {
        std::vector<uint32_t> pixels(faces[f].size());
        std::transform(faces[f].begin(), faces[f].end(), pixels.begin(), [](const Vec3& c) { return Glow(1.0f, c); });
        const fs::path path = dir / (std::string(sky.name) + FACES[f].name + ".bmp");
        if (!plat::WriteBmp(path.string(), FACE_SIZE, FACE_SIZE, pixels.data(), FACE_SIZE * 4)) {
            std::cerr << "ContentBuilder: cannot write " << path.string() << "\n";
        }
    }
}

void FlareImages(const fs::path& dir) {
    // A white-hot disc with a soft rim and a corona around it.
    SaveTga(dir / "SunDisc.tga", 64, 64, [](uint32_t x, uint32_t y) {
        const float r = Radius(x, y, 64);
        const float disc = std::clamp((0.45f - r) * 12.0f, 0.0f, 1.0f);
        const float corona = std::pow(std::max(0.0f, 1.0f - r), 3.0f);
        return Glow(std::max(disc, corona), Vec3{1.0f, 0.97f, 0.85f + 0.15f * disc});
    });
    // A flat-sided hexagon, faint inside and brighter at its rim.
    SaveTga(dir / "FlareHexagon.tga", 64, 64, [](uint32_t x, uint32_t y) {
        const float px = std::fabs(float(x) + 0.5f - 32.0f) / 32.0f;
        const float py = std::fabs(float(y) + 0.5f - 32.0f) / 32.0f;
        const float hex = std::max(py, px * 0.8660254f + py * 0.5f);
        const float inside = hex < 0.85f ? 0.25f : 0.0f;
        const float rim = std::max(0.0f, 1.0f - std::fabs(hex - 0.85f) * 25.0f) * 0.5f;
        return Glow(std::max(inside, rim), Vec3{0.8f, 0.9f, 1.0f});
    });
    // A wide, faint ring of warm light.
    SaveTga(dir / "FlareHalo.tga", 128, 128, [](uint32_t x, uint32_t y) {
        const float r = Radius(x, y, 128);
        const float ring = std::exp(-std::pow((r - 0.75f) / 0.12f, 2.0f)) * 0.45f;
        return Glow(ring, Vec3{1.0f, 0.8f, 0.6f});
    });
}

// Beams run along u (the image's x) and are bright across the middle of v
// (its rows): a white core in the beam's colour.
void BeamImages(const fs::path& dir) {
    struct Beam {
        const char* file;
        Vec3 colour;
    };
    for (const Beam& beam : {Beam{"LaserRed.tga", {1.0f, 0.15f, 0.1f}}, Beam{"LaserBlue.tga", {0.2f, 0.45f, 1.0f}}}) {
        SaveTga(dir / beam.file, 32, 32, [&beam](uint32_t, uint32_t y) {
            const float across = std::fabs(float(y) + 0.5f - 16.0f) / 16.0f;
            const float core = std::exp(-std::pow(across / 0.18f, 2.0f));
            const float body = std::exp(-std::pow(across / 0.5f, 2.0f));
            return Glow(body, beam.colour * (1.0f - core) + Vec3{1, 1, 1} * core);
        });
    }
}

}  // namespace

void GenerateSkyImages(const fs::path& graphicsDir) {
    const fs::path sky = graphicsDir / "Sky";
    fs::create_directories(sky);
    for (const SkyStyle& style : SKIES) StarField(sky, style);
    FlareImages(graphicsDir);
    BeamImages(graphicsDir);
}
