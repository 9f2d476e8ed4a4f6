// The shipped sky box, sun flare and screen fade drawn through the OpenGL
// device: the star field covers the whole frame from inside whichever way
// the camera looks, the flare's spots line up through the screen centre and
// fade while a rock hides the sun, and a half-alpha black fade halves what
// is behind it.
#include <cmath>

#include "Application/Game.h"
#include "Display/ChaseCamera.h"
#include "Display/DisplayObject3D.h"
#include "Display/GeneratedContentPicture.h"
#include "Display/LensFlare.h"
#include "Display/RenderStates.h"
#include "Display/ScreenFade.h"
#include "Display/SkyBox.h"

namespace {

constexpr uint32_t MAGENTA = 0xFFFF00FF;

int Brightness(uint32_t c) { return Red(c) + Green(c) + Blue(c); }

class SkyPicture : public GeneratedContentPicture {
protected:
    void SetUp() override {
        GeneratedContentPicture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LoadScript<CSkyBox>("Skybox.txt");
        LoadScript<CLensFlare>("LensFlares.txt");
        g_Game.m_fFrameSeconds = 0.0f;
    }
    void TearDown() override {
        g_ChaseCamera = CChaseCamera();
        g_Game.m_fFrameSeconds = 0.0f;
        GeneratedContentPicture::TearDown();
    }

    plat::GraphicsDevice& Device() { return *g_Display.GetD3DDevice(); }
    void Clear(uint32_t color) { Device().Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, color, 1.0f, 0); }
    // The camera at the origin looking along dir, as the game camera.
    void LookAlong(const plat::Vec3& dir, const plat::Vec3& up) {
        g_ChaseCamera.m_VecEye = {0, 0, 0};
        g_ChaseCamera.m_ViewMatrix = plat::MatrixLookAtLH({0, 0, 0}, dir, up);
    }
    // The sky, then the flare's source, as a level frame starts.
    void DrawSkyAndSource(CSkyBox* pSky, CLensFlare& flare) {
        ApplyStateBlockSkyBox();
        pSky->Render(g_ChaseCamera.m_ViewMatrix);
        Device().SetTransform(plat::TransformType::View, g_ChaseCamera.m_ViewMatrix);
        ApplyStateBlockSunFlare();
        Device().SetTransform(plat::TransformType::World, plat::MatrixIdentity());
        flare.RenderSource(g_ChaseCamera.m_ViewMatrix, Device().Transform(plat::TransformType::Projection));
    }
    // The brightness of the whole frame.
    int64_t LitSum() const {
        int64_t sum = 0;
        for (uint32_t c : m_Pixels) sum += Brightness(c);
        return sum;
    }
};

