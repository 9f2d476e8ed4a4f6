/*
 * Keeps a cursor position between 0 and 1, moves it by the mouse, and decides whether the game's
 * sprite or the system cursor is seen. Update adds the frame's movement and passes the sum to
 * SetPos, which clamps and stores it, then either places the sprite or, in a window, warps the
 * pointer outside. m_bSystemCursorShown records who has the pointer, and both paths depend on it.
 * Create must run first, since Update and SetPos do nothing until m_bReady is set.
 */
#include "Display/Cursor.h"

#include <algorithm>
#include <cmath>

#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "Input/Input.h"
#include "Platform/Window.h"

CCursor g_Cursor;

namespace {

constexpr float CURSOR_CENTRE = 0.5f;

// NaN stays out: a broken movement value parks the cursor at the edge.
float Clamp01(float f) { return f > 0.0f ? std::min(f, 1.0f) : 0.0f; }

// Truncates toward zero. Position 1 gives the full size, one past the last pixel: 1.0 of 800 is
// 800.
int32_t Pixel(float fPos, uint32_t u32Size) { return static_cast<int32_t>(fPos * static_cast<float>(u32Size)); }

}  // namespace

CCursor::CCursor() { Reset(); }

CCursor::~CCursor() = default;

bool CCursor::Reset() {
    m_pSprite = nullptr;
    m_s32Mode = CURSOR_MODE_CENTRED;
    m_bSystemCursorShown = 0;
    m_fX = m_fY = CURSOR_CENTRE;
    m_fSpeed = CURSOR_BASE_SPEED;
    return CStdInterface::Reset();
}

bool CCursor::Release() {
    // Only a created cursor ever hid the system one.
    if (m_bCreated) ShowSystemCursor();
    return CStdInterface::Reset();
}

bool CCursor::Create(int32_t s32Mode, CDisplayObject2D* pSprite) {
    if (m_bCreated) return false;
    Reset();
    m_s32Mode = s32Mode;
    // The window is told directly: Reset has just set the flag to 0, so HideSystemCursor would
    // return without hiding anything.
    if (plat::Window* pWindow = g_Display.GetWindow()) pWindow->ShowCursor(false);
    m_bSystemCursorShown = 0;
    // The sprite is borrowed; this class never deletes it, so it must outlive its use here. Null
    // is allowed and means that only the position is tracked.
    m_pSprite = pSprite;
    m_bCreated = m_bReady = 1;
    return true;
}

void CCursor::Update() {
    if (!m_bReady) return;
    SetPos(m_fX + static_cast<float>(g_Input.m_Mouse.m_s32MoveX) * m_fSpeed,
           m_fY + static_cast<float>(g_Input.m_Mouse.m_s32MoveY) * m_fSpeed);
}

void CCursor::SetPos(float fX, float fY) {
    if (!m_bReady) return;
    m_fX = Clamp01(fX);
    m_fY = Clamp01(fY);
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const uint32_t u32Width = mode.m_u16Width;
    const uint32_t u32Height = mode.m_u16Height;
    plat::Window* pWindow = g_Display.GetWindow();
    if (mode.m_bFullScreen || !pWindow) {
        PlaceSprite(u32Width, u32Height);
        return;
    }
    const int32_t s32MoveX = g_Input.m_Mouse.m_s32MoveX;
    const int32_t s32MoveY = g_Input.m_Mouse.m_s32MoveY;
    // The clamped position is already stored here; only the sprite and the handover wait for the
    // mouse to move again.
    if (!PointerInWindow(s32MoveX, s32MoveY)) return;
    // Just outside the client area on the side the cursor was pushed
    // against, in client coordinates.
    uint32_t u32ClientW = 0, u32ClientH = 0;
    pWindow->GetClientSize(u32ClientW, u32ClientH);
    const int32_t s32Right = static_cast<int32_t>(u32ClientW);
    const int32_t s32Bottom = static_cast<int32_t>(u32ClientH);
    // The exact comparisons work because Clamp01 returns exactly 0 or 1 at the limits. The sign of
    // the movement counts too: a cursor resting on an edge or sliding along it keeps its sprite.
    // In a corner the horizontal edge is tested first.
    if (m_fX == 0.0f && s32MoveX < 0) {
        pWindow->WarpCursor(-1, Pixel(m_fY, u32Height));
        ShowSystemCursor();
    } else if (m_fX == 1.0f && s32MoveX > 0) {
        pWindow->WarpCursor(s32Right, Pixel(m_fY, u32Height));
        ShowSystemCursor();
    } else if (m_fY == 0.0f && s32MoveY < 0) {
        pWindow->WarpCursor(Pixel(m_fX, u32Width), -1);
        ShowSystemCursor();
    } else if (m_fY == 1.0f && s32MoveY > 0) {
        pWindow->WarpCursor(Pixel(m_fX, u32Width), s32Bottom);
        ShowSystemCursor();
    } else {
        PlaceSprite(u32Width, u32Height);
        HideSystemCursor();
    }
}

bool CCursor::PointerInWindow(int32_t s32MoveX, int32_t s32MoveY) const {
    // While the system cursor is hidden the window holds the pointer at its
    // centre. Once handed to the desktop, the pointer only moves the game's
    // mouse again when it is back over the window.
    return !m_bSystemCursorShown || s32MoveX != 0 || s32MoveY != 0;
}

void CCursor::PlaceSprite(uint32_t u32Width, uint32_t u32Height) {
    if (!m_pSprite) return;
    const int32_t s32X = Pixel(m_fX, u32Width);
    const int32_t s32Y = Pixel(m_fY, u32Height);
    if (m_s32Mode == CURSOR_MODE_TOP_LEFT) {
        m_pSprite->SetPosition(s32X, s32Y);
    } else if (m_s32Mode == CURSOR_MODE_CENTRED) {
        int32_t s32FrameW = 0, s32FrameH = 0;
        // Without a usable animation the frame size stays 0 and the sprite's corner lands on the
        // point. A frame 32 wide at x 400 is placed at 384.
        if (m_pSprite->m_u16CurrentAnim < m_pSprite->m_ppAnims.size()) {
            if (const CDisplayAnim* pAnim = m_pSprite->m_ppAnims[m_pSprite->m_u16CurrentAnim]) {
                s32FrameW = pAnim->m_u16FrameWidth;
                s32FrameH = pAnim->m_u16FrameHeight;
            }
        }
        m_pSprite->SetPosition(s32X - s32FrameW / 2, s32Y - s32FrameH / 2);
    }
}

void CCursor::ShowSystemCursor() {
    if (m_bSystemCursorShown) return;
    if (plat::Window* pWindow = g_Display.GetWindow()) pWindow->ShowCursor(true);
    m_bSystemCursorShown = 1;
}

void CCursor::HideSystemCursor() {
    if (!m_bSystemCursorShown) return;
    if (plat::Window* pWindow = g_Display.GetWindow()) pWindow->ShowCursor(false);
    m_bSystemCursorShown = 0;
}
