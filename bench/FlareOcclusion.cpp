// The lens flare's occlusion and drawing in a field of 500 generated
// asteroids on the null device: twelve lie on the ray to the sun, eleven of
// them only grazing it (their bounding spheres meet the ray, their meshes
// do not) and the last hiding it, so the whole list is walked and twelve
// meshes are tested every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Application/Game.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/DisplayMesh.h"
#include "Display/LensFlare.h"
#include "Platform/NullGraphics.h"
#include "Platform/XMesh.h"

namespace {

constexpr uint32_t ASTEROIDS = 500;
constexpr uint32_t ON_RAY = 12;
constexpr float ROCK_RADIUS = 2.0f;

// A ball of the given radius, 14 slices by 9 stacks.
plat::MeshData Ball(float radius) {
    constexpr uint32_t slices = 14, stacks = 9;
    plat::MeshData data;
    for (uint32_t i = 0; i <= stacks; ++i) {
        const float theta = 3.1415927f * float(i) / float(stacks);
        for (uint32_t j = 0; j <= slices; ++j) {
            const float phi = 6.2831853f * float(j) / float(slices);
            const plat::Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            data.vertices.push_back({n * radius, n, {0, 0}});
        }
    }
    for (uint32_t i = 0; i < stacks; ++i) {
        for (uint32_t j = 0; j < slices; ++j) {
            const uint16_t a = uint16_t(i * (slices + 1) + j), b = uint16_t(a + slices + 1);
            data.indices.insert(data.indices.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
            data.faceMaterials.insert(data.faceMaterials.end(), {0, 0});
        }
    }
    data.materials.emplace_back();
    return data;
}

struct Field {
    plat::NullGraphicsSettings settings = plat::NullGraphicsSettings::Defaults();
    CDisplayMesh rock;
    std::vector<plat::Matrix> finals;
    std::vector<FlareOccluder> occluders;
    CLensFlare flare;

    Field() {
        auto device = std::make_unique<plat::NullGraphicsDevice>(plat::PresentParams{}, settings);
        device->SetRecording(false);
        g_Display.m_pD3DDev = std::move(device);
        g_Display.m_CurrentMode = DisplayModeRecord{800, 600, 0, 0, 32, 0};
        g_Display.m_pD3DDev->SetTransform(plat::TransformType::Projection,
                                          plat::MatrixPerspectiveFovLH(0.8f, 800.0f / 600.0f, 1.0f, 20000.0f));
        std::string error;
        rock.m_pD3DXMesh = plat::XMesh::Create(*g_Display.m_pD3DDev, Ball(ROCK_RADIUS), error);

        flare.m_VecPosition = {6000, 2500, 8000};
        for (float linePos : {1.0f, 0.6f, 0.3f, -0.2f, -0.5f, -0.9f}) {
            CLensFlareSpot spot;
            spot.m_fLinePos = linePos;
            spot.m_fSize = 0.08f;
            flare.AddSpot(spot);
        }
        g_ChaseCamera.m_VecEye = {0, 0, 0};
        g_ChaseCamera.m_ViewMatrix = plat::MatrixLookAtLH({0, 0, 0}, flare.m_VecPosition, {0, 1, 0});
        g_Game.m_fFrameSeconds = 0.016f;

        // Scattered rocks first, kept off the ray; then the ones on it.
        std::mt19937 random(77);
        auto between = [&random](float lo, float hi) { return lo + (hi - lo) * float(random()) / 4294967296.0f; };
        const plat::Vec3 ray = plat::Vec3Normalize(flare.m_VecPosition);
        const plat::Vec3 side = plat::Vec3Normalize(plat::Vec3Cross({0, 1, 0}, ray));
        finals.reserve(ASTEROIDS);
        while (finals.size() < ASTEROIDS - ON_RAY) {
            const plat::Vec3 p{between(-2000, 2000), between(-2000, 2000), between(-2000, 2000)};
            const plat::Vec3 off = p - ray * plat::Vec3Dot(p, ray);
            if (plat::Vec3Length(off) < 50.0f) continue;
            finals.push_back(plat::MatrixTranslation(p.x, p.y, p.z));
        }
        for (uint32_t i = 0; i < ON_RAY; ++i) {
            // Grazing ones pass 2.2 units beside the ray: inside the bound,
            // outside the rock.
            const float beside = i + 1 < ON_RAY ? 2.2f : 0.0f;
            const plat::Vec3 p = ray * (200.0f + 300.0f * float(i)) + side * beside;
            finals.push_back(plat::MatrixTranslation(p.x, p.y, p.z));
        }
        for (const plat::Matrix& m : finals) {
            occluders.push_back({{m.m[3][0], m.m[3][1], m.m[3][2]}, ROCK_RADIUS * 1.25f, &m, &rock});
        }
    }
    ~Field() {
        flare.Release();
        rock.Release();
        g_Display.m_pD3DDev.reset();
    }
};

void BM_RenderFlare(benchmark::State& state) {
    Field field;
    if (!field.rock.m_pD3DXMesh || !field.flare.IsOccluded(g_ChaseCamera.m_VecEye, field.occluders)) {
        state.SkipWithError("the field does not hide the sun");
        return;
    }
    for (auto _ : state) {
        field.flare.RenderFlare(field.occluders);
        benchmark::DoNotOptimize(field.flare.m_fIntensity);
    }
}
BENCHMARK(BM_RenderFlare)->Unit(benchmark::kMicrosecond);

}  // namespace
