/*
 * Keeps two lists in step: the partners an object recently hurt, and the objects that hold it as
 * such a partner. AddContact writes both sides and RemoveContactAt undoes both, so the other
 * removals here go through it. The destructor uses the lists to detach the object in both
 * directions, which leaves no pointer to it behind.
 */
#include "World/CollidableObject.h"

#include <algorithm>

PhysicsState::PhysicsState()
    : m_s32MassType(MASS_TYPE_MEDIUM),
      m_VecVelocity{0.0f, 0.0f, 0.0f},
      m_fSpeedSq(1.0f),
      m_SpinMatrix(plat::MatrixIdentity()),
      m_SpinQuat(plat::QuatIdentity()),
      m_fPushDuration(0.0f),
      m_VecPushVelocity{0.0f, 0.0f, 0.0f},
      m_fMass(1.0f),
      m_VecForce{0.0f, 0.0f, 0.0f} {}

CCollidableObject::CCollidableObject() : m_u8CollisionKind(0), m_u8CollidesWith(0) {}

CCollidableObject::CCollidableObject(const CCollidableObject& other)
    : m_CollisionObject(other.m_CollisionObject),
      m_u8CollisionKind(other.m_u8CollisionKind),
      m_u8CollidesWith(other.m_u8CollidesWith),
      m_Physics(other.m_Physics) {}

// The target keeps its own contacts and holders. Overwriting m_RecentContacts here would strand
// the entries its partners still have for it in their holder lists.
CCollidableObject& CCollidableObject::operator=(const CCollidableObject& other) {
    m_CollisionObject = other.m_CollisionObject;
    m_u8CollisionKind = other.m_u8CollisionKind;
    m_u8CollidesWith = other.m_u8CollidesWith;
    m_Physics = other.m_Physics;
    return *this;
}

CCollidableObject::~CCollidableObject() {
    ClearContacts();
    // Each holder drops this object from its list and from ours, so walk a
    // copy.
    const std::vector<CCollidableObject*> holders = m_pContactHolders;
    for (CCollidableObject* pHolder : holders) pHolder->ForgetContact(this);
}

bool CCollidableObject::IsRecentContact(const CCollidableObject* pObject) const {
    return std::any_of(m_RecentContacts.begin(), m_RecentContacts.end(),
                       [pObject](const RecentContact& contact) { return contact.pObject == pObject; });
}

// Duplicates are not looked for: a partner added twice has two entries and two holder records,
// which RemoveContactAt takes away one for one.
void CCollidableObject::AddContact(CCollidableObject* pPartner, float fSeconds) {
    m_RecentContacts.push_back({pPartner, fSeconds});
    pPartner->m_pContactHolders.push_back(this);
}

void CCollidableObject::CopyContactsFrom(const CCollidableObject& other) {
    for (const RecentContact& contact : other.m_RecentContacts) AddContact(contact.pObject, contact.fSecondsLeft);
}

void CCollidableObject::TickContacts(float fSeconds) {
    // Walks from the back, since removing entry i shifts just the entries already visited. An
    // entry with 0.5 s left and a tick of 0.5 s reaches 0 and is dropped.
    for (size_t i = m_RecentContacts.size(); i-- > 0;) {
        m_RecentContacts[i].fSecondsLeft -= fSeconds;
        if (m_RecentContacts[i].fSecondsLeft <= 0.0f) RemoveContactAt(i);
    }
}

void CCollidableObject::RemoveContactAt(size_t index) {
    std::vector<CCollidableObject*>& holders = m_RecentContacts[index].pObject->m_pContactHolders;
    const auto it = std::find(holders.begin(), holders.end(), this);
    if (it != holders.end()) holders.erase(it);
    m_RecentContacts.erase(m_RecentContacts.begin() + static_cast<std::ptrdiff_t>(index));
}

void CCollidableObject::ForgetContact(const CCollidableObject* pObject) {
    for (size_t i = m_RecentContacts.size(); i-- > 0;) {
        if (m_RecentContacts[i].pObject == pObject) RemoveContactAt(i);
    }
}

void CCollidableObject::ClearContacts() {
    while (!m_RecentContacts.empty()) RemoveContactAt(m_RecentContacts.size() - 1);
}
