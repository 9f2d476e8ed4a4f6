#pragma once
#include <cstdint>
#include <memory>

#include "Display/RenderStates.h"
#include "Platform/GraphicsDevice.h"

// One particle as the particle systems write it: position, point size and
// colour, 20 bytes, in the vertex format D3DFVF_PARTICLE.
struct VERTEX_PARTICLE {
    float x, y, z;
    float size;
    uint32_t color;
};
static_assert(sizeof(VERTEX_PARTICLE) == 20);

inline constexpr uint32_t PARTICLE_VB_NUM = 480;

// The dynamic vertex buffer every particle system fills, in the default
// pool: the display releases it before a device reset and makes it again
// after, through the handlers CreateParticleVertexBuffer registers.
extern std::unique_ptr<plat::VertexBuffer> g_vbParticles;

// Makes the buffer on the display's device; false, after logging the failed
// call, when there is no device or the buffer cannot be made.
bool CreateParticleVertexBuffer();
void ReleaseParticleVertexBuffer();
