/*
 * Places a mesh in the world and draws it with this object's own alpha, team colour and texture
 * set. Rows 0 to 2 of the world matrix hold the rotation and row 3 the position; the setters write
 * those rows. UpdateMatrix derives m_FinalMatrix from them, and since Render uses that matrix,
 * UpdateMatrix has to run between a change and the draw. Several objects can share one mesh, so
 * Render writes its settings into the mesh right before drawing.
 */
#include "Display/DisplayObject3D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "Application/FatalError.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Definitions/AssetTypes.h"
#include "Display/Display.h"
#include "Display/DisplayMesh.h"

// Render reads through pView at each draw, so the matrix it points to must stay alive as long as
// it is set here.
NearFadeView g_NearFadeView;

namespace {

// The fourth column is left alone and keeps the 0, 0, 0, 1 of the identity matrix.
void SetRow(plat::Matrix& m, int row, const plat::Vec3& v) {
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

plat::Vec3 Row(const plat::Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

plat::Vec3 ReadVector(CDataBuffer& buffer) {
    plat::Vec3 v;
    v.x = buffer.GetFloat();
    v.y = buffer.GetFloat();
    v.z = buffer.GetFloat();
    return v;
}

// An up vector follows a direction only when the next token is a number.
// Letters are never taken for one, so a keyword starting with "e" after a
// direction is still read as a keyword.
bool NextIsNumber(const CDataBuffer& buffer) {
    const char c = buffer.GetToken()[0];
    // The test for the end character is needed because strchr also finds the terminator of its
    // string, which would make an empty token count as a number.
    return c != '\0' && std::strchr("0123456789-+.", c) != nullptr;
}

}  // namespace

CDisplayObject3D::CDisplayObject3D() { Reset(); }

CDisplayObject3D::~CDisplayObject3D() { Release(); }

bool CDisplayObject3D::Reset() {
    m_FinalMatrix = m_OwnerMatrix = plat::MatrixIdentity();
    m_VecPosition = m_VecDirection = m_VecOffset = {0.0f, 0.0f, 0.0f};
    m_fAlpha = 1.0f;
    ResetTransforms();
    m_TeamColor = {1.0f, 1.0f, 1.0f, 1.0f};
    m_u32TextureSet = 0;
    m_bNearFade = 1;
    m_bTeamColor = 0;
    m_pMesh = nullptr;
    return CStdInterface::Reset();
}

bool CDisplayObject3D::Release() { return CStdInterface::Reset(); }

bool CDisplayObject3D::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword(KEYWORD_DISPLAY_OBJECT_3D)) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    // Without "Pos" or "Direction" lines the copies would still be zero; the identity matrix gives
    // position 0, 0, 0 and direction 0, 0, 1.
    m_VecPosition = Row(m_WorldMatrix, 3);
    m_VecDirection = Row(m_WorldMatrix, 2);
    m_bCreated = m_bReady = 1;
    return true;
}

