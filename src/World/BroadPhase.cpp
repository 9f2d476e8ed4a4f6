#include "World/BroadPhase.h"

#include <algorithm>
#include <cmath>

#include "World/CollidableObject.h"

namespace {

// Slack on every sphere, so that rounding in the exact test's squared
// distances can never make it find a pair this one ruled out.
constexpr float kRelativeSlack = 1.0e-3f;
constexpr float kSlack = 1.0e-2f;
// A box larger than this many cells on a side is compared with everything
// rather than dropped into every cell it covers.
constexpr float kLargeCells = 4.0f;
// Cell coordinates stay within 21 bits a side, so three pack into one key.
constexpr int64_t kCellBias = int64_t{1} << 20;

// The grid cell of a coordinate: floor(v / cell) for the coordinates of
// gridded boxes, which are well inside the range of an int32.
int32_t CellOf(float v, float fInvCell) {
    const float scaled = v * fInvCell;
    const int32_t truncated = static_cast<int32_t>(scaled);
    return static_cast<float>(truncated) > scaled ? truncated - 1 : truncated;
}

uint64_t PackCell(int64_t x, int64_t y, int64_t z) {
    return (uint64_t(x + kCellBias) << 42) | (uint64_t(y + kCellBias) << 21) | uint64_t(z + kCellBias);
}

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
        }
        entry.index = i;
        m_Entries.push_back(entry);
    }

    const auto add = [this, &objects](uint32_t a, uint32_t b) {
        if (!KindsCollide(*objects[a], *objects[b])) return;
        const uint32_t first = std::min(a, b), second = std::max(a, b);
        m_Keys.push_back((uint64_t{first} << 32) | second);
    };

    const auto overlap = [](const Entry& one, const Entry& two) {
        for (int a = 0; a < 3; ++a)
            if (two.lo[a] > one.hi[a] || one.lo[a] > two.hi[a]) return false;
        return true;
    };

    // The cell edge: twice the median box, so a typical one covers one to
    // eight cells.
    m_Sizes.clear();
    for (const Entry& entry : m_Entries) m_Sizes.push_back(entry.hi[0] - entry.lo[0]);
    float fCell = 1.0f;
    if (!m_Sizes.empty()) {
        std::nth_element(m_Sizes.begin(), m_Sizes.begin() + m_Sizes.size() / 2, m_Sizes.end());
        fCell = std::max(2.0f * m_Sizes[m_Sizes.size() / 2], 1.0e-3f);
    }
    const float fInvCell = 1.0f / fCell;
    const auto gridded = [fCell, fInvCell](const Entry& entry) {
        for (int a = 0; a < 3; ++a) {
            if (entry.hi[a] - entry.lo[a] > kLargeCells * fCell) return false;
            if (std::fabs(entry.lo[a] * fInvCell) >= kCellBias - 1 || std::fabs(entry.hi[a] * fInvCell) >= kCellBias - 1)
                return false;
        }
        return true;
    };
    const size_t uGridded =
        static_cast<size_t>(std::partition(m_Entries.begin(), m_Entries.end(), gridded) - m_Entries.begin());

    // Every cell each gridded box covers, into hash buckets by a counting
    // sort: linear in the items. Each box's cell range is worked out once;
    // the pair loop below needs its low cells again for every pair.
    m_Items.clear();
    for (uint32_t e = 0; e < uGridded; ++e) {
        Entry& entry = m_Entries[e];
        for (int a = 0; a < 3; ++a) {
            entry.cellLo[a] = CellOf(entry.lo[a], fInvCell);
            entry.cellHi[a] = CellOf(entry.hi[a], fInvCell);
        }
        for (int64_t x = entry.cellLo[0]; x <= entry.cellHi[0]; ++x)
            for (int64_t y = entry.cellLo[1]; y <= entry.cellHi[1]; ++y)
                for (int64_t z = entry.cellLo[2]; z <= entry.cellHi[2]; ++z)
                    m_Items.push_back({PackCell(x, y, z), e, 0});
    }
    uint32_t uBuckets = 16;
    while (uBuckets < m_Items.size()) uBuckets *= 2;
    // Each bucket's count goes to its slot, the running sum makes each slot
    // its bucket's end, and the items, placed from the back, move every slot
    // down to its bucket's start.
    m_BucketStart.assign(uBuckets + 1, 0);
    for (CellItem& item : m_Items) {
        item.bucket = static_cast<uint32_t>((item.cell * 0x9E3779B97F4A7C15ull) >> 32) & (uBuckets - 1);
        ++m_BucketStart[item.bucket];
    }
    for (uint32_t b = 1; b < uBuckets; ++b) m_BucketStart[b] += m_BucketStart[b - 1];
    m_BucketStart[uBuckets] = static_cast<uint32_t>(m_Items.size());
    m_Buckets.resize(m_Items.size());
    for (size_t n = m_Items.size(); n-- > 0;) m_Buckets[--m_BucketStart[m_Items[n].bucket]] = m_Items[n];

    // Two boxes in one cell overlap; the pair is taken only in the cell of
    // the low corner of their overlap, which both cover, so it comes once.
    // The cell of the larger of two low edges is the larger of their cells,
    // as the cell of a coordinate never falls when the coordinate grows.
    for (uint32_t p = 0; p < m_Buckets.size(); ++p) {
        const CellItem& first = m_Buckets[p];
        const uint32_t u32End = m_BucketStart[first.bucket + 1];
        for (uint32_t q = p + 1; q < u32End; ++q) {
            const CellItem& second = m_Buckets[q];
            if (second.cell != first.cell) continue;
            const Entry& one = m_Entries[first.entry];
            const Entry& two = m_Entries[second.entry];
            if (!overlap(one, two)) continue;
            const uint64_t corner = PackCell(std::max(one.cellLo[0], two.cellLo[0]),
                                             std::max(one.cellLo[1], two.cellLo[1]),
                                             std::max(one.cellLo[2], two.cellLo[2]));
            if (corner == first.cell) add(one.index, two.index);
        }
    }
    // The large boxes against every gridded box and every later large one.
    for (size_t k = uGridded; k < m_Entries.size(); ++k) {
        for (size_t n = 0; n < m_Entries.size(); ++n) {
            if (n >= uGridded && n <= k) continue;
            if (overlap(m_Entries[k], m_Entries[n])) add(m_Entries[k].index, m_Entries[n].index);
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
