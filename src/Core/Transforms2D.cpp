/*
 * Puts pixel units centred on the screen into the device's three transforms.
 */
#include "Core/Transforms2D.h"

#include "Platform/GraphicsDevice.h"
#include "Platform/Math.h"

void Set2DTransforms(plat::GraphicsDevice& device, float width, float height) {
    device.SetTransform(plat::TransformType::Projection, plat::MatrixOrthoLH(width, height, 0.0f, 100.0f));
    // Scaling comes first: at width 800, x = 1 becomes 400, then 399.5.
    device.SetTransform(plat::TransformType::World,
                        plat::MatrixScaling(width / 2.0f, height / 2.0f, 1.0f) *
                            plat::MatrixTranslation(-0.5f, -0.5f, 0.0f));
    device.SetTransform(plat::TransformType::View, plat::MatrixIdentity());
}
