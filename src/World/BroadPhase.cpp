#include "World/BroadPhase.h"

#include <algorithm>
#include <cmath>

#include "World/CollidableObject.h"

namespace {

// Slack on every sphere, so that rounding in the exact test's squared
// distances can never make it find a pair this one ruled out.
constexpr float kRelativeSlack = 1.0e-3f;
constexpr float kSlack = 1.0e-2f;

}  // namespace

bool KindsCollide(const CCollidableObject& first, const CCollidableObject& second) {
    return (second.m_u8CollisionKind & first.m_u8CollidesWith) && (second.m_u8CollidesWith & first.m_u8CollisionKind);
}

const std::vector<CBroadPhase::Pair>& CBroadPhase::FindPairs(const std::vector<CCollidableObject*>& objects,
                                                             float fFrameSeconds) {
    m_Entries.clear();
    m_Unbounded.clear();
    m_Keys.clear();
    const uint32_t u32Count = static_cast<uint32_t>(objects.size());
    float fMin[3] = {INFINITY, INFINITY, INFINITY}, fMax[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t i = 0; i < u32Count; ++i) {
        const CCollidableObject& object = *objects[i];
        const CCollisionObject& shape = object.m_CollisionObject;
        // Never set up: the exact test finds nothing for it.
        if (!shape.m_pObjectMatrix) continue;
        const plat::Matrix& m = *shape.m_pObjectMatrix;
        // A shield moves with its ship at the ship's speed.
        const float fSpeed = std::max(plat::Vec3Length(object.m_Physics.m_VecVelocity),
                                      shape.m_pfSpeed ? std::fabs(*shape.m_pfSpeed) : 0.0f);
        const float fMoved = fSpeed * std::fabs(fFrameSeconds);
        const float fRadius = shape.GetScaledRadius();
        const float fReach = (fRadius + fMoved) * (1.0f + kRelativeSlack) + kSlack;
        const float centre[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
        if (shape.m_bRay || !std::isfinite(fReach) || !std::isfinite(centre[0]) || !std::isfinite(centre[1]) ||
            !std::isfinite(centre[2])) {
            m_Unbounded.push_back(i);
            continue;
        }
        Entry entry;
        for (int a = 0; a < 3; ++a) {
            entry.lo[a] = centre[a] - fReach;
            entry.hi[a] = centre[a] + fReach;
            fMin[a] = std::min(fMin[a], centre[a]);
            fMax[a] = std::max(fMax[a], centre[a]);
        }
        entry.index = i;
        m_Entries.push_back(entry);
    }

    const auto add = [this, &objects](uint32_t a, uint32_t b) {
        if (!KindsCollide(*objects[a], *objects[b])) return;
        const uint32_t first = std::min(a, b), second = std::max(a, b);
        m_Keys.push_back((uint64_t{first} << 32) | second);
    };

    // Sweep along the axis of the widest spread: sorted by their low ends,
    // each sphere meets only those that start before it ends.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (fMax[a] - fMin[a] > fMax[axis] - fMin[axis]) axis = a;
    std::sort(m_Entries.begin(), m_Entries.end(),
              [axis](const Entry& x, const Entry& y) { return x.lo[axis] < y.lo[axis]; });
    const size_t uEntries = m_Entries.size();
    for (size_t k = 0; k < uEntries; ++k) {
        const Entry& one = m_Entries[k];
        for (size_t n = k + 1; n < uEntries && m_Entries[n].lo[axis] <= one.hi[axis]; ++n) {
            const Entry& two = m_Entries[n];
            bool bOverlap = true;
            for (int a = 0; a < 3 && bOverlap; ++a) bOverlap = two.lo[a] <= one.hi[a] && one.lo[a] <= two.hi[a];
            if (bOverlap) add(one.index, two.index);
        }
    }
    for (size_t k = 0; k < m_Unbounded.size(); ++k) {
        for (const Entry& entry : m_Entries) add(m_Unbounded[k], entry.index);
        for (size_t n = k + 1; n < m_Unbounded.size(); ++n) add(m_Unbounded[k], m_Unbounded[n]);
    }

    std::sort(m_Keys.begin(), m_Keys.end());
    m_Pairs.clear();
    for (uint64_t key : m_Keys) m_Pairs.emplace_back(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
    return m_Pairs;
}
