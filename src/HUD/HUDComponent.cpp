/*
 * Places, animates and draws one HUD piece read from a script block. Init resets the component,
 * reads keywords until one is not recognised or the data ends, then checks the result before
 * marking it created. Base positions stay in 1024 x 768 units and screen positions are derived
 * from them through a scale shared by the whole class, so Rescale has to run after that scale
 * changes. Update steps the frame by the game clock and writes it to the image, which Draw then
 * places and draws.
 */
#include "HUD/HUDComponent.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Timer.h"
#include "Definitions/AssetTypes.h"
#include "Definitions/HUDNames.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayObject2D.h"
#include "HUD/HUDScript.h"

float CHUDComponent::m_fScaleX = 1.0f;
float CHUDComponent::m_fScaleY = 1.0f;

namespace {

constexpr const char* FRAME_DURATIONS_MESSAGE = "Unable to allocate array for HUD component frame durations";

bool NextTokenIsNumber(const CDataBuffer& buffer) {
    const char c = *buffer.GetToken();
    // Only the first character is tested. strchr also finds the terminating null, so an empty
    // token has to be ruled out first.
    return c != '\0' && std::strchr("0123456789.-+", c) != nullptr;
}

// Frames the image's current animation has; 0 without an image.
uint32_t ImageFrameCount(const CDisplayObject2D* image) {
    if (!image || image->m_u16CurrentAnim >= image->m_ppAnims.size()) return 0;
    const CDisplayAnim* anim = image->m_ppAnims[image->m_u16CurrentAnim];
    return anim ? anim->m_u16NumFrames : 0;
}

}  // namespace

CHUDComponent::CHUDComponent() { Reset(); }

CHUDComponent::~CHUDComponent() { m_FrameDurations.clear(); }

float CHUDComponent::ScaleBy(float scale, float v) {
    if (scale == 1.0f) return v;
    // With scale 1.25, 50 becomes 62.5, and adding 0.5 gives 63. At scale 1 the early return keeps
    // any fraction instead.
    return static_cast<float>(TruncToInt(scale * v + 0.5f));
}

int32_t CHUDComponent::ScaleX(int32_t v) {
    return m_fScaleX == 1.0f ? v : TruncToInt(ScaleBy(m_fScaleX, static_cast<float>(v)));
}

int32_t CHUDComponent::ScaleY(int32_t v) {
    return m_fScaleY == 1.0f ? v : TruncToInt(ScaleBy(m_fScaleY, static_cast<float>(v)));
}

bool CHUDComponent::Reset() {
    // The scale is static: constructing, initialising or releasing any component puts it back to 1
    // for all of them, so it has to be set after the last of these.
    m_fScaleX = 1.0f;
    m_fScaleY = 1.0f;
    m_pImage = nullptr;
    m_s32BaseX = m_s32BaseY = 0;
    m_s32ScreenX = m_s32ScreenY = 0;
    m_u16CurrentFrame = 0;
    m_u32LastFrameMs = 0;
    m_u32NumFrames = 0;
    m_FrameDurations.clear();
    m_bVisible = 0;
    m_bAnimated = 0;
    return CStdInterface::Reset();
}

bool CHUDComponent::Release() {
    m_FrameDurations.clear();
    return Reset();
}

const char* CHUDComponent::GetBlockKeyword() const { return HUD_KEYWORD_COMPONENT; }

bool CHUDComponent::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    if (!buffer.IsKeyword(GetBlockKeyword())) return false;
    Reset();
    m_strName = buffer.GetString();
    // Set before the keywords are read, so a block that does not mention visibility shows the
    // component and one that does can hide it.
    m_bVisible = 1;
    m_bAnimated = 0;
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    FinishInit();
    m_bCreated = m_bReady = 1;
    return true;
}

