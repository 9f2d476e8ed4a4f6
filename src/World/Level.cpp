#include "World/Level.h"

#include <algorithm>
#include <memory>

#include "Application/FatalError.h"
#include "Application/LoadAssetFile.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Definitions/AssetTypes.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "World/LevelDebugView.h"
#include "World/LevelObject.h"
#include "World/LevelSeams.h"
#include "World/PhysicEffectObject.h"

namespace {

constexpr uint32_t ASSET_TYPE_GAME = 4;

// The spawn ring's cursor: one for the whole run.
size_t s_uSpawnCursor = 0;

}  // namespace

CLevel::CLevel() { Reset(); }

CLevel::~CLevel() { Release(); }

bool CLevel::Reset() {
    CStdInterface::Reset();
    m_u32AssetType = ASSET_TYPE_GAME;
    m_fRadius = 0.0f;
    m_pSkyBox = nullptr;
    m_s32State = LEVEL_STATE_RUNNING;
    m_VecIntroEye = m_VecIntroLookAt = m_VecIntroUp = {0.0f, 0.0f, 0.0f};
    m_VecSpawnPoints.fill({0.0f, 0.0f, 0.0f});
    return true;
}

bool CLevel::Release() {
    for (CLevelObject* pObject : m_LevelObjects) delete pObject;
    m_LevelObjects.clear();
    for (CLensFlare* pFlare : m_LensFlares) DeleteLensFlareForLevel(pFlare);
    m_LensFlares.clear();
    while (!m_PhysicObjects.empty()) {
        delete m_PhysicObjects.back();
        m_PhysicObjects.pop_back();
    }
    m_Collidables.clear();
    Reset();
    return true;
}

bool CLevel::Init(CDataBuffer& buffer) {
    if (m_bCreated || !buffer.IsKeyword("level")) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    m_bCreated = 1;
    m_bReady = 0;
    return true;
}

bool CLevel::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Src")) {
        m_strScriptPath = buffer.GetString();
        m_ScriptBuffer.Release();
        if (!m_ScriptBuffer.Open(m_strScriptPath, ASSET_SCRIPT_SEPARATORS)) {
            // The level then starts empty; say which file is missing.
            g_Log.Write("Unable to open level script " + m_strScriptPath + " of level " + m_strName);
        }
        return true;
    }
    return CAsset::ParseKeywords(buffer);
}

void CLevel::BuildFromScript() {
    // A copy, so every start reads the text from its first word.
    CDataBuffer script = m_ScriptBuffer;
    while (!script.IsEnd() && *script.GetToken() != '\0') {
        if (script.IsKeyword("Level_Object")) {
            AddLevelObject(script);
        } else if (script.IsKeyword("LensFlare")) {
            AddLensFlare(script);
        } else if (script.IsKeyword("PhysicObject")) {
            AddPhysicObject(script);
        } else if (script.IsKeyword("Sky_Box")) {
            m_pSkyBox = FindSkyBoxForLevel(script.GetString());
        } else if (script.IsKeyword("radius")) {
            m_fRadius = script.GetFloat() * SCRIPT_UNIT_SCALE;
        } else if (script.IsKeyword("intro_camera")) {
            ReadIntroCamera(script);
        } else if (script.IsKeyword("Generate")) {
            // A word that names no generator is left for the keyword test.
            if (script.IsKeyword("Plane")) {
                GeneratePlane(script);
            } else if (script.IsKeyword("Field")) {
                GenerateField(script);
            } else if (script.IsKeyword("ComplexField")) {
                GenerateComplexField(script);
            } else if (script.IsKeyword("ProjectileField")) {
                GenerateProjectileField(script);
            }
        } else if (script.IsKeyword("SpawnPoint")) {
            ReadSpawnPoint(script);
        } else {
            FatalError("Unknown keyword in %s: <%s>", m_strScriptPath.c_str(), script.GetToken());
        }
    }
}

void CLevel::AddLevelObject(CDataBuffer& script) {
    CLevelObject* pAsset = nullptr;
    g_Assets.GetAsset(script.GetString(), pAsset);
    auto pObject = std::make_unique<CLevelObject>(*pAsset);
    while (!script.IsEnd() && pObject->ParseKeywords(script)) {
    }
    if (!pObject->Verify()) FatalError("Incomplete Level Specification.");
    m_LevelObjects.push_back(pObject.release());
    m_LevelObjects.back()->Spawn();
}

