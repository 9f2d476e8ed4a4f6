/*
 * Gives a level object its movement, collisions, damage and drawing, from script text to removal.
 * InitBlock parses the block and builds the collision shapes; Spawn makes the object active and
 * ties its effects and boxes to its own matrices. From then on Update turns and moves it, and
 * CheckCollision lets both sides' Collide send a DamageInfo to the other's TakeDamage. When the
 * hull runs out, Destroy marks it inactive, and Update plays the destroy effect to its end before
 * setting m_bRemoved. Collision data and effects point into the object itself, so a copy has to be
 * repointed.
 */
#include "World/LevelObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>

#include "Application/Game.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/Random.h"
#include "Definitions/Combat.h"
#include "Display/ChaseCamera.h"
#include "Display/DisplayMesh.h"
#include "Display/RenderStates.h"
#include "Ships/DamageInfo.h"
#include "Sound/Sound.h"
#include "Sound/SoundBuffer.h"

plat::Matrix g_LevelViewProjMatrix = plat::MatrixIdentity();

namespace {

// The kind value collision objects of level objects are set up with.
constexpr int32_t COLLISION_KIND_LEVEL_OBJECT = 2;
// About 11.25 degrees; ApplyHitSpin multiplies it by 1 plus a random fraction and by the frame
// time.
constexpr float HIT_SPIN_BASE = std::numbers::pi_v<float> / 16.0f;

// Moves a pointer only if it aims at the original's own member; one that is null or aims elsewhere
// is left as it is.
template <class T>
void Repoint(const T*& pointer, const T* from, const T* to) {
    if (pointer == from) pointer = to;
}

float FrameSeconds() { return g_Game.m_fFrameSeconds; }

// Every leaf of the tree, depth first, A before B.
void CollectLeaves(const std::shared_ptr<CollisionBoxNode>& root, CollisionBoxNode* node,
                   std::vector<std::shared_ptr<CollisionBoxNode>>& leaves) {
    if (!node) return;
    if (!node->m_pChildA && !node->m_pChildB) {
        // Shares the tree's ownership, points at the leaf.
        leaves.emplace_back(root, node);
        return;
    }
    CollectLeaves(root, node->m_pChildA.get(), leaves);
    CollectLeaves(root, node->m_pChildB.get(), leaves);
}

}  // namespace

CLevelObject::CLevelObject() { Reset(); }

CLevelObject::CLevelObject(const CLevelObject& other) : CCollidableObject(other), CDisplayObject3D(other) {
    *this = other;
}

CLevelObject& CLevelObject::operator=(const CLevelObject& other) {
    if (this == &other) return *this;
    ClearContacts();
    CCollidableObject::operator=(other);
    CDisplayObject3D::operator=(other);
    m_s32ComplexDepth = other.m_s32ComplexDepth;
    m_SubObjects = other.m_SubObjects;
    m_fHullMax = other.m_fHullMax;
    m_EffectTravel = other.m_EffectTravel;
    m_pDestroySound = other.m_pDestroySound;
    m_EffectDestroy = other.m_EffectDestroy;
    m_fCurSpeed = other.m_fCurSpeed;
    // The cached turn matrix is not copied: Turn compares the angles with those its own cache was
    // made from and rebuilds when they differ.
    m_fYaw = other.m_fYaw;
    m_fPitch = other.m_fPitch;
    m_fRoll = other.m_fRoll;
    m_fHull = other.m_fHull;
    m_u8Flags = other.m_u8Flags;
    m_bRemoved = other.m_bRemoved;
    // Must follow the copies above, since they bring in the pointers that need moving.
    RepointFrom(other);
    CopyContactsFrom(other);
    return *this;
}

