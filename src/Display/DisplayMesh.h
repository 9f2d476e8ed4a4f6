#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Collision/CollisionShape.h"
#include "Core/Asset.h"
#include "Core/StdInterface.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/XMesh.h"

class CDisplayAnim;

// A model from Meshes.zip with its materials, its own textures and any
// number of alternative texture sets, drawn material by material with an
// overall alpha. It owns the collision shape built from it.
class CDisplayMesh : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CDisplayMesh)

    CDisplayMesh();
    ~CDisplayMesh() override;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // Loads the model and its materials; keeps the arrays when the material
    // count is unchanged and fills set 0 only while it is empty.
    bool InitMesh();
    // Set i becomes the active textures when it covers every material.
    void SelectTextureSet(uint32_t index);
    // Every material's triangles with the current world transform.
    void Render();
    void Invalidate();
    void Restore();

    std::string m_strSrc;
    std::string m_strCollisionTreeFile;  // empty: the shape is built from the mesh
    std::unique_ptr<plat::XMesh> m_pD3DXMesh;
    std::vector<plat::Material> m_pD3DMaterials;  // drawn with; team and script colours go here
    std::vector<plat::Material> m_LoadedMaterials;
    std::vector<CDisplayAnim*> m_ppActiveTextures;  // null: untextured
    std::vector<std::vector<CDisplayAnim*>> m_TextureSets;
    uint32_t m_u32NumMaterials;
    float m_fAlpha;
    uint32_t m_u32TeamMaterialNum1;
    uint32_t m_u32TeamMaterialNum2;
    uint32_t m_u32TeamMaterialNum3;  // 255: none
    CollisionShape m_CollisionShape;

private:
    void AddTexture(uint32_t set, uint32_t material, const std::string& animName);
};

// Texture set numbers of a mesh script stay below this.
constexpr uint32_t DISPLAY_MESH_MAX_TEXTURE_SETS = 256;
constexpr uint32_t TEAM_MATERIAL_NONE = 255;
