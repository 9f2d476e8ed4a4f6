/*
 * Loads a model from the packed mesh file, keeps a colour and a texture per material, and draws it
 * one material at a time. Init parses keyword lines until one is refused, verifies the result and
 * then makes the collision shape. The "Src" line has to come before the "Texture" lines, because
 * AddTexture checks them against the material count that InitMesh sets. SelectTextureSet copies
 * one set into m_ppActiveTextures, which is what Render reads. Invalidate drops the device mesh
 * alone, and Restore brings it back through InitMesh.
 */
#include "Display/DisplayMesh.h"

#include <algorithm>

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Core/PackedFile.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"

CDisplayMesh::CDisplayMesh() { Reset(); }

CDisplayMesh::~CDisplayMesh() { Release(); }

bool CDisplayMesh::Reset() {
    m_strSrc.clear();
    m_strCollisionTreeFile.clear();
    m_pD3DXMesh.reset();
    m_pD3DMaterials.clear();
    m_LoadedMaterials.clear();
    m_ppActiveTextures.clear();
    m_TextureSets.clear();
    m_u32NumMaterials = 0;
    m_fAlpha = 1.0f;
    m_u32TeamMaterialNum1 = 0;
    m_u32TeamMaterialNum2 = TEAM_MATERIAL_NONE;
    m_u32TeamMaterialNum3 = TEAM_MATERIAL_NONE;
    m_CollisionShape = CollisionShape{};
    return CStdInterface::Reset();
}

bool CDisplayMesh::Release() {
    if (m_bCreated) {
        m_pD3DXMesh.reset();
        m_pD3DMaterials.clear();
        m_LoadedMaterials.clear();
        m_TextureSets.clear();
        m_ppActiveTextures.clear();
        m_u32NumMaterials = 0;
    }
    return CStdInterface::Reset();
}

bool CDisplayMesh::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("Mesh")) return false;
    m_strName = buffer.GetString();
    // A single empty set tells InitMesh that set 0 has not been filled yet, so it puts the model's
    // own textures there.
    m_TextureSets.emplace_back();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    // The choice waits until all lines are read, as "CollisionTreeFile" may stand before or after
    // "Src". The box needs mesh data, which Verify has just made sure of.
    if (m_strCollisionTreeFile.empty()) {
        m_CollisionShape.BuildBoxFromMesh(m_pD3DXMesh->Data());
    } else {
        m_CollisionShape.LoadTree(m_strCollisionTreeFile);
    }
    m_bCreated = m_bReady = 1;
    return true;
}

bool CDisplayMesh::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword("Src")) {
        m_strSrc = buffer.GetString();
        if (!InitMesh()) FatalError("CDisplayMesh::ParseKeywords: Unable to initialize mesh");
    } else if (buffer.IsKeyword("Texture")) {
        // Both numbers are read into locals first: C++ does not fix the order in which call
        // arguments are evaluated, and the tokens must be taken in the order set, material, name.
        const uint32_t set = buffer.GetInt();
        const uint32_t material = buffer.GetInt();
        AddTexture(set, material, buffer.GetString());
    } else if (buffer.IsKeyword("TeamMaterialNum1")) {
        m_u32TeamMaterialNum1 = buffer.GetInt();
    } else if (buffer.IsKeyword("TeamMaterialNum2")) {
        m_u32TeamMaterialNum2 = buffer.GetInt();
    } else if (buffer.IsKeyword("TeamMaterialNum3")) {
        m_u32TeamMaterialNum3 = buffer.GetInt();
    } else if (buffer.IsKeyword("CollisionTreeFile")) {
        m_strCollisionTreeFile = buffer.GetString();
    } else {
        return false;
    }
    return true;
}

bool CDisplayMesh::Verify() { return !m_strSrc.empty() && m_pD3DXMesh && CAsset::Verify(); }

