/*
 * Draws a lens flare as textured squares strung along the line through the light source and the
 * middle of the screen. Parsing fills a list of spots, where the first is the glow at the source
 * and the others are its reflections. RenderSource draws the first, RenderFlare the others, which
 * fade and shrink over time while a mesh hides the source. Both use Project to find the screen
 * position and the alpha, then DrawSpots, which writes the squares into the one vertex buffer that
 * AddSpot sized for the list.
 */
#include "Display/LensFlare.h"

#include <algorithm>
#include <cmath>

#include "Application/Game.h"
#include "Collision/CollisionObject.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Definitions/AssetTypes.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"
#include "Display/DisplayMesh.h"

namespace {

constexpr uint32_t SPOT_VERTICES = 6;
constexpr float FADE_PER_SECOND = 0.6f;
constexpr float SHRINK_PER_SECOND = 0.2f;
constexpr float SMALLEST_SIZE_FACTOR = 0.8f;
// Far beyond any screen, and well inside what a 32-bit integer holds: a
// source close to the camera plane projects to huge coordinates.
constexpr float SCREEN_LIMIT = 1.0e8f;

// Clamped at both ends, otherwise rounded to the nearest: 0.5 gives 128.
uint32_t ChannelByte(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return uint32_t(c * 255.0f + 0.5f);
}

float ScreenPixel(float v) { return std::trunc(std::clamp(v, -SCREEN_LIMIT, SCREEN_LIMIT)); }

// How far outside the screen the point lies along one axis.
float Outside(float v, float size) {
    // On a screen 1280 wide, 1300 lies 20 outside and -15 lies 15 outside; a point on the edge
    // counts as inside.
    if (v < 0.0f) return -v;
    if (v > size) return v - size;
    return 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// CLensFlareSpot

CLensFlareSpot::CLensFlareSpot() { Reset(); }

CLensFlareSpot::~CLensFlareSpot() = default;

bool CLensFlareSpot::Reset() {
    m_pTexture = nullptr;
    // Sizes are fractions of the screen width, so this default covers the full width.
    m_fSize = 1.0f;
    m_fLinePos = 0.0f;
    m_fColor[0] = m_fColor[1] = m_fColor[2] = m_fColor[3] = 1.0f;
    return CStdInterface::Reset();
}

bool CLensFlareSpot::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("LensFlareSpot")) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CLensFlareSpot::ParseKeywords(CDataBuffer& buffer) {
    // A spot that is an asset of its own gives its colours as 0 to 255, hence the scale; a spot
    // inside a flare gives them as 0 to 1 and passes a scale of 1.
    return CAsset::ParseKeywords(buffer) || ParseSpotKeyword(buffer, 1.0f / 255.0f);
}

bool CLensFlareSpot::Verify() { return m_pTexture != nullptr; }

bool CLensFlareSpot::ParseSpotKeyword(CDataBuffer& buffer, float fColorScale) {
    if (buffer.IsKeyword(KEYWORD_TEXTURE)) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pAnim);
        m_pTexture = pAnim->GetTexture(0);
    } else if (buffer.IsKeyword("Size")) {
        m_fSize = buffer.GetFloat();
    } else if (buffer.IsKeyword("LinePos")) {
        m_fLinePos = buffer.GetFloat();
    } else if (buffer.IsKeyword("Color")) {
        // Four numbers in the order red, green, blue, alpha, which DrawSpots relies on.
        for (float& c : m_fColor) c = buffer.GetFloat() * fColorScale;
    } else {
        // False tells the caller's loop that the spot's block has ended.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// CLensFlare

CLensFlare::CLensFlare() { Reset(); }

CLensFlare::~CLensFlare() = default;

bool CLensFlare::Reset() {
    m_VecPosition = {0.0f, 0.0f, 10000.0f};
    m_fMinIntensity = 0.0f;
    m_fMaxIntensity = 1.0f;
    m_fFadeDistance = 300.0f;
    m_fIntensity = 1.0f;
    m_fSizeFactor = 1.0f;
    m_pVB.reset();
    m_u32NumSpots = 0;
    m_Spots.clear();
    return CStdInterface::Reset();
}

// A released flare loses its spots and settings too, so it has to be read in again with Init.
bool CLensFlare::Release() { return Reset(); }

bool CLensFlare::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("LensFlare")) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CLensFlare::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("Pos")) {
        m_VecPosition.x = buffer.GetFloat();
        m_VecPosition.y = buffer.GetFloat();
        m_VecPosition.z = buffer.GetFloat();
    } else if (buffer.IsKeyword("MinIntensity")) {
        m_fMinIntensity = buffer.GetFloat();
    } else if (buffer.IsKeyword("MaxIntensity")) {
        m_fMaxIntensity = buffer.GetFloat();
    } else if (buffer.IsKeyword("LensFlareSpot")) {
        CLensFlareSpot spot;
        // Runs until a word that is no spot keyword, as a rule the closing one.
        while (!buffer.IsEnd() && spot.ParseSpotKeyword(buffer, 1.0f)) {
        }
        // Steps over the closing word; the result is not used, so a spot without it is added all
        // the same.
        buffer.IsKeyword("DoneSpot");
        AddSpot(spot);
    } else {
        return false;
    }
    return true;
}

