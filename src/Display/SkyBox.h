#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/GraphicsDevice.h"

// Faces of a sky box, in the order of its fields.
enum SkyBoxFace : uint32_t {
    SKYBOX_TOP = 0,
    SKYBOX_BOTTOM,
    SKYBOX_LEFT,
    SKYBOX_RIGHT,
    SKYBOX_FRONT,
    SKYBOX_BACK,
    SKYBOX_FACE_COUNT
};

// One vertex of D3DFVF_XYZ_DIFFUSE_TEX1, as sky-box faces and laser strips
// are drawn from memory.
struct TexturedColorVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(TexturedColorVertex) == 24);

// A level's background: six textured squares around the camera that turn
// with it but never move, drawn first with depth testing off.
class CSkyBox : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CSkyBox)

    CSkyBox();
    ~CSkyBox() override;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // Every face is named.
    bool Verify() override;

    // With the SkyBox block applied. Leaves the view transform without its
    // position; the caller sets the full view again.
    void Render(const plat::Matrix& view);
    // The face drawn in place i (Left, Right, Bottom, Top, Back, Front) and
    // its strip's four corners.
    SkyBoxFace FaceVertices(uint32_t i, std::array<TexturedColorVertex, 4>& out) const;

    float m_fSize;
    std::array<plat::Texture*, SKYBOX_FACE_COUNT> m_pTextures;
    std::array<std::string, SKYBOX_FACE_COUNT> m_strFaceNames;
};
