#pragma once

namespace plat {
class GraphicsDevice;
}

// Transforms for full-screen 2D drawing with untransformed vertices: the
// square from -1 to 1 covers a width x height screen, shifted half a pixel
// towards negative x and y so texels meet pixels; view is the identity.
void Set2DTransforms(plat::GraphicsDevice& device, float width, float height);
