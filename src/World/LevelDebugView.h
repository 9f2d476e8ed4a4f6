#pragma once
#include <cstdint>
#include <vector>

#include "Platform/GraphicsDevice.h"

class CCollidableObject;

// A coloured point of a line drawing, the world transform applied.
struct VERTEX_XYZ_DIFFUSE {
    float x, y, z;
    uint32_t color;  // ARGB
};
inline constexpr plat::VertexFormat D3DFVF_XYZ_DIFFUSE = plat::FVF_POSITION | plat::FVF_DIFFUSE;

// A developer's view of the collision: every leaf box of every collidable
// of the frame, drawn in white lines over the scene. Off; nothing in the
// game turns it on.
extern bool g_bShowCollisionBoxes;

// The leaf boxes of the collidables' collision objects, each object placed
// by its final matrix.
void RenderCollisionBoxes(const std::vector<CCollidableObject*>& collidables);
