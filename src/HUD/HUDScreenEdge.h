#pragma once
#include <cstdint>

#include "Platform/Math.h"

// Where a ship's tag goes: on the screen over the ship, or as an arrow at
// the edge rectangle pointing towards it.
struct ScreenEdgeLayout {
    // Integer halves of the screen size in pixels.
    float m_fHalfWidth;
    float m_fHalfHeight;
    // Left, top, right, bottom in pixels.
    float m_fLeft, m_fTop, m_fRight, m_fBottom;
    float m_fArrowHalfWidth, m_fArrowHalfHeight;
    float m_fTagHalfWidth, m_fTagHalfHeight;
};

struct ScreenEdgePlacement {
    bool m_bOnScreen;
    int32_t m_s32X;
    int32_t m_s32Y;
    // The arrow's turn towards the point.
    float m_fRotation;
};

// A point projected through view and projection (x and y -1..1 across the
// screen, z < 1 in front of the camera). A point behind the camera is
// mirrored and always goes to an edge.
ScreenEdgePlacement PlaceOnScreenEdge(const plat::Vec3& projected, const ScreenEdgeLayout& layout);
