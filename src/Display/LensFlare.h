#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/GraphicsDevice.h"

class CDisplayMesh;

// One image of a lens flare: a square a fraction of the screen wide, placed
// on the line from the screen centre (0) through the source (1).
class CLensFlareSpot : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CLensFlareSpot)

    CLensFlareSpot();
    ~CLensFlareSpot() override;

    bool Reset() override;
    // A block of its own, "LensFlareSpot" and a name, with colours 0 to 255.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // A texture.
    bool Verify() override;

    // One spot keyword; colours are multiplied by the scale.
    bool ParseSpotKeyword(CDataBuffer& buffer, float fColorScale);

    plat::Texture* m_pTexture;
    float m_fSize;
    float m_fLinePos;
    float m_fColor[4];  // r, g, b, a
};

// Something that can stand between the camera and a flare's source: its
// bounding sphere and its mesh as drawn. The level hands RenderFlare its
// level objects that are not removed, in list order, then its ships in play.
struct FlareOccluder {
    plat::Vec3 VecCentre;
    float fRadius;
    const plat::Matrix* pFinalMatrix;  // the matrix the mesh is drawn with, scale included
    const CDisplayMesh* pMesh;         // null hides nothing
};

// One corner of a flare spot, pre-transformed.
struct FlareVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
inline constexpr plat::VertexFormat FLARE_VERTEX_FORMAT = plat::FVF_POSITION_RHW | plat::FVF_DIFFUSE | plat::FVF_TEX1;

// A light source at a world position. Spot 0, the source itself, is drawn
// over the sky; the other spots late in the frame, fading while something
// hides the source and as it leaves the screen. Levels keep copies, which
// share the spot buffer and carry their own intensity and size factor.
class CLensFlare : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CLensFlare)

    CLensFlare();
    ~CLensFlare() override;
    CLensFlare(const CLensFlare&) = default;
    CLensFlare& operator=(const CLensFlare&) = default;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // At least one spot.
    bool Verify() override;

    // Appends a copy; the flare gets a buffer of its own for the new count.
    void AddSpot(const CLensFlareSpot& spot);
    // With the SunFlare block and an identity world transform.
    void RenderSource(const plat::Matrix& view, const plat::Matrix& projection);
    // With the SunFlare block, after the effect meshes; the frame time fades.
    void RenderFlare(const std::vector<FlareOccluder>& occluders);

    // Whether anything meets the ray from the eye to the source before the
    // source.
    bool IsOccluded(const plat::Vec3& eye, const std::vector<FlareOccluder>& occluders) const;

    // The source on the screen: false when it is not in front of the camera.
    struct Projection {
        plat::Vec2 source;  // S, whole pixels
        plat::Vec2 centre;  // C, whole pixels
        float width;
        float edgeAlpha;
    };
    bool Project(const plat::Matrix& view, const plat::Matrix& projection, Projection& out) const;

    plat::Vec3 m_VecPosition;
    float m_fMinIntensity;
    float m_fMaxIntensity;
    float m_fFadeDistance;
    float m_fIntensity;
    float m_fSizeFactor;
    std::shared_ptr<plat::VertexBuffer> m_pVB;
    uint32_t m_u32NumSpots;
    std::vector<CLensFlareSpot> m_Spots;

private:
    // Writes spots first .. first + count - 1 from vertex 0 on and draws
    // each with its own texture; the source spot is placed on whole pixels
    // and takes no intensity or size factor.
    void DrawSpots(uint32_t first, uint32_t count, const Projection& projection);
};
