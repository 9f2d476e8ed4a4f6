/*
 * Builds the pack's models as triangle lists and writes them as text .x files. Each Make function
 * fills a Mesh with materials first, adds geometry through AddFlatTriangle for hard edges or
 * AddBall for rounded bodies, and passes the result to ToX. Both helpers correct the winding
 * themselves, so callers may give corners in either order. GenerateMeshes saves the texts and then
 * lets the level and effect generators write to the same folder.
 */
#include "MeshGenerator.h"

#include "EffectGenerator.h"
#include "ShipMeshGenerator.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "Platform/Math.h"

#include "LevelGenerator.h"

namespace {

using plat::Vec2;
using plat::Vec3;

// ToX writes these fields in this order; an empty texture leaves out the TextureFilename block.
struct Material {
    float r, g, b, a;
    float power;
    Vec3 specular;
    Vec3 emissive;
    std::string texture;  // display-animation name, or empty
};

// positions, normals and uvs stay the same length, as do faces and faceMaterials. ToX relies on
// this, using one set of indices for positions and normals. Entries of faceMaterials are places in
// materials.
struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<uint32_t> faceMaterials;
    std::vector<Material> materials;

    uint32_t AddVertex(Vec3 p, Vec3 n, Vec2 uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return uint32_t(positions.size() - 1);
    }

    // A flat triangle of a convex piece around `inside`: its corners are put
    // in the order that faces away from that point (clockwise seen from
    // outside, the winding the device keeps), with their own vertices.
    void AddFlatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, uint32_t material, float uvScale) {
        // A normal that points towards `inside` means the corners run the wrong way, so two are
        // swapped and the normal is negated to match. In the fighter's first pair of triangles,
        // the nose one gives a dot product of 2.88 and is kept, while the tail one gives -1.44 and
        // is turned round.
        Vec3 n = plat::Vec3Cross(b - a, c - a);
        if (plat::Vec3Dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        n = plat::Vec3Normalize(n);
        // The texture is projected straight down the y axis, with the origin at its middle. At the
        // fighter's scale of 0.12 the nose at z = -4 lands on v = 0.02 and a wing tip at x = 3.5
        // on u = 0.92, so the whole ship stays within one copy of the texture.
        auto uv = [&](Vec3 p) { return Vec2{p.x * uvScale + 0.5f, p.z * uvScale + 0.5f}; };
        const uint32_t i = AddVertex(a, n, uv(a));
        const uint32_t j = AddVertex(b, n, uv(b));
        const uint32_t k = AddVertex(c, n, uv(c));
        faces.push_back({i, j, k});
        faceMaterials.push_back(material);
    }
};

// A latitude/longitude ball; `radius` gives the surface point for a unit
// direction. Smooth normals from the unit direction; outward winding.
void AddBall(Mesh& mesh, uint32_t slices, uint32_t stacks, Vec3 centre, uint32_t material,
             Vec3 (*surface)(Vec3 dir, void* context), void* context) {
    // Indices are offset by the vertices already in the mesh, so a ball can be added to one that
    // is not empty.
    const uint32_t first = uint32_t(mesh.positions.size());
    const float pi = 3.14159265f;
    for (uint32_t s = 0; s <= stacks; ++s) {
        const float lat = pi * float(s) / float(stacks);
        // The last column repeats the first one's place with u = 1 instead of 0. Sharing the
        // vertices would squeeze the whole texture backwards into the last slice.
        for (uint32_t l = 0; l <= slices; ++l) {
            const float lon = 2.0f * pi * float(l) / float(slices);
            const Vec3 dir{std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon)};
            mesh.AddVertex(centre + surface(dir, context), dir,
                           {float(l) / float(slices), float(s) / float(stacks)});
        }
    }
    auto at = [&](uint32_t s, uint32_t l) { return first + s * (slices + 1) + l; };
    auto addFace = [&](uint32_t i, uint32_t j, uint32_t k) {
        const Vec3 a = mesh.positions[i], b = mesh.positions[j], c = mesh.positions[k];
        // In each slice one triangle at either pole has two corners in practically the same place.
        // The test uses a small limit rather than zero because the sine of a float pi is not
        // exactly zero.
        if (plat::Vec3LengthSq(plat::Vec3Cross(b - a, c - a)) < 1e-10f) return;  // slivers at the poles
        // The direction from the centre decides which side is outward, so the surface must
        // surround `centre` without folding back over itself.
        if (plat::Vec3Dot(plat::Vec3Cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0.0f) std::swap(j, k);
        mesh.faces.push_back({i, j, k});
        mesh.faceMaterials.push_back(material);
    };
    for (uint32_t s = 0; s < stacks; ++s) {
        for (uint32_t l = 0; l < slices; ++l) {
            addFace(at(s, l), at(s + 1, l), at(s + 1, l + 1));
            addFace(at(s, l), at(s + 1, l + 1), at(s, l + 1));
        }
    }
}