// A flare needs at least one spot, the one drawn at the source.
bool CLensFlare::Verify() { return !m_Spots.empty(); }

// The buffer is made anew for the whole list with each spot added: three spots need 18 vertices.
void CLensFlare::AddSpot(const CLensFlareSpot& spot) {
    m_Spots.push_back(spot);
    m_u32NumSpots = uint32_t(m_Spots.size());
    // A copy made before this keeps the buffer it shares with the others;
    // the old buffer goes with its last holder.
    m_pVB.reset();
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (pDevice) {
        m_pVB = pDevice->CreateVertexBuffer(m_u32NumSpots * SPOT_VERTICES * sizeof(FlareVertex), 0,
                                            FLARE_VERTEX_FORMAT, plat::Pool::Managed);
    }
    // Also reached without a device. The flare stays usable, as DrawSpots returns when there is no
    // buffer.
    if (!m_pVB) {
        LOG_FAILED_CALL("CreateVertexBuffer(m_u32NumSpots * 6 * sizeof(FlareVertex), 0, FLARE_VERTEX_FORMAT, "
                        "Pool::Managed)",
                        CALL_FAILED);
    }
}

bool CLensFlare::Project(const plat::Matrix& view, const plat::Matrix& projection, Projection& out) const {
    const DisplayModeRecord& mode = g_Display.GetDisplayMode();
    const float w = float(mode.m_u16Width), h = float(mode.m_u16Height);
    plat::Matrix viewport = plat::MatrixIdentity();
    // Maps -1..1 to pixels with y turned over, as screen rows count downwards. On 800 x 600, x =
    // -1 lands on 0 and x = 1 on 800, while y = 1 lands on 0.
    viewport.m[0][0] = w / 2.0f;
    viewport.m[1][1] = -h / 2.0f;
    viewport.m[3][0] = w / 2.0f;
    viewport.m[3][1] = h / 2.0f;
    const plat::Vec4 p = plat::Vec3Transform(m_VecPosition, view * projection * viewport);
    // Only a positive w is in front: between -1 and 0 the division would
    // mirror the spots through the centre, at 0 it has no answer.
    if (!(p.w > 0.0f)) return false;
    const float inv = 1.0f / p.w;
    out.source = {ScreenPixel(p.x * inv), ScreenPixel(p.y * inv)};
    out.centre = {std::trunc(w / 2.0f), std::trunc(h / 2.0f)};
    out.width = w;
    // The axis on which the source is further outside decides, capped at the fade distance so that
    // the ratio below stays within 1.
    const float d = std::min(std::max(Outside(out.source.x, w), Outside(out.source.y, h)), m_fFadeDistance);
    const float ratio = m_fFadeDistance > 0.0f ? d / m_fFadeDistance : 0.0f;
    // Full intensity on the screen, falling to the minimum at the fade distance. With 300 and a
    // range of 0 to 1, a source 75 pixels outside gets 0.75.
    out.edgeAlpha = (1.0f - ratio) * (m_fMaxIntensity - m_fMinIntensity) + m_fMinIntensity;
    return true;
}

