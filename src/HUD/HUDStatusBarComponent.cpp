/*
 * Shows a value as a bar whose drawn length chases a target length. SetValue both sets the target
 * and advances the bar by the time passed, so it has to be called repeatedly, even with an
 * unchanged value, for the bar to move; Draw only shows the current length. m_fMaximum has to be
 * set before values mean anything. Lengths are in scaled pixels, which is why Rescale converts
 * them when the full length changes.
 */
#include "HUD/HUDStatusBarComponent.h"

#include <algorithm>
#include <cmath>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Timer.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUDScript.h"

CHUDStatusBarComponent::CHUDStatusBarComponent() { Reset(); }

bool CHUDStatusBarComponent::Reset() {
    m_pBarImage = nullptr;
    m_u32LastStepMs = 0;
    m_fValue = m_fMaximum = 0.0f;
    m_s32FullLength = m_s32ScriptFullLength = 0;
    m_s32ShownLength = m_s32TargetLength = 0;
    m_s32Direction = 0;
    m_s32BarX = m_s32BarY = m_s32ScriptBarX = m_s32ScriptBarY = 0;
    m_bVertical = 0;
    return CHUDComponent::Reset();
}

const char* CHUDStatusBarComponent::GetBlockKeyword() const { return HUD_KEYWORD_STATUS_BAR; }

bool CHUDStatusBarComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_BAR_IMAGE)) {
        g_Assets.GetAsset(buffer.GetString(), m_pBarImage);
    } else if (buffer.IsKeyword(HUD_KEYWORD_OFFSET)) {
        m_s32ScriptBarX = buffer.GetSignedInt();
        m_s32ScriptBarY = buffer.GetSignedInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_LENGTH)) {
        m_s32ScriptFullLength = buffer.GetSignedInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_VERTICAL)) {
        m_bVertical = 1;
    } else {
        return false;
    }
    return true;
}

// FinishInit, Rescale and Draw all use the bar image without testing it, so a bar without one does
// not pass.
bool CHUDStatusBarComponent::Verify() { return CHUDComponent::Verify() && m_pBarImage; }

void CHUDStatusBarComponent::FinishInit() {
    m_s32ScriptBarX += m_s32BaseX;
    m_s32ScriptBarY += m_s32BaseY;
    m_s32BarX = m_s32ScriptBarX;
    m_s32BarY = m_s32ScriptBarY;
    // Without a length in the script, the bar's image gives it, measured along the bar's
    // direction.
    if (m_s32ScriptFullLength == 0) {
        m_s32ScriptFullLength = static_cast<int32_t>(m_bVertical ? m_pBarImage->m_u32Height : m_pBarImage->m_u32Width);
    }
    m_s32FullLength = m_s32ScriptFullLength;
}

int32_t CHUDStatusBarComponent::LengthFor(float v) const {
    // Written as a negation so that a NaN maximum also gives 0.
    if (!(m_fMaximum > 0.0f)) return 0;
    // std::clamp would let NaN through to the integer conversion, so it counts as 0. With a full
    // length of 100 and a maximum of 50, a value of 20 gives 40.
    const float ratio = std::clamp(std::isnan(v) ? 0.0f : v / m_fMaximum, 0.0f, 1.0f);
    return TruncToInt(static_cast<float>(m_s32FullLength) * ratio + 0.5f);
}