std::string Number(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(f));
    return text;
}

// The helpers below append to x, so the order of the calls is the order of the file. `vectors`
// leaves the count to its caller, whereas `faces` writes its own.
std::string ToX(const Mesh& mesh, const char* name) {
    std::string x = "xof 0303txt 0032\n\nFrame Root {\n  FrameTransformMatrix {\n"
                    "    1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n  }\n";
    x += std::string("  Mesh ") + name + " {\n    " + std::to_string(mesh.positions.size()) + ";\n";
    auto vectors = [&](const std::vector<Vec3>& v) {
        for (size_t i = 0; i < v.size(); ++i) {
            x += "    " + Number(v[i].x) + ";" + Number(v[i].y) + ";" + Number(v[i].z) + ";" +
                 (i + 1 < v.size() ? ",\n" : ";\n");
        }
    };
    auto faces = [&]() {
        x += "    " + std::to_string(mesh.faces.size()) + ";\n";
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            const auto& f = mesh.faces[i];
            x += "    3;" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," + std::to_string(f[2]) + ";" +
                 (i + 1 < mesh.faces.size() ? ",\n" : ";\n");
        }
    };
    vectors(mesh.positions);
    faces();
    x += "    MeshNormals {\n    " + std::to_string(mesh.normals.size()) + ";\n";
    vectors(mesh.normals);
    faces();  // one normal per vertex, so the normal faces are the faces
    x += "    }\n    MeshTextureCoords {\n    " + std::to_string(mesh.uvs.size()) + ";\n";
    for (size_t i = 0; i < mesh.uvs.size(); ++i) {
        x += "    " + Number(mesh.uvs[i].x) + ";" + Number(mesh.uvs[i].y) + ";" + (i + 1 < mesh.uvs.size() ? ",\n" : ";\n");
    }
    // First the number of materials, then the number of faces, then one material index per face.
    // The Material blocks follow in the order those indices refer to.
    x += "    }\n    MeshMaterialList {\n    " + std::to_string(mesh.materials.size()) + ";\n    " +
         std::to_string(mesh.faceMaterials.size()) + ";\n";
    for (size_t i = 0; i < mesh.faceMaterials.size(); ++i) {
        x += "    " + std::to_string(mesh.faceMaterials[i]) + (i + 1 < mesh.faceMaterials.size() ? ",\n" : ";\n");
    }
    for (const Material& m : mesh.materials) {
        x += "      Material {\n        " + Number(m.r) + ";" + Number(m.g) + ";" + Number(m.b) + ";" + Number(m.a) +
             ";;\n        " + Number(m.power) + ";\n        " + Number(m.specular.x) + ";" + Number(m.specular.y) +
             ";" + Number(m.specular.z) + ";;\n        " + Number(m.emissive.x) + ";" + Number(m.emissive.y) + ";" +
             Number(m.emissive.z) + ";;\n";
        if (!m.texture.empty()) x += "        TextureFilename { \"" + m.texture + "\"; }\n";
        x += "      }\n";
    }
    x += "    }\n  }\n}\n";
    return x;
}

// Hull, cockpit, team stripe and engines; index 2 is the team material the
// mesh script names.
enum FighterMaterial : uint32_t { HULL, COCKPIT, TEAM, ENGINE };

// These values are chosen around the fighter's size: z runs from -5.1 to 3.3, past the nose at -4
// and the tail at 2. For the upper corner of a wing tip (3.5, 0.075, 1.2) the ellipsoid sum is
// about 0.58 + 0.00 + 0.25 = 0.83, below 1 and so inside.
const Vec3 kShieldCentre{0.0f, 0.0f, -0.9f};
const Vec3 kShieldRadii{4.6f, 1.8f, 4.2f};

}  // namespace

