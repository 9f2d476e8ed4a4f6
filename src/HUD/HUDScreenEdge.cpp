/*
 * Turns a projected point into a pixel position for a ship's tag, or for an arrow at the edge
 * rectangle when the point is off the screen or behind the camera. It keeps no state: the result
 * depends only on the point and the layout.
 */
#include "HUD/HUDScreenEdge.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float QUARTER_TURN = 1.5707964f;

int32_t ToPixel(float v) { return static_cast<int32_t>(v + 0.5f); }

// One axis of an arrow: the low edge below 0, the high edge above 2, else
// the point's place held between the edges.
float ArrowAxis(float w, float half, float low, float high, float arrowHalf) {
    if (w < 0.0f) return low + arrowHalf;
    if (w > 2.0f) return high - arrowHalf;
    // The inner max covers a rectangle narrower than the arrow, because std::clamp is undefined
    // when its upper limit is below its lower one.
    return std::clamp(w * half - arrowHalf, low + arrowHalf, std::max(low + arrowHalf, high - arrowHalf));
}

}  // namespace

ScreenEdgePlacement PlaceOnScreenEdge(const plat::Vec3& projected, const ScreenEdgeLayout& l) {
    float x = projected.x;
    float y = projected.y;
    const bool bBehind = projected.z >= 1.0f;
    if (bBehind) {
        x = 2.0f - x;
        y = 2.0f - y;
    }
    // u and v run 0 to 2 from the top left, so a half size turns them into pixels: x = 0.5 gives u
    // = 1.5, or 960 with a half width of 640.
    const float u = x + 1.0f;
    const float v = 1.0f - y;
    ScreenEdgePlacement place{};
    // A point straight up gives 0, one to the right a quarter turn negative.
    place.m_fRotation = std::atan2(y, x) - QUARTER_TURN;
    float px = 0.0f;
    float py = 0.0f;
    if (!bBehind) {
        px = ArrowAxis(u, l.m_fHalfWidth, l.m_fLeft, l.m_fRight, l.m_fArrowHalfWidth);
        py = ArrowAxis(v, l.m_fHalfHeight, l.m_fTop, l.m_fBottom, l.m_fArrowHalfHeight);
        if (u >= 0.0f && u <= 2.0f && v >= 0.0f && v <= 2.0f) {
            place.m_bOnScreen = true;
            px = u * l.m_fHalfWidth - l.m_fTagHalfWidth;
            py = v * l.m_fHalfHeight - l.m_fTagHalfHeight;
        }
    } else if (std::fabs(v) < std::fabs(u)) {
        px = u < 1.0f ? l.m_fLeft + l.m_fArrowHalfWidth : l.m_fRight - l.m_fArrowHalfWidth;
        py = ArrowAxis(v, l.m_fHalfHeight, l.m_fTop, l.m_fBottom, l.m_fArrowHalfHeight);
    } else {
        // The top and bottom edges keep the arrow's half width from the edge.
        py = v < 1.0f ? l.m_fTop + l.m_fArrowHalfWidth : l.m_fBottom - l.m_fArrowHalfWidth;
        px = ArrowAxis(u, l.m_fHalfWidth, l.m_fLeft, l.m_fRight, l.m_fArrowHalfWidth);
    }
    place.m_s32X = ToPixel(px);
    place.m_s32Y = ToPixel(py);
    return place;
}
