/*
 * Turns a float into text and draws that text with the frames of one digit image, from the last
 * character leftwards. Parsing stores offset and tracking in script units, FinishInit adds the
 * base position to the offset, and Rescale derives the screen values that Draw uses. SetValue
 * formats only when the value changes and caches the text, so Draw does no formatting. FinishInit
 * and Rescale use m_pDigits unchecked and rely on Verify having required it.
 */
#include "HUD/HUDNumberStringComponent.h"

#include <cmath>
#include <cstdio>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUDScript.h"

namespace {

// Past this a float no longer holds whole numbers apart, and an int no
// longer holds the value.
constexpr float LARGEST_SHOWN = 2147483520.0f;

template <class... Args>
std::string Printf(const char* format, Args... args) {
    // The first call only measures and the second writes. The buffer has one extra byte for the
    // terminator, which resize then drops.
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(length));
    return text;
}

uint32_t DigitFrameCount(const CDisplayObject2D& digits) {
    // A count of 0 makes Draw skip all characters, since no frame number is below it.
    if (digits.m_ppAnims.empty() || !digits.m_ppAnims[0]) return 0;
    return digits.m_ppAnims[0]->m_u16NumFrames;
}

}  // namespace

CHUDNumberStringComponent::CHUDNumberStringComponent() { Reset(); }

bool CHUDNumberStringComponent::Reset() {
    // Starts at 1 so that the SetValue(0) in FinishInit counts as a change and builds the first
    // text. Starting at 0, it would return early and leave the text empty.
    m_fValue = 1.0f;
    m_u32NumChars = 0;
    m_fTracking = m_fScriptTracking = 0.0f;
    m_u32Precision = 0;
    m_u32DefaultColor = m_u32SpecialColor = 0xFFFFFFFF;
    m_fTextX = m_fTextY = m_fScriptTextX = m_fScriptTextY = 0.0f;
    m_strText.clear();
    m_bSpecial = 0;
    m_bTimer = 0;
    m_pDigits = nullptr;
    return CHUDComponent::Reset();
}

const char* CHUDNumberStringComponent::GetBlockKeyword() const { return HUD_KEYWORD_NUMBER_STRING; }

bool CHUDNumberStringComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CHUDComponent::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(HUD_KEYWORD_NUMBER_FONT)) {
        g_Assets.GetAsset(buffer.GetString(), m_pDigits);
    } else if (buffer.IsKeyword(HUD_KEYWORD_TRACKING)) {
        m_fScriptTracking = buffer.GetFloat();
        m_fTracking = m_fScriptTracking;
    } else if (buffer.IsKeyword(HUD_KEYWORD_PRECISION)) {
        m_u32Precision = buffer.GetInt();
    } else if (buffer.IsKeyword(HUD_KEYWORD_TEXT_OFFSET)) {
        m_fScriptTextX = buffer.GetFloat();
        m_fScriptTextY = buffer.GetFloat();
    } else if (buffer.IsKeyword(HUD_KEYWORD_DEFAULT_COLOR)) {
        m_u32DefaultColor = ReadColor(buffer);
    } else if (buffer.IsKeyword(HUD_KEYWORD_SPECIAL_COLOR)) {
        m_u32SpecialColor = ReadColor(buffer);
    } else if (buffer.IsKeyword(HUD_KEYWORD_TIMER)) {
        m_bTimer = 1;
    } else {
        return false;
    }
    return true;
}

bool CHUDNumberStringComponent::Verify() {
    return CHUDComponent::Verify() && m_pDigits && m_u32Precision <= MAX_PRECISION;
}

// The base position is added into the script offsets in place, so a second run without a fresh
// Reset and parse would shift the number again.
void CHUDNumberStringComponent::FinishInit() {
    SetValue(0.0f);
    // The number ends at position + offset: the last digit's left edge is a
    // digit's width before it.
    m_fScriptTextX += static_cast<float>(m_s32BaseX) - static_cast<float>(m_pDigits->m_u32Width);
    m_fScriptTextY += static_cast<float>(m_s32BaseY);
    m_fTextX = m_fScriptTextX;
    m_fTextY = m_fScriptTextY;
}