std::string MakeFighterMesh() {
    Mesh mesh;
    // The order must follow FighterMaterial, whose values are used as indices into this list.
    mesh.materials = {
        {0.85f, 0.85f, 0.9f, 1.0f, 20.0f, {0.4f, 0.4f, 0.4f}, {0, 0, 0}, "ShipHull"},
        {0.1f, 0.25f, 0.6f, 1.0f, 40.0f, {1.0f, 1.0f, 1.0f}, {0, 0, 0}, ""},
        {1.0f, 1.0f, 1.0f, 1.0f, 10.0f, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, ""},
        {0.3f, 0.1f, 0.0f, 1.0f, 0.0f, {0, 0, 0}, {1.0f, 0.55f, 0.1f}, ""},
    };
    // Fuselage: an eight-sided spindle from the nose (-Z) to the tail.
    const Vec3 nose{0, 0, -4}, tail{0, 0, 2}, inside{0, 0, 0};
    // The ring lies at z = 0 and goes top, right, bottom, left. Each side of it makes one triangle
    // to the nose and one to the tail.
    const Vec3 ring[4] = {{0, 0.8f, 0}, {0.9f, 0, 0}, {0, -0.6f, 0}, {-0.9f, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = ring[i], b = ring[(i + 1) % 4];
        // Sides 0 and 3 are the two that meet at the top point, so the cockpit covers the upper
        // front.
        const bool top = i == 0 || i == 3;
        mesh.AddFlatTriangle(nose, a, b, inside, top ? COCKPIT : HULL, 0.12f);
        mesh.AddFlatTriangle(tail, a, b, inside, ENGINE, 0.12f);
    }
    // Wings: thin wedges whose upper faces carry the team colour.
    for (float side : {1.0f, -1.0f}) {
        const float h = 0.075f;
        const Vec3 rootFront{0.7f * side, 0, -1.0f}, rootBack{0.7f * side, 0, 1.5f}, tip{3.5f * side, 0, 1.2f};
        const Vec3 up{0, h, 0};
        // Each wing needs its own inner point. Measured from the origin, the wall at the wing root
        // would seem to face outward along x when it really faces the fuselage, and would be
        // turned the wrong way.
        const Vec3 centre = (rootFront + rootBack + tip) / 3.0f;
        mesh.AddFlatTriangle(rootFront + up, rootBack + up, tip + up, centre, TEAM, 0.12f);
        mesh.AddFlatTriangle(rootFront - up, rootBack - up, tip - up, centre, HULL, 0.12f);
        const Vec3 edge[3] = {rootFront, rootBack, tip};
        // Each of the three edges becomes a wall 0.15 high made of two triangles, joining the
        // upper and lower faces.
        for (int i = 0; i < 3; ++i) {
            const Vec3 a = edge[i], b = edge[(i + 1) % 3];
            mesh.AddFlatTriangle(a + up, a - up, b - up, centre, HULL, 0.12f);
            mesh.AddFlatTriangle(a + up, b - up, b + up, centre, HULL, 0.12f);
        }
    }
    return ToX(mesh, "Fighter");
}

std::string MakeAsteroidMesh() {
    Mesh mesh;
    mesh.materials = {{0.75f, 0.7f, 0.65f, 1.0f, 0.0f, {0, 0, 0}, {0, 0, 0}, "AsteroidRock"}};
    // Lumps from a fixed sum of waves, so every build makes the same rock.
    AddBall(mesh, 14, 9, {0, 0, 0}, 0,
            [](Vec3 d, void*) {
                // The waves change the size by at most 0.30 either way, so the surface cannot
                // reach the centre. Straight up, lump is about 0.89 and the point lies at y = 1.42
                // instead of 1.6.
                const float lump = 1.0f + 0.18f * std::sin(3.1f * d.x + 1.3f) * std::cos(2.7f * d.y) +
                                   0.12f * std::sin(5.3f * d.z + 0.4f);
                return Vec3{d.x * 2.0f * lump, d.y * 1.6f * lump, d.z * 1.8f * lump};
            },
            nullptr);
    return ToX(mesh, "Asteroid");
}

std::string MakePlanetMesh() {
    Mesh mesh;
    mesh.materials = {{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, {0, 0, 0}, {0.05f, 0.05f, 0.08f}, "PlanetSurface"}};
    // The plain scaling gives a sphere of radius 10, so the unit directions are its exact normals.
    AddBall(mesh, 32, 20, {0, 0, 0}, 0, [](Vec3 d, void*) { return d * 10.0f; }, nullptr);
    return ToX(mesh, "Planet");
}

std::string MakeShieldMesh() {
    Mesh mesh;
    // The alpha of 0.45 makes the shell translucent.
    mesh.materials = {{0.35f, 0.65f, 1.0f, 0.45f, 30.0f, {0.8f, 0.9f, 1.0f}, {0.05f, 0.1f, 0.2f}, "ShieldGlow"}};
    AddBall(mesh, 20, 14, kShieldCentre, 0,
            [](Vec3 d, void*) { return Vec3{d.x * kShieldRadii.x, d.y * kShieldRadii.y, d.z * kShieldRadii.z}; },
            nullptr);
    return ToX(mesh, "Shield");
}

// The folder must exist beforehand. A file that cannot be written is reported and the loop goes on
// to the next, with nothing returned to the caller.
void GenerateMeshes(const std::filesystem::path& meshesDir) {
    const std::pair<const char*, std::string> files[] = {
        {"Fighter.x", MakeFighterMesh()},
        {"Asteroid.x", MakeAsteroidMesh()},
        {"Planet.x", MakePlanetMesh()},
        {"Shield.x", MakeShieldMesh()},
        {"Gunship.x", MakeGunshipMesh()},
    };
    for (const auto& [name, text] : files) {
        std::ofstream out(meshesDir / name, std::ios::binary);
        out << text;
        if (!out) std::cerr << "ContentBuilder: cannot write " << (meshesDir / name).string() << "\n";
    }
    GenerateLevelMeshes(meshesDir);
    GenerateEffectMeshes(meshesDir);
}
