#pragma once
#include <cstdint>

#include "Display/DisplayObject3D.h"
#include "MenuSystem/MenuObject.h"
#include "Platform/Math.h"

// A turning 3D model in front of the camera: a level object's model, or
// the ship the set-up gives the player or the first rival. Its position is
// in world units, not on the virtual screen.
class CMenuMesh : public CMenuObject {
public:
    ASSET_TYPE_NAME(CMenuMesh)

    CMenuMesh();
    bool Reset() override;
    void Render() override;
    bool OnEnter() override;
    void Update() override;
    // Links never count a mesh as lit.
    bool IsActivated() override { return false; }
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // The display part the mesh draws, or null: the level object's for
    // type 0, the set-up's stored ship for types 1 and 2.
    const CDisplayObject3D* Source() const;

    // The level object whose model type 0 shows; only read.
    const CDisplayObject3D* m_pModel;
    float m_fScale;
    int32_t m_s32ScaleType;
    plat::Vec3 m_VecDirection;
    int32_t m_s32MeshType;
    uint8_t m_bRotate;
    uint8_t m_bUseGlobalRotation;
    float m_fAlpha;

    // What is drawn: a copy of the source's display part sharing its mesh,
    // so turning and placing it never touch the assets levels copy.
    CDisplayObject3D m_Display;
    const CDisplayObject3D* m_pCopiedFrom;

    // A fresh copy of the source, facing the mesh's direction.
    void CopySource(const CDisplayObject3D& source);

    // One angle every globally turning mesh shows, so they turn together.
    static float s_fGlobalAngle;
};

inline constexpr int32_t MENU_MESH_NORMAL = 0;
inline constexpr int32_t MENU_MESH_OPPONENT = 1;
inline constexpr int32_t MENU_MESH_PLAYER = 2;