void CHUDNumberStringComponent::Rescale() {
    CHUDComponent::Rescale();
    // Scaling starts from the script values, not the current ones, so repeated scale changes do
    // not add up.
    m_fTextX = ScaleXf(m_fScriptTextX);
    m_fTracking = ScaleXf(m_fScriptTracking);
    m_fTextY = ScaleYf(m_fScriptTextY);
    m_pDigits->SetScale(m_fScaleX, m_fScaleY);
}

// A timer of 125.7 with precision 0 gives "2:05"; 65.5 with precision 1 gives "1:05.5". Without
// the timer, precision 0 cuts off the fraction, so 9.9 gives "9".
std::string CHUDNumberStringComponent::Format(float v) const {
    const int precision = static_cast<int>(m_u32Precision);
    const int whole = TruncToInt(v);
    if (m_bTimer && precision == 0) return Printf("%d:%02d", whole / 60, whole % 60);
    if (m_bTimer) {
        const int minutes = whole / 60;
        const float seconds = v - 60.0f * static_cast<float>(minutes);
        return Printf("%d:%s%.*f", minutes, seconds < 10.0f ? "0" : "", precision, static_cast<double>(seconds));
    }
    if (precision > 0) return Printf("%.*f", precision, static_cast<double>(v));
    return Printf("%d", whole);
}

void CHUDNumberStringComponent::SetValue(float v) {
    if (!m_bVisible) return;
    CHUDComponent::Update();
    // What the digits can show: a number, within what an int holds.
    if (std::isnan(v)) v = 0.0f;
    // fmax and fmin return the other operand for NaN, so without the replacement above, NaN would
    // show as -LARGEST_SHOWN. Infinities end at the bounds.
    v = std::fmin(std::fmax(v, -LARGEST_SHOWN), LARGEST_SHOWN);
    if (v == m_fValue) return;
    m_fValue = v;
    m_strText = Format(v);
    m_u32NumChars = static_cast<uint32_t>(m_strText.size());
}

void CHUDNumberStringComponent::Draw() {
    if (!m_bVisible) return;
    if (m_pImage != m_pDigits) CHUDComponent::Draw();
    m_pDigits->m_D3DCDiffuseColor = m_u32DefaultColor;
    if (m_strText.empty()) return;
    const uint32_t frames = DigitFrameCount(*m_pDigits);
    // Rounded once, so all characters share a whole-pixel step: width 16 at scale 1.5 with
    // tracking 1 gives 25.
    const int32_t step =
        TruncToInt(static_cast<float>(m_pDigits->m_u32Width) * m_fScaleX + m_fTracking + 0.5f);
    const int32_t y = TruncToInt(m_fTextY);
    int32_t x = TruncToInt(m_fTextX);
    // Going backwards keeps the right end in place while the number of digits changes.
    for (auto c = m_strText.rbegin(); c != m_strText.rend(); ++c) {
        uint16_t frame = 0;
        int32_t drawX = x;
        int32_t nextX = x - step;
        if (*c == '+') {
            frame = FRAME_COLON;
        } else if (*c == '-') {
            frame = FRAME_MINUS;
        } else if (*c == '.') {
            frame = FRAME_POINT;
            // The point takes about half a step: with step 16 it is drawn at x + 4 and the next
            // character goes to x - 8. A colon stays at x and the next goes to x - 12.
            drawX = x + step / 4;
            nextX = x - step / 2;
        } else if (*c == ':') {
            frame = FRAME_COLON;
            nextX = x + step / 4 - step;
        } else if (*c >= '0' && *c <= '9') {
            frame = static_cast<uint16_t>(*c - '0');
        } else {
            continue;  // no frame for it
        }
        x = nextX;
        // x has already moved, so a character whose frame the image lacks leaves a gap.
        if (frame >= frames) continue;
        m_pDigits->m_u16CurrentFrame = frame;
        m_pDigits->SetPosition(drawX, y);
        m_pDigits->Draw();
    }
}
