#pragma once
#include <cstdint>
#include <vector>

#include "Collision/CollisionObject.h"
#include "Platform/Math.h"

struct DamageInfo;

// Collision kinds: the level tests a pair when each one's kind is in the
// other's collides-with mask.
inline constexpr uint8_t COLLIDE_LEVEL_OBJECT = 0x01;
inline constexpr uint8_t COLLIDE_SHIP = 0x02;
inline constexpr uint8_t COLLIDE_PROJECTILE = 0x04;
inline constexpr uint8_t COLLIDE_ORDNANCE = 0x08;
inline constexpr uint8_t COLLIDE_SHIELD = 0x10;
inline constexpr uint8_t COLLIDE_ALL = 0xFF;

// Mass types: how hard a contact hits, and whether anything moves the
// object at all (a planet keeps its course).
inline constexpr int32_t MASS_TYPE_SMALL = 0;
inline constexpr int32_t MASS_TYPE_MEDIUM = 1;
inline constexpr int32_t MASS_TYPE_LARGE = 2;
inline constexpr int32_t MASS_TYPE_PLANET = 3;

// What contacts and forces change and each object's update integrates.
struct PhysicsState {
    PhysicsState();

    int32_t m_s32MassType;
    plat::Vec3 m_VecVelocity;  // units per second
    float m_fSpeedSq;          // velocity . velocity after the last update
    plat::Matrix m_SpinMatrix;  // applied to the world matrix once per update
    plat::Quat m_SpinQuat;      // the same turn
    float m_fPushDuration;      // seconds
    plat::Vec3 m_VecPushVelocity;
    float m_fMass;
    plat::Vec3 m_VecForce;  // summed by forces, turned into velocity by the update
};

// Everything that takes part in the level's pairwise collision pass.
//
// Level objects and shields remember the partners they recently hurt by
// pointer. Every collidable knows which objects hold it in such a list, so
// that an object going away leaves no pointer behind.
class CCollidableObject {
public:
    CCollidableObject();
    // A copy is in nobody's recent-contact list.
    CCollidableObject(const CCollidableObject& other);
    CCollidableObject& operator=(const CCollidableObject& other);
    virtual ~CCollidableObject();

    // The pair test and, for a contact, both objects' responses.
    virtual bool CheckCollision(CCollidableObject& other) = 0;
    virtual bool TakeDamage(DamageInfo& info) = 0;
    // This object's response to a contact: normally a damage record handed
    // to the other's TakeDamage.
    virtual bool Collide(CCollidableObject& other) = 0;
    virtual bool IsActive() = 0;
    // The object's position.
    virtual const plat::Vec3* GetCollisionData() = 0;

    // Partners this object recently hurt, which take no contact damage from
    // it again until their time runs out.
    struct RecentContact {
        CCollidableObject* pObject;
        float fSecondsLeft;
    };
    // Drops a partner from the recent-contact list (it went away).
    void ForgetContact(const CCollidableObject* pObject);
    bool IsRecentContact(const CCollidableObject* pObject) const;

    CCollisionObject m_CollisionObject;
    uint8_t m_u8CollisionKind;
    uint8_t m_u8CollidesWith;
    PhysicsState m_Physics;
    std::vector<RecentContact> m_RecentContacts;

protected:
    void AddContact(CCollidableObject* pPartner, float fSeconds);
    // The other's partners, with their times, become this object's too.
    void CopyContactsFrom(const CCollidableObject& other);
    // Counts the partners' times down; those run out are dropped.
    void TickContacts(float fSeconds);
    void ClearContacts();

private:
    void RemoveContactAt(size_t index);

    std::vector<CCollidableObject*> m_pContactHolders;
};