TEST_F(SkyPicture, StarFieldFillsTheFrameFromInsideWhicheverWayTheCameraLooks) {
    for (const char* name : {"BlueStarfield", "RedStarfield"}) {
        CSkyBox* pSky = nullptr;
        g_Assets.GetAsset(name, pSky);
        ASSERT_TRUE(pSky);
        const std::pair<plat::Vec3, plat::Vec3> views[] = {
            {{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
            {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}},
            {{1, 1, 1}, {0, 1, 0}},
        };
        int64_t total = 0;
        for (const auto& [dir, up] : views) {
            SCOPED_TRACE(testing::Message() << name << " " << dir.x << "," << dir.y << "," << dir.z);
            // Far from the origin: the box goes with the camera.
            const plat::Vec3 eye{500, -300, 900};
            const plat::Matrix view = plat::MatrixLookAtLH(eye, eye + dir, up);
            Clear(MAGENTA);
            ASSERT_TRUE(g_Display.BeginScene());
            ApplyStateBlockSkyBox();
            pSky->Render(view);
            ASSERT_TRUE(g_Display.EndScene());
            Grab();
            uint32_t uncovered = 0;
            for (uint32_t c : m_Pixels) uncovered += (c & 0xFFFFFF) == (MAGENTA & 0xFFFFFF);
            EXPECT_EQ(uncovered, 0u);
            total += LitSum();
        }
        // Dark space, but not black: nebula and stars.
        EXPECT_GT(total, 0);
    }
}

TEST_F(SkyPicture, SunAndSpotsOnTheLineThroughTheCentreFadingBehindARock) {
    CSkyBox* pSky = nullptr;
    CLensFlare* pSun = nullptr;
    CDisplayMesh* pRock = nullptr;
    g_Assets.GetAsset("BlueStarfield", pSky);
    g_Assets.GetAsset("Sun", pSun);
    g_Assets.GetAsset("Asteroid", pRock);
    CLensFlare flare = *pSun;
    // The sun up and to the right of the view's centre.
    const plat::Vec3 toSun = plat::Vec3Normalize(flare.m_VecPosition);
    const plat::Vec3 right = plat::Vec3Normalize(plat::Vec3Cross({0, 1, 0}, toSun));
    const plat::Vec3 up = plat::Vec3Cross(toSun, right);
    LookAlong(toSun - right * 0.25f - up * 0.2f, {0, 1, 0});

    CLensFlare::Projection placed;
    ASSERT_TRUE(flare.Project(g_ChaseCamera.m_ViewMatrix, Device().Transform(plat::TransformType::Projection), placed));
    const uint32_t sx = uint32_t(placed.source.x), sy = uint32_t(placed.source.y);
    ASSERT_GT(placed.source.x, W / 2 + 10);
    ASSERT_LT(placed.source.y, H / 2 - 10);
    ASSERT_GT(placed.source.y, 0);

    // The sky alone, to take away from the frames with the flare.
    Clear(0xFF000000);
    ASSERT_TRUE(g_Display.BeginScene());
    ApplyStateBlockSkyBox();
    pSky->Render(g_ChaseCamera.m_ViewMatrix);
    ASSERT_TRUE(g_Display.EndScene());
    Grab();
    const std::vector<uint32_t> sky = m_Pixels;

    auto frame = [&](const std::vector<FlareOccluder>& occluders, CDisplayObject3D* pRockObject) {
        Clear(0xFF000000);
        ASSERT_TRUE(g_Display.BeginScene());
        DrawSkyAndSource(pSky, flare);
        if (pRockObject) {
            ApplyStateBlockObject3D();
            pRockObject->Render();
        }
        ApplyStateBlockSunFlare();
        Device().SetTransform(plat::TransformType::World, plat::MatrixIdentity());
        flare.RenderFlare(occluders);
        ASSERT_TRUE(g_Display.EndScene());
        Grab();
    };

    frame({}, nullptr);
    // The disc's white heart sits on the source.
    EXPECT_GT(Blue(At(sx, sy)), 230) << std::hex << At(sx, sy);
    // What the spots added is centred on the line from the source through
    // the screen centre: every spot is symmetric about its own centre.
    double wx = 0, wy = 0, weight = 0;
    for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x) {
            const int added = std::max(0, Brightness(At(x, y)) - Brightness(sky[size_t(y) * W + size_t(x)]));
            wx += double(added) * x;
            wy += double(added) * y;
            weight += added;
        }
    }
    ASSERT_GT(weight, 0);
    const double cx = W / 2.0, cy = H / 2.0, lx = double(sx) - cx, ly = double(sy) - cy;
    const double offLine = std::fabs((wx / weight - cx) * ly - (wy / weight - cy) * lx) / std::hypot(lx, ly);
    EXPECT_LT(offLine, 2.0);

    // A rock halfway to the sun, between it and the eye.
    CDisplayObject3D rock;
    rock.m_pMesh = pRock;
    rock.m_WorldMatrix = plat::MatrixTranslation(toSun.x * 12, toSun.y * 12, toSun.z * 12);
    rock.UpdateMatrix();
    const std::vector<FlareOccluder> occluders = {
        {{toSun.x * 12, toSun.y * 12, toSun.z * 12}, pRock->m_CollisionShape.m_fOuterRadius, &rock.m_FinalMatrix, pRock}};
    // Each frame behind the rock the spots are dimmer than the one before.
    g_Game.m_fFrameSeconds = 0.25f;
    int64_t last = 0;
    for (int i = 0; i < 4; ++i) {
        frame(occluders, &rock);
        const int64_t now = LitSum();
        if (i > 0) {
            EXPECT_LT(now, last) << "frame " << i;
        }
        last = now;
    }
    EXPECT_NEAR(flare.m_fIntensity, 0.4f, 1e-5f);
    // The rock covers the disc.
    EXPECT_LT(Blue(At(sx, sy)), 200) << std::hex << At(sx, sy);
}

TEST_F(SkyPicture, HalfAlphaBlackFadeHalvesTheBrightness) {
    CScreenFade fade;
    fade.Create();
    fade.Start(0x80000000, 0.0f, FADE_HOLD_UNTIL_STOPPED, 0.0f);
    fade.Update();
    ASSERT_TRUE(fade.m_bCovered);
    Clear(0xFFC8A050);
    ASSERT_TRUE(g_Display.BeginScene());
    fade.Render();
    ASSERT_TRUE(g_Display.EndScene());
    Grab();
    for (auto [x, y] : {std::pair{0u, 0u}, {W - 1u, 0u}, {W / 2u, H / 2u}, {0u, H - 1u}, {W - 1u, H - 1u}}) {
        const uint32_t c = At(x, y);
        EXPECT_NEAR(Red(c), 100, 2) << x << "," << y;
        EXPECT_NEAR(Green(c), 80, 2) << x << "," << y;
        EXPECT_NEAR(Blue(c), 40, 2) << x << "," << y;
    }
}

}  // namespace