void CLevelObject::RepointFrom(const CLevelObject& other) {
    // Pointers into the original would follow the original around.
    CCollisionObject& collision = m_CollisionObject;
    Repoint(collision.m_pObjectMatrix, &other.m_WorldMatrix, &m_WorldMatrix);
    // The final matrix pointer may aim at either matrix of the original, so both are tried; at
    // most one matches.
    Repoint(collision.m_pFinalMatrix, &other.m_FinalMatrix, &m_FinalMatrix);
    Repoint(collision.m_pFinalMatrix, &other.m_WorldMatrix, &m_WorldMatrix);
    Repoint(collision.m_pfScale, &other.m_fScale, &m_fScale);
    Repoint(collision.m_pfSpeed, &other.m_fCurSpeed, &m_fCurSpeed);
    for (CLevelMultiSubObject& sub : m_SubObjects) {
        Repoint(sub.m_CollisionObject.m_pObjectMatrix, &other.m_WorldMatrix, &m_WorldMatrix);
        Repoint(sub.m_CollisionObject.m_pFinalMatrix, &other.m_FinalMatrix, &m_FinalMatrix);
        Repoint(sub.m_CollisionObject.m_pfScale, &other.m_fScale, &m_fScale);
    }
    for (CEffect* pEffect : {&m_EffectTravel, &m_EffectDestroy}) {
        if (pEffect->GetOwnerMatrix() == &other.m_FinalMatrix) pEffect->SetOwnerMatrix(&m_FinalMatrix);
    }
}

CLevelObject::~CLevelObject() = default;

bool CLevelObject::Reset() {
    CDisplayObject3D::Reset();
    m_s32ComplexDepth = 0;
    m_fHullMax = 0.0f;
    m_EffectTravel = CEffect{};
    m_EffectDestroy = CEffect{};
    m_pDestroySound = nullptr;
    m_fCurSpeed = m_fYaw = m_fPitch = m_fRoll = m_fHull = 0.0f;
    m_u8Flags = LEVEL_OBJECT_INACTIVE;
    m_bRemoved = 0;
    m_u8CollisionKind = COLLIDE_LEVEL_OBJECT;
    m_u8CollidesWith = COLLIDE_ALL;
    return true;
}

bool CLevelObject::Init(CDataBuffer& buffer) { return InitBlock(buffer, "Level_Object"); }

// Reset runs before the keyword test, so a block of another kind still leaves the object cleared.
// An object already created is refused untouched.
bool CLevelObject::InitBlock(CDataBuffer& buffer, const char* pszKeyword) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword(pszKeyword)) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    RebuildComplexCollision();
    m_bCreated = m_bReady = 1;
    return true;
}

bool CLevelObject::ParseKeywords(CDataBuffer& buffer) {
    if (CDisplayObject3D::ParseKeywords(buffer)) return true;
    CollisionShape& shape = m_CollisionObject.m_Shape;
    if (buffer.IsKeyword("HullMax")) {
        m_fHullMax = m_fHull = buffer.GetFloat();
    } else if (buffer.IsKeyword("EffectTravel")) {
        CopyEffectAsset(buffer.GetString(), m_EffectTravel);
    } else if (buffer.IsKeyword("EffectDestroy")) {
        CopyEffectAsset(buffer.GetString(), m_EffectDestroy);
    } else if (buffer.IsKeyword("SoundDestroy")) {
        g_Assets.GetAsset(buffer.GetString(), m_pDestroySound);
    } else if (buffer.IsKeyword("OuterCollisionRadius")) {
        shape.m_fOuterRadius = buffer.GetFloat();
        shape.m_fOuterRadiusSq = shape.m_fOuterRadius * shape.m_fOuterRadius;
    } else if (buffer.IsKeyword("InnerCollisionRadius")) {
        shape.m_fInnerRadius = buffer.GetFloat();
        shape.m_fInnerRadiusSq = shape.m_fInnerRadius * shape.m_fInnerRadius;
    } else if (buffer.IsKeyword("CurSpeed")) {
        m_fCurSpeed = buffer.GetFloat();
    } else if (buffer.IsKeyword("Yaw")) {
        m_fYaw = buffer.GetFloat();
    } else if (buffer.IsKeyword("Pitch")) {
        m_fPitch = buffer.GetFloat();
    } else if (buffer.IsKeyword("ComplexCollisionsDiv")) {
        // A negative depth splits nothing.
        m_s32ComplexDepth = std::max(buffer.GetSignedInt(), 0);
    } else if (buffer.IsKeyword("Mass")) {
        m_Physics.m_fMass = buffer.GetFloat();
    } else if (buffer.IsKeyword("MassType")) {
        // The index in this list is the stored mass type, 0 for Small up to 3 for Planet, so the
        // order must not change.
        static constexpr const char* MASS_TYPE_NAMES[] = {"Small", "Medium", "Large", "Planet"};
        for (int32_t s32Type = 0; s32Type < 4; ++s32Type) {
            if (buffer.IsKeyword(MASS_TYPE_NAMES[s32Type])) {
                m_Physics.m_s32MassType = s32Type;
                return true;
            }
        }
        return false;  // the word stays for whoever reads on
    } else {
        return false;
    }
    return true;
}

