#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Display/DisplayObject3D.h"
#include "Effects/Effect.h"
#include "Platform/Math.h"
#include "World/CollidableObject.h"
#include "World/LevelMultiSubObject.h"

class CSound3D;

// Flag bits of a level object.
inline constexpr uint8_t LEVEL_OBJECT_INACTIVE = 0x01;  // not spawned yet, or destroyed
// Partners that took contact damage take none again for this long.
inline constexpr float CONTACT_GRACE_SECONDS = 0.5f;
// The most a hit may make an object spin, in radians per second of the
// hit frame.
inline constexpr float MAX_HIT_SPIN_PER_SECOND = 1.5707964f;

// The level's view-projection matrix of the frame (camera view times
// projection), which level objects cull against; the level's render pass
// sets it.
extern plat::Matrix g_LevelViewProjMatrix;

// Scripted scenery (asteroids, debris, planets): a mesh in the world that
// moves, spins, loses hull on contact and can be destroyed with an effect
// and a sound. Its collision can be split into one sub-object per leaf box
// of a tree built from its mesh. The level makes its copies of the loaded
// assets and spawns them.
class CLevelObject : public CCollidableObject, public CDisplayObject3D {
public:
    ASSET_TYPE_NAME(CLevelObject)

    CLevelObject();
    // Every field; the copy's collision object, sub-objects and effects are
    // placed by the copy's own matrices, and the copy's recent partners know
    // it holds them.
    CLevelObject(const CLevelObject& other);
    // The same as the copy, onto an existing object; its old partners are
    // let go first.
    CLevelObject& operator=(const CLevelObject& other);
    ~CLevelObject() override;

    bool Reset() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    bool CheckCollision(CCollidableObject& other) override;
    bool TakeDamage(DamageInfo& info) override;
    bool Collide(CCollidableObject& other) override;
    bool IsActive() override { return (m_u8Flags & LEVEL_OBJECT_INACTIVE) == 0; }
    const plat::Vec3* GetCollisionData() override { return &m_VecPosition; }

    // Once per frame.
    virtual void Update();
    // Culled against the view when the collision has a box.
    virtual void Render();

    // Makes a copy live.
    void Spawn();
    // The destroy effect and sound; inactive from now on.
    void Destroy();
    // A tree from the mesh to the complex depth and one sub-object per leaf;
    // then the collision object from the mesh's shape.
    void RebuildComplexCollision();

    int32_t m_s32ComplexDepth;
    std::vector<CLevelMultiSubObject> m_SubObjects;
    float m_fHullMax;
    CEffect m_EffectTravel;
    CSound3D* m_pDestroySound;
    CEffect m_EffectDestroy;
    float m_fCurSpeed;
    float m_fYaw;
    float m_fPitch;
    float m_fRoll;
    float m_fHull;
    uint8_t m_u8Flags;
    uint8_t m_bRemoved;

private:
    // The turn each update applies, made from the yaw, pitch and roll only
    // when they differ from the ones it was made from (their bits, so the
    // turn is exactly the one those angles make).
    const plat::Matrix& Turn();
    plat::Matrix m_TurnMatrix{};
    uint32_t m_u32TurnAngleBits[3] = {};
    bool m_bTurnMade = false;

    // Pointers into the other object now point into this one.
    void RepointFrom(const CLevelObject& other);
    // Points the collision object and the sub-objects at this object's
    // matrices, scale and (when it had one) speed.
    void AttachCollision(bool bSpeedSource);

protected:
    // One asset block that opens with the keyword, read and checked.
    bool InitBlock(CDataBuffer& buffer, const char* pszKeyword);
    // Physic-effect objects take a hit's spin the same way.
    void ApplyHitSpin(const DamageInfo& info, float fSeconds);
};