// Fills the buffer from its start whatever first is, so the source and the reflections overwrite
// each other's vertices; each call must therefore draw before the next one fills.
void CLensFlare::DrawSpots(uint32_t first, uint32_t count, const Projection& projection) {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || !m_pVB || count == 0) return;
    auto* pVertices = static_cast<FlareVertex*>(m_pVB->Lock(0, 0, 0));
    if (!pVertices) return;
    const bool bSource = first == 0;
    for (uint32_t k = first; k < first + count; ++k) {
        const CLensFlareSpot& spot = m_Spots[k];
        // A line position of 1 is the source, 0 the middle of the screen, and a negative one the
        // far side. With the middle at 400 and the source at 600, -0.5 gives 300.
        plat::Vec2 centre = projection.centre + (projection.source - projection.centre) * spot.m_fLinePos;
        // Half the side in pixels, from the width for both axes, so the spot is square: 0.1 of 800
        // is 80 across, 40 to either side.
        float half = projection.width * spot.m_fSize / 2.0f;
        float alphaFactor = projection.edgeAlpha;
        if (bSource) {
            centre = {std::trunc(centre.x), std::trunc(centre.y)};
        } else {
            // Only the reflections follow the occlusion state; the source keeps its size and is
            // left to the depth of the scene's own drawing order.
            half *= m_fSizeFactor;
            alphaFactor *= m_fIntensity;
        }
        const float alpha = std::clamp(spot.m_fColor[3] * alphaFactor, 0.0f, 1.0f);
        const uint32_t color = plat::ColorArgb(ChannelByte(alpha), ChannelByte(spot.m_fColor[0]),
                                               ChannelByte(spot.m_fColor[1]), ChannelByte(spot.m_fColor[2]));
        const float l = centre.x - half, r = centre.x + half, t = centre.y - half, b = centre.y + half;
        FlareVertex* v = pVertices + (k - first) * SPOT_VERTICES;
        // Two triangles that share the diagonal from top left to bottom right. The coordinates are
        // already screen pixels, so the last position value is 1.
        v[0] = {l, t, 0, 1, color, 0, 0};
        v[1] = {r, t, 0, 1, color, 1, 0};
        v[2] = {r, b, 0, 1, color, 1, 1};
        v[3] = {l, t, 0, 1, color, 0, 0};
        v[4] = {r, b, 0, 1, color, 1, 1};
        v[5] = {l, b, 0, 1, color, 0, 1};
    }
    m_pVB->Unlock();
    pDevice->SetStreamSource(m_pVB.get(), sizeof(FlareVertex));
    pDevice->SetVertexFormat(FLARE_VERTEX_FORMAT);
    for (uint32_t k = first; k < first + count; ++k) {
        // Spots have their own textures, so they need a draw call apiece; k - first matches the
        // place where the square was written.
        pDevice->SetTexture(0, m_Spots[k].m_pTexture);
        pDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, (k - first) * SPOT_VERTICES, 2);
    }
}

void CLensFlare::RenderSource(const plat::Matrix& view, const plat::Matrix& projection) {
    Projection placed;
    if (m_Spots.empty() || !Project(view, projection, placed)) return;
    DrawSpots(0, 1, placed);
}

bool CLensFlare::IsOccluded(const plat::Vec3& eye, const std::vector<FlareOccluder>& occluders) const {
    // Ray parameters below 1 lie between the eye and the source.
    const plat::Vec3 dir = m_VecPosition - eye;
    for (const FlareOccluder& occluder : occluders) {
        // An occluder without a mesh or a matrix cannot be tested and hides nothing.
        if (!occluder.pMesh || !occluder.pMesh->m_pD3DXMesh || !occluder.pFinalMatrix) continue;
        // The cheap sphere test comes first, to spare the matrix inverse and the mesh test for
        // objects well off the line of sight.
        if (!RaySphereTest(eye, dir, occluder.VecCentre, occluder.fRadius)) continue;
        // The mesh is tested where it is drawn, scale included.
        const std::optional<plat::Matrix> inverse = plat::MatrixInverse(*occluder.pFinalMatrix);
        // A matrix without an inverse, such as one with a scale of 0, is passed over.
        if (!inverse) continue;
        plat::MeshHit hit;
        // The ray is moved into the mesh's space rather than the mesh into the world. The
        // direction is not normalised, so a hit distance of 1 still means the source itself,
        // whatever the scale.
        if (occluder.pMesh->m_pD3DXMesh->Intersect(plat::Vec3TransformCoord(eye, *inverse),
                                                    plat::Vec3TransformNormal(dir, *inverse), &hit) &&
            hit.distance < 1.0f) {
            return true;
        }
    }
    return false;
}

void CLensFlare::RenderFlare(const std::vector<FlareOccluder>& occluders) {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    const bool bOccluded = IsOccluded(g_ChaseCamera.m_VecEye, occluders);
    plat::Matrix projection;
    pDevice->GetTransform(plat::TransformType::Projection, projection);
    Projection placed;
    // A source behind the camera ends the call before the fade is advanced, so intensity and size
    // wait at their last values.
    if (!Project(g_ChaseCamera.m_ViewMatrix, projection, placed)) return;

    const float dt = g_Game.m_fFrameSeconds;
    if (bOccluded) {
        // Changes with time and not at once, so a source passing behind a thin object only
        // flickers softly. Going from 1 to 0 takes about 1.7 seconds, and the shrink to 0.8 takes
        // one.
        m_fIntensity = std::max(0.0f, m_fIntensity - FADE_PER_SECOND * dt);
        m_fSizeFactor = std::max(SMALLEST_SIZE_FACTOR, m_fSizeFactor - SHRINK_PER_SECOND * dt);
    } else {
        m_fIntensity = std::min(1.0f, m_fIntensity + FADE_PER_SECOND * dt);
        m_fSizeFactor = std::min(1.0f, m_fSizeFactor + SHRINK_PER_SECOND * dt);
    }
    // With a single spot there are no reflections, and the fade above has still been kept up to
    // date.
    if (m_Spots.size() > 1) DrawSpots(1, uint32_t(m_Spots.size()) - 1, placed);
}
