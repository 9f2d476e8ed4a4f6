#pragma once
#include <cstdint>
#include <vector>

#include "MenuSystem/MenuColor.h"
#include "MenuSystem/MenuObject.h"
#include "Platform/GraphicsDevice.h"

// The transition's vertex: a transformed position and a diffuse colour.
struct PrimitiveVertex {
    float x, y, z, rhw;
    uint32_t color;
};
inline constexpr plat::VertexFormat PRIMITIVE_VERTEX = plat::FVF_POSITION_RHW | plat::FVF_DIFFUSE;

// The most cells either way; more count as this many.
inline constexpr uint32_t MENU_TRANSITION_MAX_CELLS = 256;

// The triangles of a transition t ms into it: rows of triangles that tile
// the screen and shrink toward their apexes while they fade out (a
// transition out) or grow and fade in (a transition in).
std::vector<PrimitiveVertex> BuildTransitionTriangles(float fWidth, float fHeight, uint32_t u32CellsX, uint32_t u32CellsY,
                                                      uint32_t u32ElapsedMs, uint32_t u32LengthMs, bool bIn,
                                                      const MenuColor& color);

// A full-screen transition: a grid of triangles covers or uncovers the
// screen.
class CMenuTransTriangles : public CMenuObject {
public:
    ASSET_TYPE_NAME(CMenuTransTriangles)

    CMenuTransTriangles();
    bool Reset() override;
    void Render() override;
    void Update() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    uint32_t m_u32Length;
    uint32_t trianglesX;
    uint32_t trianglesY;
    uint32_t m_u32NumTriangles;
    MenuColor m_Color;
    MenuColor m_Diffuse;
    uint8_t m_bTransitionIn;
};