void CLevel::AddPhysicObject(CDataBuffer& script) {
    CPhysicEffectObject* pAsset = nullptr;
    g_Assets.GetAsset(script.GetString(), pAsset);
    auto pObject = std::make_unique<CPhysicEffectObject>(*pAsset);
    while (!script.IsEnd() && pObject->ParseKeywords(script)) {
    }
    if (!pObject->Verify()) FatalError("Incomplete Physic Object Specified.");
    CPhysicEffectObject& object = *m_PhysicObjects.emplace_back(pObject.release());
    object.RebuildComplexCollision();
    object.Spawn();
}

void CLevel::AddLensFlare(CDataBuffer& script) {
    const std::string name = script.GetString();
    if (CLensFlare* pFlare = CopyLensFlareForLevel(name, script)) m_LensFlares.push_back(pFlare);
}

void CLevel::ReadIntroCamera(CDataBuffer& script) {
    m_VecIntroEye = ReadVector(script);
    m_VecIntroLookAt = ReadVector(script);
    m_VecIntroUp = plat::Vec3Normalize(ReadVector(script));
}

void CLevel::ReadSpawnPoint(CDataBuffer& script) {
    const size_t uIndex = std::min<size_t>(script.GetByte(), LEVEL_SPAWN_POINTS - 1);
    m_VecSpawnPoints[uIndex] = ReadVector(script) * SCRIPT_UNIT_SCALE;
}

plat::Vec3 CLevel::ReadVector(CDataBuffer& script) {
    plat::Vec3 v;
    v.x = script.GetFloat();
    v.y = script.GetFloat();
    v.z = script.GetFloat();
    return v;
}

plat::Vec3 CLevel::NextSpawnPoint() const {
    const plat::Vec3 point = m_VecSpawnPoints[s_uSpawnCursor];
    s_uSpawnCursor = (s_uSpawnCursor + 1) % LEVEL_SPAWN_POINTS;
    return point;
}

plat::Vec3 CLevel::RandomSpawnOffset() const { return RandomPointInSphere(m_fRadius * 0.89f); }

void CLevel::Update() {
    if (m_s32State == LEVEL_STATE_HELD) return;
    m_Collidables.clear();
    for (CPhysicEffectObject* pObject : m_PhysicObjects) {
        pObject->Update();
        m_Collidables.push_back(pObject);
    }
    for (CLevelObject* pObject : m_LevelObjects) {
        if (pObject->m_bRemoved) continue;
        pObject->Update();
        if (pObject->IsActive()) m_Collidables.push_back(pObject);
    }
    for (CPhysicEffectObject* pWell : m_PhysicObjects) {
        for (CLevelObject* pObject : m_LevelObjects) {
            if (!pObject->m_bRemoved) pWell->ApplyForce(*pObject);
        }
    }
    CheckPairs();
}

void CLevel::CheckPairs() {
    // Objects removed during this pass stay allocated until the level is
    // released, so later pairs of the frame may still meet them.
    const size_t uCount = m_Collidables.size();
    for (size_t i = 0; i < uCount; ++i) {
        CCollidableObject& first = *m_Collidables[i];
        for (size_t j = i + 1; j < uCount; ++j) {
            CCollidableObject& second = *m_Collidables[j];
            if ((second.m_u8CollisionKind & first.m_u8CollidesWith) &&
                (second.m_u8CollidesWith & first.m_u8CollisionKind)) {
                first.CheckCollision(second);
            }
        }
    }
}

void CLevel::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    plat::Matrix projection = plat::MatrixIdentity();
    pDevice->GetTransform(plat::TransformType::Projection, projection);
    const plat::Matrix& view = g_ChaseCamera.m_ViewMatrix;
    g_LevelViewProjMatrix = view * projection;

    if (m_pSkyBox) RenderSkyForLevel(*m_pSkyBox, m_LensFlares, view, projection);
    // Every level is seen through the camera, with a sky box or without.
    pDevice->SetTransform(plat::TransformType::View, view);

    ApplyStateBlockObject3D();
    for (CLevelObject* pObject : m_LevelObjects) {
        if (!pObject->m_bRemoved) pObject->Render();
    }
    for (CPhysicEffectObject* pObject : m_PhysicObjects) pObject->Render();

    RenderLensFlaresForLevel(m_LensFlares);

    if (g_bShowCollisionBoxes) RenderCollisionBoxes(m_Collidables);
}