bool CHUDComponent::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(KEYWORD_DISPLAY_OBJECT_2D)) {
        g_Assets.GetAsset(buffer.GetString(), m_pImage);
    } else if (buffer.IsKeyword(HUD_KEYWORD_POS)) {
        m_s32BaseX = buffer.GetSignedInt();
        m_s32BaseY = buffer.GetSignedInt();
        m_s32ScreenX = m_s32BaseX;
        m_s32ScreenY = m_s32BaseY;
    } else if (buffer.IsKeyword(HUD_KEYWORD_VISIBLE)) {
        m_bVisible = buffer.ReadBool() ? 1 : 0;
    } else if (buffer.IsKeyword(HUD_KEYWORD_FRAME_DURATIONS)) {
        std::vector<uint32_t> durations;
        // The list carries no count: the first token that does not start like a number ends it and
        // is left for the next keyword.
        while (!buffer.IsEnd() && NextTokenIsNumber(buffer)) {
            if (durations.size() >= HUD_MAX_ARRAY_ENTRIES) FatalError("%s", FRAME_DURATIONS_MESSAGE);
            durations.push_back(buffer.GetInt());
        }
        m_FrameDurations = std::move(durations);
        m_u32NumFrames = static_cast<uint32_t>(m_FrameDurations.size());
        // An empty list has nothing to step through.
        m_bAnimated = m_u32NumFrames != 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

bool CHUDComponent::Verify() {
    if (!CAsset::Verify()) return false;
    if (m_bAnimated) {
        // Frame durations step the image's frames: without an image there is
        // nothing to animate, and frames past the image's are never shown.
        if (!m_pImage) return false;
        // The frame count may now be smaller than the duration list: five durations on a
        // three-frame image leave 3, and the last two are ignored.
        m_u32NumFrames = std::min(m_u32NumFrames, ImageFrameCount(m_pImage));
        if (m_u32NumFrames == 0) m_bAnimated = 0;
    }
    return true;
}

void CHUDComponent::CopyFrom(const CHUDComponent& other) {
    m_bVisible = other.m_bVisible;
    m_bAnimated = other.m_bAnimated;
    // The image is shared, not duplicated, so the copy and its source set frame and position on
    // the same object.
    m_pImage = other.m_pImage;
    m_s32BaseX = other.m_s32BaseX;
    m_s32BaseY = other.m_s32BaseY;
    m_s32ScreenX = other.m_s32ScreenX;
    m_s32ScreenY = other.m_s32ScreenY;
    m_u16CurrentFrame = other.m_u16CurrentFrame;
    m_u32LastFrameMs = other.m_u32LastFrameMs;
    m_u32NumFrames = other.m_u32NumFrames;
    AllocateOrFail(m_FrameDurations, other.m_FrameDurations.size(), FRAME_DURATIONS_MESSAGE);
    m_FrameDurations = other.m_FrameDurations;
}

void CHUDComponent::Update() {
    if (!m_bAnimated || !m_bVisible || m_u32NumFrames == 0) return;
    const uint32_t now = g_Timer.GetElapsedMs();
    if (m_u16CurrentFrame >= m_u32NumFrames) m_u16CurrentFrame = 0;
    // Unsigned subtraction stays right when the 32-bit clock wraps.
    uint32_t elapsed = now - m_u32LastFrameMs;
    // Far behind (a long pause, the first update): whole cycles change
    // nothing, so they are skipped in one step.
    const uint64_t cycle = std::accumulate(m_FrameDurations.begin(), m_FrameDurations.begin() + m_u32NumFrames,
                                           uint64_t{0});
    // Durations of 100 and 50 make a cycle of 150: being 1234 ms behind skips 1200 and leaves 34
    // for the loop, less than one cycle.
    if (cycle != 0 && elapsed >= cycle) {
        const uint32_t skipped = static_cast<uint32_t>(elapsed / cycle * cycle);
        m_u32LastFrameMs += skipped;
        elapsed -= skipped;
    }
    while (elapsed >= m_FrameDurations[m_u16CurrentFrame]) {
        const uint32_t duration = m_FrameDurations[m_u16CurrentFrame];
        // Moves on by the frame's duration, not to the present time, so the leftover counts
        // towards the next frame.
        m_u32LastFrameMs += duration;
        elapsed -= duration;
        m_u16CurrentFrame = static_cast<uint16_t>((m_u16CurrentFrame + 1u) % m_u32NumFrames);
        // A frame of no duration still shows for one update.
        if (duration == 0) break;
    }
    if (m_pImage) m_pImage->m_u16CurrentFrame = m_u16CurrentFrame;
}

void CHUDComponent::Rescale() {
    // Works from the base position, so repeated calls do not pile up rounding, and a place given
    // through SetScreenPos alone is dropped.
    m_s32ScreenX = ScaleX(m_s32BaseX);
    m_s32ScreenY = ScaleY(m_s32BaseY);
    if (m_pImage) {
        m_pImage->SetScale(m_fScaleX, m_fScaleY);
        m_pImage->SetPosition(m_s32ScreenX, m_s32ScreenY);
    }
}

void CHUDComponent::Draw() {
    if (!m_bVisible || !m_pImage) return;
    // The position setters only change stored numbers; the image learns of them here.
    m_pImage->SetPosition(m_s32ScreenX, m_s32ScreenY);
    m_pImage->Draw();
}

void CHUDComponent::SetScreenPos(int32_t x, int32_t y) {
    m_s32ScreenX = ScaleX(x);
    m_s32ScreenY = ScaleY(y);
}

void CHUDComponent::SetPos(int32_t x, int32_t y) {
    m_s32BaseX = x;
    m_s32BaseY = y;
    SetScreenPos(x, y);
}

void CHUDComponent::SetX(int32_t x) {
    m_s32BaseX = x;
    m_s32ScreenX = ScaleX(x);
}

void CHUDComponent::SetY(int32_t y) {
    m_s32BaseY = y;
    m_s32ScreenY = ScaleY(y);
}
