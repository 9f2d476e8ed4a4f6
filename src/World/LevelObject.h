#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Display/DisplayObject3D.h"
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

// An effect a level object, ship, weapon or projectile names in its script.
// The effect system plays these; until it does, a named effect is remembered
// but never plays, so a destroyed object is removed on its next update and
// a projectile's stage effect ends at once. Tests switch playing on to see
// the rules that wait for an effect: an activated effect then runs until it
// is stopped, and a stopped one rewinds on its next update.
struct LevelObjectEffect {
    bool IsLoaded() const { return !m_strName.empty(); }
    void SetOwnerMatrix(const plat::Matrix* pMatrix) { m_pOwnerMatrix = pMatrix; }
    void Activate() {
        m_bActive = s_bPlaysForTests;
        m_bStopping = false;
    }
    bool IsActive() const { return m_bActive; }
    // Rewinds and switches off.
    void Reset() { m_bActive = m_bStopping = false; }
    // Ends gracefully: off once nothing of it is left, on its next update.
    void Stop() { m_bStopping = m_bActive; }
    void Update(float /*fSeconds*/) {
        if (m_bStopping) Reset();
    }
    // The owners' render passes: mesh parts with and without depth writes,
    // sprites and lasers, and the particle emitters that follow the owner
    // or only emit from it. Nothing to draw yet.
    void RenderZWriteMeshes() {}
    void RenderMeshes() {}
    void RenderSpritesAndLasers() {}
    void RenderFollowParticles() {}
    void RenderEmitterParticles() {}

    static inline bool s_bPlaysForTests = false;

    std::string m_strName;
    const plat::Matrix* m_pOwnerMatrix = nullptr;
    bool m_bActive = false;
    bool m_bStopping = false;
};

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
    LevelObjectEffect m_EffectTravel;
    CSound3D* m_pDestroySound;
    LevelObjectEffect m_EffectDestroy;
    float m_fCurSpeed;
    float m_fYaw;
    float m_fPitch;
    float m_fRoll;
    float m_fHull;
    uint8_t m_u8Flags;
    uint8_t m_bRemoved;

private:
    // Pointers into the other object now point into this one.
    void RepointFrom(const CLevelObject& other);
    // Points the collision object and the sub-objects at this object's
    // matrices, scale and (when it had one) speed.
    void AttachCollision(bool bSpeedSource);
    void ApplyHitSpin(const DamageInfo& info, float fSeconds);
};