bool CLevelObject::Verify() { return CDisplayObject3D::Verify(); }

void CLevelObject::RebuildComplexCollision() {
    if (!m_pMesh) return;
    CollisionShape& meshShape = m_pMesh->m_CollisionShape;
    if (m_s32ComplexDepth != 0 && m_pMesh->m_pD3DXMesh) {
        // The tree goes into the mesh's own shape, so whatever else uses this mesh gets it too.
        meshShape.m_pRoot.reset();
        meshShape.BuildTreeFromMesh(m_pMesh->m_pD3DXMesh->Data(), static_cast<uint32_t>(m_s32ComplexDepth));
        std::vector<std::shared_ptr<CollisionBoxNode>> leaves;
        CollectLeaves(meshShape.m_pRoot, meshShape.m_pRoot.get(), leaves);
        m_SubObjects.clear();
        m_SubObjects.reserve(leaves.size());
        for (const std::shared_ptr<CollisionBoxNode>& leaf : leaves) {
            const plat::Vec3 diagonal = leaf->m_VecMax - leaf->m_VecMin;
            CollisionShape leafShape;
            // Half the diagonal gives a sphere through the box's corners: a 2 by 4 by 4 box has a
            // diagonal of 6 and a radius of 3.
            leafShape.m_fOuterRadius = plat::Vec3Length(diagonal) * 0.5f;
            leafShape.m_fOuterRadiusSq = leafShape.m_fOuterRadius * leafShape.m_fOuterRadius;
            leafShape.m_pRoot = leaf;
            CLevelMultiSubObject& sub = m_SubObjects.emplace_back();
            sub.m_CollisionObject.Setup(leafShape, &m_WorldMatrix, COLLISION_KIND_LEVEL_OBJECT, &m_fScale, nullptr,
                                        &m_FinalMatrix);
            sub.m_VecOffset = (leaf->m_VecMin + leaf->m_VecMax) * 0.5f;
        }
    }
    // Radii the script gave win over the mesh's, as they do at the spawn.
    const CollisionShape scripted = m_CollisionObject.m_Shape;
    // Setup takes the mesh's shape, which is why the scripted one was saved above; a radius of 0
    // counts as not given.
    m_CollisionObject.Setup(meshShape, &m_WorldMatrix, COLLISION_KIND_LEVEL_OBJECT, &m_fScale, nullptr, &m_FinalMatrix);
    CollisionShape& shape = m_CollisionObject.m_Shape;
    if (scripted.m_fOuterRadius != 0.0f) {
        shape.m_fOuterRadius = scripted.m_fOuterRadius;
        shape.m_fOuterRadiusSq = scripted.m_fOuterRadiusSq;
    }
    if (scripted.m_fInnerRadius != 0.0f) {
        shape.m_fInnerRadius = scripted.m_fInnerRadius;
        shape.m_fInnerRadiusSq = scripted.m_fInnerRadiusSq;
    }
}