bool CDisplayObject3D::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    if (buffer.IsKeyword(KEYWORD_MESH)) {
        g_Assets.GetAsset(buffer.GetString(), m_pMesh);
    } else if (buffer.IsKeyword("Pos")) {
        const plat::Vec3 position = ReadVector(buffer);
        SetPosition(&position);
    } else if (buffer.IsKeyword(KEYWORD_SCALE)) {
        m_fScale = buffer.GetFloat();
    } else if (buffer.IsKeyword(KEYWORD_ORIENTATION)) {
        const plat::Vec3 axis = ReadVector(buffer);
        float angle = buffer.GetFloat();
        // The unit is optional and degrees are the default: "90" and "90 deg" both give about
        // 1.571, while "1.571 rad" is taken as it is. The second IsKeyword call just steps past
        // the word "deg".
        if (!buffer.IsKeyword("rad")) {
            angle *= plat::DEGREES_TO_RADIANS;
            buffer.IsKeyword("deg");
        }
        SetOrientation(&axis, angle);
    } else if (buffer.IsKeyword(KEYWORD_DIRECTION)) {
        // The script's direction is negated before it becomes the forward row: "0 0 -1" gives the
        // forward vector 0, 0, 1.
        const plat::Vec3 forward = -plat::Vec3Normalize(ReadVector(buffer));
        plat::Vec3 up{0.0f, 1.0f, 0.0f};
        if (NextIsNumber(buffer)) up = plat::Vec3Normalize(ReadVector(buffer));
        SetDirection(&forward, &up);
    } else if (buffer.IsKeyword(KEYWORD_DIFFUSE)) {
        const uint32_t index = buffer.GetInt();
        float rgba[4];
        // All four numbers are read even when the colour is not applied, so that parsing goes on
        // at the next keyword. 255 becomes 1.0 and 51 becomes 0.2.
        for (float& c : rgba) c = float(buffer.GetInt()) / 255.0f;
        if (m_bTeamColor && m_pMesh && index < m_pMesh->m_u32NumMaterials) {
            plat::Material& material = m_pMesh->m_pD3DMaterials[index];
            material.diffuse = material.ambient = {rgba[0], rgba[1], rgba[2], rgba[3]};
        }
    } else if (buffer.IsKeyword(KEYWORD_TEXTURE_SET)) {
        if (!m_pMesh || !m_pMesh->m_bCreated) {
            FatalError("CDisplayObject3D::ParseKeywords: Unable to set texture set for uninitialized mesh");
        }
        m_u32TextureSet = buffer.GetInt();
    } else {
        return false;
    }
    return true;
}

bool CDisplayObject3D::Verify() {
    if (!m_pMesh || !CAsset::Verify()) FatalError("Couldn't verify displayobject");
    return true;
}

// With a parent matrix set, the next UpdateMatrix replaces this position by the one derived from
// the parent.
void CDisplayObject3D::SetPosition(const plat::Vec3* position) {
    if (!position) return;
    SetRow(m_WorldMatrix, 3, *position);
    m_VecPosition = *position;
}

void CDisplayObject3D::SetOrientation(const plat::Vec3* axis, float angle) {
    if (!axis) return;
    const plat::Matrix turn = plat::MatrixRotationAxis(*axis, angle);
    // Row 3 is not touched, so the object turns in place. The scale lives in m_fScale and is not
    // lost with the old rows.
    for (int row = 0; row < 3; ++row) SetRow(m_WorldMatrix, row, Row(turn, row));
    m_VecDirection = Row(m_WorldMatrix, 2);
}

void CDisplayObject3D::SetDirection(const plat::Vec3* forward, const plat::Vec3* up) {
    if (!forward || !up) return;
    // Up 0, 1, 0 and forward 0, 0, 1 give right 1, 0, 0. The forward vector is stored as passed,
    // so callers must give it unit length.
    plat::Vec3 right = plat::Vec3Normalize(plat::Vec3Cross(*up, *forward));
    if (plat::Vec3LengthSq(right) == 0.0f) {
        // Up along the forward vector gives no right vector: any up across
        // the forward vector will do, and the world's z or x axis is one.
        const plat::Vec3 other = std::fabs(forward->z) < 0.9f ? plat::Vec3{0, 0, 1} : plat::Vec3{1, 0, 0};
        right = plat::Vec3Normalize(plat::Vec3Cross(other, *forward));
        if (plat::Vec3LengthSq(right) == 0.0f) return;  // a zero forward vector points nowhere
    }
    // The up vector passed in need not be square to forward; this one is, and it has unit length
    // when forward has.
    const plat::Vec3 newUp = plat::Vec3Cross(*forward, right);
    SetRow(m_WorldMatrix, 0, right);
    SetRow(m_WorldMatrix, 1, newUp);
    SetRow(m_WorldMatrix, 2, *forward);
    m_VecDirection = *forward;
}

