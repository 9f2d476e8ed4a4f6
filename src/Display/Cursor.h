#pragma once
#include <cstdint>

#include "Core/StdInterface.h"

class CDisplayObject2D;

// How the cursor sprite sits on the point.
inline constexpr int32_t CURSOR_MODE_CENTRED = 0;   // the current frame centred on it
inline constexpr int32_t CURSOR_MODE_TOP_LEFT = 1;  // the sprite's top-left corner on it
// Cursor movement per mouse count at sensitivity 1.
inline constexpr float CURSOR_BASE_SPEED = 0.003f;

// The menu and play cursor: mouse movement turned into a position from 0 to
// 1 on both axes, which is also the local pilot's steering. In a window,
// pushing it against an edge hands the mouse back to the desktop.
class CCursor : public CStdInterface {
public:
    CCursor();
    ~CCursor() override;

    bool Reset() override;
    // Shows the system cursor again when this class hid it.
    bool Release() override;

    // False when already created; hides the system cursor. Callers set the
    // speed afterwards.
    bool Create(int32_t s32Mode, CDisplayObject2D* pSprite);
    // The frame's mouse movement times the speed.
    void Update();
    // Clamped to 0..1 and stored; places the sprite, or in a window hands
    // the mouse to the desktop at an edge.
    void SetPos(float fX, float fY);
    void ShowSystemCursor();
    void HideSystemCursor();

    CDisplayObject2D* m_pSprite;
    int32_t m_s32Mode;
    uint8_t m_bSystemCursorShown;
    float m_fX;
    float m_fY;
    float m_fSpeed;

private:
    void PlaceSprite(uint32_t u32Width, uint32_t u32Height);
    // In a window: false when the pointer is over the desktop, not the game.
    bool PointerInWindow(int32_t s32MoveX, int32_t s32MoveY) const;
};

extern CCursor g_Cursor;