// The outer radius is held across Setup, which would put the mesh's in its place. Without a speed
// source, Setup gets no speed pointer.
void CLevelObject::AttachCollision(bool bSpeedSource) {
    const float fOuter = m_CollisionObject.m_Shape.m_fOuterRadius;
    const float fOuterSq = m_CollisionObject.m_Shape.m_fOuterRadiusSq;
    if (m_pMesh) {
        m_CollisionObject.Setup(m_pMesh->m_CollisionShape, &m_WorldMatrix, COLLISION_KIND_LEVEL_OBJECT, &m_fScale,
                                bSpeedSource ? &m_fCurSpeed : nullptr, &m_FinalMatrix);
    }
    if (fOuter != 0.0f) {
        m_CollisionObject.m_Shape.m_fOuterRadius = fOuter;
        m_CollisionObject.m_Shape.m_fOuterRadiusSq = fOuterSq;
    }
    for (CLevelMultiSubObject& sub : m_SubObjects) sub.AttachTo(&m_WorldMatrix, &m_FinalMatrix, &m_fScale);
}

void CLevelObject::Spawn() {
    m_EffectTravel.SetOwnerMatrix(&m_FinalMatrix);
    m_EffectDestroy.SetOwnerMatrix(&m_FinalMatrix);
    if (IsEffectLoaded(m_EffectTravel)) m_EffectTravel.Activate();
    m_u8Flags = 0;
    AttachCollision(true);
}

void CLevelObject::Update() {
    const float dt = FrameSeconds();
    // A destroyed object stays only as long as its destroy effect runs; with no such effect it is
    // marked removed at the next Update.
    if (!IsActive()) {
        if (m_EffectDestroy.IsActive()) {
            m_EffectDestroy.Update(dt);
        } else {
            m_bRemoved = 1;
        }
        return;
    }
    if (m_EffectTravel.IsActive()) m_EffectTravel.Update(dt);

    // Multiplied from the left, the turn acts about the object's own axes and leaves the position
    // row alone. The angles apply once per Update, whatever the frame time.
    m_WorldMatrix = Turn() * m_WorldMatrix;

    PhysicsState& physics = m_Physics;
    const bool bPlanet = physics.m_s32MassType == MASS_TYPE_PLANET;
    // Mass plays no part here: the force acts as an acceleration. Planets ignore forces and pushes
    // but still move with any velocity they have.
    if (!bPlanet) physics.m_VecVelocity = physics.m_VecVelocity + physics.m_VecForce * dt;
    physics.m_VecForce = {0.0f, 0.0f, 0.0f};

    plat::Vec3 position{m_WorldMatrix.m[3][0], m_WorldMatrix.m[3][1], m_WorldMatrix.m[3][2]};
    position = position + physics.m_VecVelocity * dt;
    physics.m_fSpeedSq = plat::Vec3Dot(physics.m_VecVelocity, physics.m_VecVelocity);
    if (!bPlanet) {
        // The test comes before the subtraction, so the last push lasts a whole frame: 0.05
        // seconds left at a dt of 0.02 gives three pushed frames.
        if (physics.m_fPushDuration > 0.0f) {
            physics.m_fPushDuration -= dt;
            position = position + physics.m_VecPushVelocity * dt;
        } else {
            physics.m_VecPushVelocity = {0.0f, 0.0f, 0.0f};
        }
    }

    // The spin turns the object about its own origin.
    m_WorldMatrix.m[3][0] = m_WorldMatrix.m[3][1] = m_WorldMatrix.m[3][2] = 0.0f;
    // The spin matrix holds one frame's turn and is applied again in each Update while the object
    // is active.
    m_WorldMatrix = physics.m_SpinMatrix * m_WorldMatrix;
    m_WorldMatrix.m[3][0] = position.x;
    m_WorldMatrix.m[3][1] = position.y;
    m_WorldMatrix.m[3][2] = position.z;

    for (CLevelMultiSubObject& sub : m_SubObjects) sub.m_VecPosition = position + sub.m_VecOffset * m_fScale;

    TickContacts(dt);

    UpdateMatrix();
}

const plat::Matrix& CLevelObject::Turn() {
    // Comparing bits instead of floats lets a NaN angle match itself, so it does not force a
    // rebuild each frame, and tells -0 from +0.
    const uint32_t bits[3] = {std::bit_cast<uint32_t>(m_fYaw), std::bit_cast<uint32_t>(m_fPitch),
                              std::bit_cast<uint32_t>(m_fRoll)};
    if (!m_bTurnMade || !std::equal(std::begin(bits), std::end(bits), std::begin(m_u32TurnAngleBits))) {
        m_TurnMatrix = plat::MatrixRotationYawPitchRoll(m_fYaw, m_fPitch, m_fRoll);
        std::copy(std::begin(bits), std::end(bits), std::begin(m_u32TurnAngleBits));
        m_bTurnMade = true;
    }
    return m_TurnMatrix;
}

