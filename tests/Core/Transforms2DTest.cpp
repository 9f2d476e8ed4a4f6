/*
 * Draws on a null device to check the matrices Set2DTransforms leaves in it. Their product must
 * take the square from -1 to 1 onto the whole clip space, moved by half a pixel left and down,
 * with z 50 landing at depth 0.5.
 */
#include "Core/Transforms2D.h"

#include <gtest/gtest.h>

#include "Platform/Math.h"
#include "Platform/NullGraphics.h"

namespace {

TEST(Transforms2DTest, TheUnitSquareCoversTheScreenHalfAPixelOff) {
    plat::NullGraphicsSettings settings = plat::NullGraphicsSettings::Defaults();
    plat::PresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    plat::NullGraphicsDevice device(params, settings);
    Set2DTransforms(device, 640.0f, 480.0f);

    // Points are transformed as row vectors, so the world matrix comes first and the projection
    // last.
    const plat::Matrix all = device.Transform(plat::TransformType::World) *
                             device.Transform(plat::TransformType::View) *
                             device.Transform(plat::TransformType::Projection);
    struct Case {
        plat::Vec3 in;
        float x, y, z;
    };
    // A pixel is 2/640 wide and 2/480 high in clip space; half of one is
    // the shift.
    const Case cases[] = {
        {{-1.0f, -1.0f, 0.0f}, -1.0f - 1.0f / 640.0f, -1.0f - 1.0f / 480.0f, 0.0f},
        {{1.0f, 1.0f, 0.0f}, 1.0f - 1.0f / 640.0f, 1.0f - 1.0f / 480.0f, 0.0f},
        {{0.0f, 0.0f, 50.0f}, -1.0f / 640.0f, -1.0f / 480.0f, 0.5f},
    };
    for (const Case& c : cases) {
        const plat::Vec3 out = plat::Vec3TransformCoord(c.in, all);
        EXPECT_NEAR(out.x, c.x, 1e-6f);
        EXPECT_NEAR(out.y, c.y, 1e-6f);
        EXPECT_NEAR(out.z, c.z, 1e-6f);
    }
    const plat::Matrix& view = device.Transform(plat::TransformType::View);
    for (int r = 0; r < 4; ++r) {
        // The view must be exactly the identity, so the scale and the shift have to come from the
        // other two matrices.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(view.m[r][c], r == c ? 1.0f : 0.0f);
    }
}

}  // namespace
