/*
 * Finds a model by its script name or through the game settings, keeps a private copy of it, and
 * turns, places and draws that copy. Render looks the source up anew each time and copies again
 * when it differs from m_pCopiedFrom, so a changed ship choice shows at the next draw. The turning
 * happens in Render rather than Update, so it advances only with drawing.
 */
#include "MenuSystem/MenuMesh.h"

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/AssetStore.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "Ships/Ship.h"
#include "World/LevelObject.h"

namespace {

// One turn in ten seconds.
constexpr float TURN_PER_SECOND = 0.62831855f;
// How far in front of the camera meshes stand.
constexpr float MESH_DEPTH = 6.7f;

}  // namespace

float CMenuMesh::s_fGlobalAngle = 0.0f;

CMenuMesh::CMenuMesh() { CMenuMesh::Reset(); }

bool CMenuMesh::Reset() {
    CMenuObject::Reset();
    m_pModel = nullptr;
    m_fScale = 1.0f;
    m_s32ScaleType = 2;
    m_VecDirection = {0.0f, 0.0f, 1.0f};
    m_s32MeshType = MENU_MESH_NORMAL;
    m_bRotate = 1;
    m_bUseGlobalRotation = 1;
    m_fAlpha = 1.0f;
    m_Display = CDisplayObject3D();
    // Null matches no source, so the first Render that finds one copies it.
    m_pCopiedFrom = nullptr;
    return true;
}

bool CMenuMesh::Init(CDataBuffer& buffer) {
    ReadBlock(*this, buffer);
    MarkLoaded();
    return true;
}

bool CMenuMesh::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Display_Object3D")) {
        // Looked up as a level object, the type it is stored under, and then kept only as its
        // display part.
        CLevelObject* pObject = nullptr;
        g_Assets.GetAsset(buffer.GetString(), pObject);
        m_pModel = pObject;
    } else if (buffer.IsKeyword("Scale_Type")) {
        if (buffer.IsKeyword("reletive")) m_s32ScaleType = 0;
        else if (buffer.IsKeyword("absolute")) m_s32ScaleType = 1;
        else if (buffer.IsKeyword("proportional")) m_s32ScaleType = 2;
    } else if (buffer.IsKeyword("alpha")) {
        m_fAlpha = buffer.GetFloat();
    } else if (buffer.IsKeyword("Scale")) {
        m_fScale = buffer.GetFloat();
    } else if (buffer.IsKeyword("Mesh_Type")) {
        if (buffer.IsKeyword("normal")) m_s32MeshType = MENU_MESH_NORMAL;
        else if (buffer.IsKeyword("opponent")) m_s32MeshType = MENU_MESH_OPPONENT;
        else if (buffer.IsKeyword("player")) m_s32MeshType = MENU_MESH_PLAYER;
    } else if (buffer.IsKeyword("rotate")) {
        m_bRotate = buffer.ReadBool();
    } else if (buffer.IsKeyword("use_global_rotation")) {
        m_bUseGlobalRotation = buffer.ReadBool();
    } else if (buffer.IsKeyword("direction")) {
        m_VecDirection.x = buffer.GetFloat();
        m_VecDirection.y = buffer.GetFloat();
        m_VecDirection.z = buffer.GetFloat();
    } else {
        return CMenuObject::ParseKeywords(buffer);
    }
    return true;
}

// "NONE", "RANDOM" and campaign set-ups name no stored ship: nothing shows.
const CDisplayObject3D* CMenuMesh::Source() const {
    if (m_s32MeshType == MENU_MESH_NORMAL) return m_pModel;
    const std::string& strShip = m_s32MeshType == MENU_MESH_OPPONENT ? g_GameSettings.m_strOpponentShips[1]
                                                                      : g_GameSettings.m_strPlayerShip;
    CShip* pShip = nullptr;
    g_Assets.GetAsset(strShip, pShip, false);
    return pShip;
}

void CMenuMesh::CopySource(const CDisplayObject3D& source) {
    m_Display = source;
    m_pCopiedFrom = &source;
    // The copy shares the source's parent matrix; the menu places it alone.
    m_Display.m_pParentMatrix = nullptr;
    const plat::Vec3 up{0.0f, 1.0f, 0.0f};
    // Set after the copy, which has just overwritten the orientation with the source's own.
    m_Display.SetDirection(&m_VecDirection, &up);
}

bool CMenuMesh::OnEnter() {
    const CDisplayObject3D* pSource = Source();
    // A fresh copy on entry drops the turn built up so far and faces the mesh in its scripted
    // direction again.
    if (m_bResetOnEnter && m_pModel && pSource) CopySource(*pSource);
    return CMenuObject::OnEnter();
}

void CMenuMesh::Update() {
    if (!m_bActivated) return;
    // The flag is used up here, so the base update, with its movement and setting actions, runs
    // once for each time the flag is set.
    m_bActivated = 0;
    CMenuObject::Update();
}

void CMenuMesh::Render() {
    const CDisplayObject3D* pSource = Source();
    if (!pSource || !pSource->m_pMesh) return;
    if (pSource != m_pCopiedFrom) CopySource(*pSource);
    if (m_bRotate) {
        // A frame of 0.05 seconds turns the mesh by about 0.031 radians.
        const float fTurn = g_Game.m_fFrameSeconds * TURN_PER_SECOND;
        if (m_bUseGlobalRotation) {
            // The shared angle is absolute, so the old rotation is removed before it is applied;
            // otherwise the angles would add up from frame to frame. The other branch adds only
            // this frame's turn to the rotation it has.
            m_Display.ResetTransforms();
            s_fGlobalAngle += fTurn;
            m_Display.RotateY(s_fGlobalAngle);
        } else {
            m_Display.RotateY(fTurn);
        }
    }
    ApplyStateBlockObject3D();
    SetDefaultViewAndProjection();
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    // With an identity view, the position below counts directly from the camera. This must follow
    // the default view set above, which it replaces.
    pDevice->SetTransform(plat::TransformType::View, plat::MatrixIdentity());
    const plat::Vec3 position{m_fX, m_fY, MESH_DEPTH};
    m_Display.SetPosition(&position);
    m_Display.SetScale(m_fScale);
    // Builds the matrix from the rotation, position and scale, so it comes after all three are
    // set.
    m_Display.UpdateMatrix();
    // Only depth is cleared: what is already on screen stays visible but can no longer hide the
    // mesh.
    pDevice->Clear(plat::CLEAR_ZBUFFER, 0, 1.0f, 0);
    // The camera sits right in front of it: the near fade would hide it.
    m_Display.m_bNearFade = 0;
    m_Display.Render();
}