bool CDisplayMesh::InitMesh() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return false;
    if (g_MeshesPack.GetFileSize(m_strSrc) == 0) {
        FatalError("CDisplayMesh::InitMesh Error: Could not get file <%s> from packed file", m_strSrc.c_str());
    }
    const std::vector<uint8_t> file = g_MeshesPack.GetFile(m_strSrc);
    std::string error;
    m_pD3DXMesh = plat::XMesh::Load(*pDevice, file.data(), file.size(), m_strSrc, error);
    if (!m_pD3DXMesh) {
        g_Log.Write("CDisplayMesh::InitMesh: " + error);
        LOG_FAILED_CALL("plat::XMesh::Load(*pDevice, file.data(), file.size(), m_strSrc, error)", plat::LastFailure());
        return false;
    }

    const std::vector<plat::MeshMaterial>& materials = m_pD3DXMesh->Data().materials;
    // A reload of the same model finds the count unchanged and skips the allocation. The loop
    // below writes each entry again in either case.
    if (materials.size() != m_u32NumMaterials) {
        m_u32NumMaterials = uint32_t(materials.size());
        m_pD3DMaterials.assign(m_u32NumMaterials, plat::Material{});
        m_LoadedMaterials.assign(m_u32NumMaterials, plat::Material{});
        m_ppActiveTextures.assign(m_u32NumMaterials, nullptr);
    }
    for (uint32_t i = 0; i < m_u32NumMaterials; ++i) {
        const plat::MeshMaterial& loaded = materials[i];
        // Lit by the scene's ambient light as much as by the sun.
        const plat::Material material{loaded.diffuse, loaded.diffuse, loaded.specular, loaded.emissive, loaded.power};
        m_pD3DMaterials[i] = m_LoadedMaterials[i] = material;
        // Cleared first so that, on a reload, a material without a texture file does not keep the
        // pointer of a set selected earlier.
        m_ppActiveTextures[i] = nullptr;
        if (!loaded.textureFile.empty()) g_Assets.GetAsset(loaded.textureFile, m_ppActiveTextures[i]);
    }
    // On a reload set 0 is normally filled, so the replacements made by "Texture" lines survive.
    if (m_TextureSets.size() == 1 && m_TextureSets[0].empty()) m_TextureSets[0] = m_ppActiveTextures;
    return true;
}

// Replaces the texture of one material in one set. A material number the model does not have is
// dropped without a log line.
void CDisplayMesh::AddTexture(uint32_t set, uint32_t material, const std::string& animName) {
    if (material >= m_u32NumMaterials) return;
    // Checked before the resize below, which would otherwise allocate as many sets as the script's
    // number asks for.
    if (set >= DISPLAY_MESH_MAX_TEXTURE_SETS) {
        g_Log.Write("CDisplayMesh: texture set " + std::to_string(set) + " of mesh <" + m_strName +
                    "> is out of range; the line is ignored");
        return;
    }
    // Skipped numbers become empty sets: with set 0 alone, a line for set 3 makes four, and
    // SelectTextureSet refuses 1 and 2 while they cover no material.
    if (m_TextureSets.size() <= set) m_TextureSets.resize(set + 1);
    // A new set starts from the model's own textures, so a line for material 2 of 4 leaves 0, 1
    // and 3 as the model has them.
    std::vector<CDisplayAnim*>& textures = m_TextureSets[set];
    while (textures.size() < m_u32NumMaterials) textures.push_back(m_ppActiveTextures[textures.size()]);
    g_Assets.GetAsset(animName, textures[material]);
}

void CDisplayMesh::SelectTextureSet(uint32_t index) {
    if (index >= m_TextureSets.size() || m_u32NumMaterials == 0) return;
    const std::vector<CDisplayAnim*>& textures = m_TextureSets[index];
    // A refused set leaves the previous active textures in place.
    if (textures.size() < m_u32NumMaterials) return;
    std::copy_n(textures.begin(), m_u32NumMaterials, m_ppActiveTextures.begin());
}

void CDisplayMesh::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || !m_pD3DXMesh || m_fAlpha <= 0.0f) return;
    for (uint32_t i = 0; i < m_u32NumMaterials; ++i) {
        // Works on a copy, so a fade in this draw does not stay in the stored material.
        plat::Material material = m_pD3DMaterials[i];
        if (m_fAlpha < 1.0f) {
            for (plat::ColorValue* colour : {&material.diffuse, &material.ambient, &material.specular, &material.emissive}) {
                // The lower alpha wins, they are not multiplied: at an overall 0.5 an opaque
                // material goes to 0.5 and one at 0.3 stays at 0.3.
                colour->a = std::min(colour->a, m_fAlpha);
            }
        }
        if (!pDevice->SetMaterial(material)) LOG_FAILED_CALL("pDevice->SetMaterial(material)", plat::LastFailure());
        // A null texture is set too, or an untextured material would be drawn with the texture of
        // the one before it.
        plat::Texture* texture = m_ppActiveTextures[i] ? m_ppActiveTextures[i]->GetTexture(0) : nullptr;
        if (!pDevice->SetTexture(0, texture)) LOG_FAILED_CALL("pDevice->SetTexture(0, texture)", plat::LastFailure());
        if (!m_pD3DXMesh->DrawSubset(i)) LOG_FAILED_CALL("m_pD3DXMesh->DrawSubset(i)", plat::LastFailure());
    }
}

// The materials, their count and the texture sets stay. Render draws nothing while the mesh
// pointer is null.
void CDisplayMesh::Invalidate() {
    if (!m_bReady) return;
    m_pD3DXMesh.reset();
    m_bReady = 0;
}

void CDisplayMesh::Restore() {
    if (m_bReady) return;
    // After a failed load the flag stays 0, so a later Restore tries again.
    m_bReady = InitMesh() ? 1 : 0;
}