void CHUDStatusBarComponent::SetValue(float v) {
    CHUDComponent::Update();
    if (m_fMaximum == 0.0f) return;
    const uint32_t now = g_Timer.GetElapsedMs();
    if (v != m_fValue) {
        m_fValue = v;
        // A bar at rest has an old step time; without this the idle time would be spent at once as
        // a jump. A bar already moving keeps its rhythm.
        if (m_s32TargetLength == m_s32ShownLength) m_u32LastStepMs = now;
        // Short of the maximum the bar stays a pixel short of full.
        m_s32TargetLength = std::max(LengthFor(v) - (v < m_fMaximum ? 1 : 0), 0);
    }
    if (m_s32TargetLength == m_s32ShownLength) {
        m_s32Direction = 0;
        return;
    }
    m_s32Direction = m_s32TargetLength > m_s32ShownLength ? 1 : -1;
    // Steps are paid from the elapsed time: 12 ms move the bar two pixels and leave 2 ms for the
    // next call. The unsigned difference stays right when the millisecond counter wraps.
    while (m_s32ShownLength != m_s32TargetLength && now - m_u32LastStepMs >= STEP_MS) {
        m_u32LastStepMs += STEP_MS;
        m_s32ShownLength += m_s32Direction;
    }
    if (m_s32ShownLength == m_s32TargetLength) m_s32Direction = 0;
}

void CHUDStatusBarComponent::SetValueNow(float v) {
    v = std::min(v, m_fMaximum);
    m_fValue = v;
    // Unlike SetValue, this takes no pixel off below the maximum.
    m_s32ShownLength = m_s32TargetLength = LengthFor(v);
    m_s32Direction = 0;
}

void CHUDStatusBarComponent::ResetAnimation() {
    m_fValue = 0.0f;
    m_s32TargetLength = m_s32ShownLength = 0;
    m_s32Direction = 0;
    m_u32LastStepMs = g_Timer.GetElapsedMs();
}

void CHUDStatusBarComponent::SetPos(int32_t x, int32_t y) {
    CHUDComponent::SetPos(x, y);
    // The bar goes one script unit right of and below the given corner, in place of the script's
    // offset.
    m_s32ScriptBarX = x + 1;
    m_s32ScriptBarY = y + 1;
    m_s32BarX = ScaleX(m_s32ScriptBarX);
    m_s32BarY = ScaleY(m_s32ScriptBarY);
}

void CHUDStatusBarComponent::Rescale() {
    CHUDComponent::Rescale();
    m_pBarImage->SetScale(m_fScaleX, m_fScaleY);
    const int32_t oldFull = m_s32FullLength;
    m_s32FullLength = m_bVertical ? ScaleY(m_s32ScriptFullLength) : ScaleX(m_s32ScriptFullLength);
    m_s32BarX = ScaleX(m_s32ScriptBarX);
    m_s32BarY = ScaleY(m_s32ScriptBarY);
    // The value is unchanged, so the target stays as it is; this only takes the steps already due,
    // still counted in pixels of the old scale.
    SetValue(m_fValue);
    if (oldFull != 0) {
        // Keeps each length's share of the bar: when the full length goes from 100 to 200, a
        // length of 40 becomes 80.
        auto refit = [&](int32_t length) {
            return TruncToInt(static_cast<float>(m_s32FullLength) * static_cast<float>(length) /
                                  static_cast<float>(oldFull) +
                              0.5f);
        };
        m_s32ShownLength = refit(m_s32ShownLength);
        m_s32TargetLength = refit(m_s32TargetLength);
    }
}

void CHUDStatusBarComponent::Draw() {
    if (!m_bVisible) return;
    CHUDComponent::Draw();
    if (m_s32FullLength == 0) return;
    const float part = static_cast<float>(m_s32ShownLength) / static_cast<float>(m_s32FullLength);
    if (m_bVertical) {
        m_pBarImage->SetScale(m_fScaleX, part * m_fScaleY);
        // Moved down by the missing length so the bar grows from the bottom: with 30 of 100 shown
        // it starts 70 pixels lower.
        m_pBarImage->SetPosition(m_s32BarX, m_s32BarY + m_s32FullLength - m_s32ShownLength);
    } else {
        m_pBarImage->SetScale(part * m_fScaleX, m_fScaleY);
        m_pBarImage->SetPosition(m_s32BarX, m_s32BarY);
    }
    m_pBarImage->Draw();
}