void CDisplayObject3D::RotateY(float angle) {
    // Multiplying on the right turns about the world's y axis through the origin, so the position
    // row turns too. m_VecPosition follows at the next UpdateMatrix.
    m_WorldMatrix = m_WorldMatrix * plat::MatrixRotationY(angle);
    m_VecDirection = Row(m_WorldMatrix, 2);
}

void CDisplayObject3D::ResetTransforms() {
    m_pParentMatrix = nullptr;
    m_WorldMatrix = m_LocalMatrix = plat::MatrixIdentity();
    m_fScale = 1.0f;
}

void CDisplayObject3D::UpdateMatrix() {
    if (m_pParentMatrix) {
        m_WorldMatrix = m_LocalMatrix * *m_pParentMatrix;
        // The leftmost matrix acts first, so the offset is measured along the object's own axes
        // before the local and parent matrices apply. Without a parent the offset is not used.
        m_WorldMatrix = plat::MatrixTranslation(m_VecOffset.x, m_VecOffset.y, m_VecOffset.z) * m_WorldMatrix;
    }
    m_FinalMatrix = m_WorldMatrix;
    // The scale goes into the copy, so repeated calls do not multiply it up. The position row is
    // left out, or a scaled object would move away from its place.
    if (m_fScale != 1.0f) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) m_FinalMatrix.m[row][col] *= m_fScale;
    }
    m_VecPosition = Row(m_WorldMatrix, 3);
    m_VecDirection = Row(m_WorldMatrix, 2);
}

float CDisplayObject3D::NearFadeFactor(float depth) {
    if (depth < 0.0f) return 0.0f;
    // Depths from 0 to 1 give 0, depth 3 gives 0.5, and values just under 4 come close to 0.75;
    // from 4 on the factor is 1.
    if (depth < 4.0f) return std::clamp((depth - 1.0f) * 0.25f, 0.0f, 1.0f);
    return 1.0f;
}

void CDisplayObject3D::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice || !m_pMesh) return;
    if (!pDevice->SetTransform(plat::TransformType::World, m_FinalMatrix)) {
        LOG_FAILED_CALL("pDevice->SetTransform(plat::TransformType::World, m_FinalMatrix)", plat::LastFailure());
    }
    if (m_bTeamColor) {
        for (uint32_t index : {m_pMesh->m_u32TeamMaterialNum1, m_pMesh->m_u32TeamMaterialNum2,
                               m_pMesh->m_u32TeamMaterialNum3}) {
            // Team numbers come from the mesh script and may name no material of this model; those
            // are skipped. The ambient alpha keeps its value.
            if (index == TEAM_MATERIAL_NONE || index >= m_pMesh->m_u32NumMaterials) continue;
            plat::ColorValue& ambient = m_pMesh->m_pD3DMaterials[index].ambient;
            ambient.r = m_TeamColor.r;
            ambient.g = m_TeamColor.g;
            ambient.b = m_TeamColor.b;
        }
    }
    float alpha = m_fAlpha;
    if (m_bNearFade && g_NearFadeView.pView && this != g_NearFadeView.pPlayerShip) {
        // The depth is that of the object's origin in view space, not of its nearest triangle.
        const float depth = plat::Vec3TransformCoord(m_VecPosition, *g_NearFadeView.pView).z;
        if (depth < 0.0f) return;
        alpha *= NearFadeFactor(depth);
    }
    // The mesh holds one alpha and one active set for all its users, so both are written at each
    // draw. An alpha of 0 makes the mesh skip drawing.
    m_pMesh->m_fAlpha = alpha;
    m_pMesh->SelectTextureSet(m_u32TextureSet);
    m_pMesh->Render();
}

void CDisplayObject3D::Invalidate() {
    if (!m_bReady) return;
    // The mesh checks its own m_bReady, so objects that share it can each call this and it is
    // released once. Restore relies on the same check.
    if (m_pMesh) m_pMesh->Invalidate();
    m_bReady = 0;
}

void CDisplayObject3D::Restore() {
    if (m_bReady) return;
    if (m_pMesh) m_pMesh->Restore();
    m_bReady = 1;
}
