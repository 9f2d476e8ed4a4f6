#pragma once
#include <cstdint>

#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/Math.h"

class CDisplayMesh;
class CDisplayObject3D;

// What the near fade needs from the rest of the game: the game camera's view
// and the player's own ship, which is never faded. The camera and the level
// fill these in; with no view nothing fades.
struct NearFadeView {
    const plat::Matrix* pView = nullptr;
    const CDisplayObject3D* pPlayerShip = nullptr;
};
extern NearFadeView g_NearFadeView;

// A mesh placed in the world: a world matrix (rows right, up, forward,
// position), an optional parent matrix with a local matrix and an offset, a
// uniform scale, an alpha, a texture set, a team colour and a fade near the
// camera. Level objects and ships derive from it; effect and menu meshes
// hold one. Copies share the mesh and the parent matrix.
class CDisplayObject3D : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CDisplayObject3D)

    CDisplayObject3D();
    ~CDisplayObject3D() override;
    CDisplayObject3D(const CDisplayObject3D&) = default;
    CDisplayObject3D& operator=(const CDisplayObject3D&) = default;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // A mesh and the asset check; fatal otherwise.
    bool Verify() override;

    void SetPosition(const plat::Vec3* position);
    // The rotation rows become a turn of angle radians about the axis.
    void SetOrientation(const plat::Vec3* axis, float angle);
    // Rows right, up, forward from a forward and an up vector.
    void SetDirection(const plat::Vec3* forward, const plat::Vec3* up);
    void RotateY(float angle);
    void SetScale(float scale) { m_fScale = scale; }
    void ResetTransforms();
    // Follows the parent, applies the scale, refreshes the copies.
    void UpdateMatrix();
    void Render();
    void Invalidate();
    void Restore();

    // The factor the near fade gives an object at this view depth; below 0
    // the object is not drawn at all.
    static float NearFadeFactor(float depth);

    plat::Matrix m_FinalMatrix;  // the world matrix with the scale applied
    plat::Matrix m_WorldMatrix;
    plat::Matrix m_OwnerMatrix;  // carried along for the owners; not read here
    plat::Vec3 m_VecPosition;
    plat::Vec3 m_VecDirection;
    float m_fScale;
    float m_fAlpha;
    uint8_t m_bNearFade;
    uint32_t m_u32TextureSet;
    uint8_t m_bTeamColor;
    plat::ColorValue m_TeamColor;
    plat::Vec3 m_VecOffset;
    plat::Matrix m_LocalMatrix;
    const plat::Matrix* m_pParentMatrix;
    CDisplayMesh* m_pMesh;
};