void CLevelObject::Render() {
    if (!IsActive()) return;
    if (m_CollisionObject.m_Shape.m_pRoot) {
        const plat::Vec4 clip = plat::Vec3Transform(m_VecPosition, g_LevelViewProjMatrix);
        // A centre on or behind the eye plane has no screen position to cull
        // by; the display object's own depth test decides.
        if (clip.w > 0.0f) {
            const float w = clip.w;
            const float x = clip.x / w, y = clip.y / w, z = clip.z / w;
            // A scaled radius of 11 gives r = 10, and with a projection factor of 1 at w = 100 the
            // sphere covers 0.1 to each side. A centre at x = 1.05 then passes the x test, one at
            // 1.2 does not.
            const float r = m_CollisionObject.GetScaledRadius() - 1.0f;
            const float rx = r * g_ProjectionMat.m[0][0] / w;
            const float ry = r * g_ProjectionMat.m[1][1] / w;
            const float rz = r * g_ProjectionMat.m[2][2] / w;
            if (x + rx < -1.0f || x - rx > 1.0f) return;
            if (y + ry < -1.0f || y - ry > 1.0f) return;
            if (z + rz < 0.0f || z - rz > 1.0f) return;
        }
    }
    CDisplayObject3D::Render();
}

bool CLevelObject::CheckCollision(CCollidableObject& other) {
    if (m_Physics.m_fSpeedSq == 0.0f && other.m_Physics.m_fSpeedSq == 0.0f) return false;
    if (!m_CollisionObject.TestCollision(other.m_CollisionObject, FrameSeconds())) return false;
    if (m_s32ComplexDepth != 0) {
        // Here the whole-object test only opens the way to the boxes, each of which deals with its
        // own contact. The result is true even if no box touches.
        for (CLevelMultiSubObject& sub : m_SubObjects) sub.CheckCollision(other);
        return true;
    }
    // A false answer means the other did not take the hit, and then it does not strike back.
    if (!Collide(other)) return false;
    return other.Collide(*this);
}

bool CLevelObject::Collide(CCollidableObject& other) {
    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = DAMAGE_ATTACKER_NONE;
    info.m_s32WeaponId = WEAPON_ID_COLLISION_GENERIC;
    info.m_s32DamageType = DAMAGE_TYPE_COLLISION;
    info.m_pSource = this;
    const plat::Vec3* pOther = other.GetCollisionData();
    // Coincident centres give no direction: the impulse is then zero.
    const plat::Vec3 n = pOther ? plat::Vec3Normalize(*pOther - m_VecPosition) : plat::Vec3{0.0f, 0.0f, 0.0f};
    const plat::Vec3& otherVelocity = other.m_Physics.m_VecVelocity;
    const float a = plat::Vec3Dot(otherVelocity, n);
    // TakeDamage below subtracts the impulse. Closing in at 5 along n gives a = -5, and taking
    // away n * -5 cancels the approach; resting or moving apart gives a push of 1 along n.
    info.m_VecImpulse = a >= 0.0f ? -n : n * a;
    info.m_VecStrikerVelocity = m_Physics.m_VecVelocity;
    // Damage is dealt once per contact until the grace time runs out; the impulse goes out on
    // every call.
    if (!IsRecentContact(&other)) {
        const int32_t s32Type = std::clamp(m_Physics.m_s32MassType, MASS_TYPE_SMALL, MASS_TYPE_PLANET);
        // Compares speeds, not directions: 30 against 10 gives 20 times the factor for this
        // object's mass type.
        const float fDamage =
            std::fabs(plat::Vec3Length(otherVelocity) - plat::Vec3Length(m_Physics.m_VecVelocity)) *
            COLLISION_SPEED_FACTORS[static_cast<size_t>(s32Type)];
        info.m_fHullDamage = info.m_fShieldDamage = fDamage;
        AddContact(&other, CONTACT_GRACE_SECONDS);
    }
    return other.TakeDamage(info);
}

