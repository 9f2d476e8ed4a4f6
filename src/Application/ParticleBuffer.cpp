#include "Application/ParticleBuffer.h"

#include "Core/Log.h"
#include "Display/Display.h"

std::unique_ptr<plat::VertexBuffer> g_vbParticles;

namespace {

constexpr uint32_t PARTICLE_VB_USAGE = plat::USAGE_WRITE_ONLY | plat::USAGE_POINTS | plat::USAGE_DYNAMIC;
// The call as the log names it when it fails.
constexpr const char* CREATE_CALL_TEXT =
    "CreateVertexBuffer(PARTICLE_VB_NUM * sizeof(VERTEX_PARTICLE), PARTICLE_VB_USAGE, D3DFVF_PARTICLE, Pool::Default)";
// The result code logged for a buffer the device refused.
constexpr uint32_t CREATE_FAILED_CODE = 0x8007000E;

bool MakeBuffer() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (pDevice) {
        g_vbParticles = pDevice->CreateVertexBuffer(PARTICLE_VB_NUM * sizeof(VERTEX_PARTICLE), PARTICLE_VB_USAGE,
                                                    D3DFVF_PARTICLE, plat::Pool::Default);
    }
    if (!g_vbParticles) {
        LOG_FAILED_CALL(CREATE_CALL_TEXT, CREATE_FAILED_CODE);
        return false;
    }
    return true;
}

// Registered once per run of the display: it keeps the handlers across
// resets and forgets them when it is released, just after the buffer.
bool s_bHandlersAdded = false;

}  // namespace

bool CreateParticleVertexBuffer() {
    g_vbParticles.reset();
    if (!MakeBuffer()) return false;
    if (!s_bHandlersAdded) {
        s_bHandlersAdded = true;
        g_Display.AddDeviceObjectHandlers([] { g_vbParticles.reset(); },
                                          [] {
                                              if (!g_vbParticles) MakeBuffer();
                                          });
    }
    return true;
}

void ReleaseParticleVertexBuffer() {
    g_vbParticles.reset();
    s_bHandlersAdded = false;
}