bool CLevelObject::TakeDamage(DamageInfo& info) {
    if (!IsActive()) return false;
    // The inner max keeps the upper bound from falling below 0, which clamp requires.
    m_fHull = std::clamp(m_fHull - info.m_fHullDamage, 0.0f, std::max(m_fHullMax, 0.0f));
    // A HullMax of 0 makes the object indestructible: its hull sits at 0 without Destroy being
    // called.
    if (m_fHull == 0.0f && m_fHullMax != 0.0f) Destroy();
    if (m_Physics.m_s32MassType != MASS_TYPE_PLANET) {
        plat::Vec3& velocity = m_Physics.m_VecVelocity;
        // Striker and struck merge into one velocity weighted by mass: mass 3 at speed 4 into mass
        // 1 at rest gives 12 / 4 = 3.
        const float m = m_Physics.m_fMass;
        const float ms = info.m_pSource ? info.m_pSource->m_Physics.m_fMass : 0.0f;
        const plat::Vec3 vs = info.m_pSource ? info.m_pSource->m_Physics.m_VecVelocity : plat::Vec3{0.0f, 0.0f, 0.0f};
        // Two massless bodies share no momentum; only the impulse moves them.
        if (ms + m != 0.0f) velocity = (vs * ms + velocity * m) / (ms + m);
        velocity = velocity - info.m_VecImpulse;
        ApplyHitSpin(info, FrameSeconds());
    }
    return true;
}

void CLevelObject::ApplyHitSpin(const DamageInfo& info, float fSeconds) {
    const plat::Vec3* pSource = info.m_pSource ? info.m_pSource->GetCollisionData() : nullptr;
    const plat::Vec3 from = pSource ? *pSource : m_VecPosition;
    // A hit through the centre (or along the striker's path) gives a zero
    // axis, which turns nothing.
    const plat::Vec3 axis = plat::Vec3Cross(m_VecPosition - from, info.m_VecStrikerVelocity);
    const float fAngle = fSeconds * (1.0f + static_cast<float>(g_RandomTable.Next()) / RANDOM_MAX) * HIT_SPIN_BASE;
    PhysicsState& physics = m_Physics;
    // The new turn is added to the spin already there, so repeated hits build up until the limit
    // below.
    physics.m_SpinQuat =
        plat::QuatNormalize(plat::QuatMultiply(plat::QuatRotationAxis(axis, fAngle), physics.m_SpinQuat));
    const float fLimit = fSeconds * MAX_HIT_SPIN_PER_SECOND;
    // w is the cosine of half the angle. Rounding can push it just past 1, where acos gives NaN,
    // hence the clamp.
    const float fSpinAngle = 2.0f * std::acos(std::clamp(physics.m_SpinQuat.w, -1.0f, 1.0f));
    if (fSpinAngle > fLimit) {
        plat::Vec3 spinAxis;
        float fIgnored;
        plat::QuatToAxisAngle(physics.m_SpinQuat, spinAxis, fIgnored);
        physics.m_SpinQuat = plat::QuatRotationAxis(spinAxis, fLimit);
    }
    physics.m_SpinMatrix = plat::MatrixRotationQuaternion(physics.m_SpinQuat);
}

void CLevelObject::Destroy() {
    if (IsEffectLoaded(m_EffectDestroy)) m_EffectDestroy.Activate();
    if (m_pDestroySound) {
        if (auto* pVoice = dynamic_cast<CSoundBuffer3D*>(m_pDestroySound->GetBuffer())) {
            // The position is given in view space, with the camera at the origin.
            pVoice->SetPosition(plat::Vec3TransformCoord(m_VecPosition, g_ChaseCamera.m_ViewMatrix));
            pVoice->Play();
        }
    }
    // The object is not removed here: Update finds it inactive, plays out the destroy effect and
    // then sets m_bRemoved.
    m_u8Flags = LEVEL_OBJECT_INACTIVE;
}
