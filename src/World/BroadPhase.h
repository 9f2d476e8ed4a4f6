#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class CCollidableObject;

// The level's broad phase: of all pairs of collidables, the few the exact
// pair test could find touching this frame. Two objects can only touch
// when their scaled bounding spheres overlap, so each object is the box
// round its sphere (widened by what it moves in the frame, so a contact
// moved into during the pass is not lost), dropped into the cells of a
// uniform grid sized to the typical object. Only boxes that share a cell
// are compared, so the cost grows with the objects, not with the pairs of
// them that happen to line up along one axis. Objects much larger than a
// cell (planets, the well) are compared with everything, and a scan ray
// reaches without end and is paired with everything.
//
// The pairs come out in the order the all-pairs loop visits them (by the
// first index, then the second), so the contacts and their outcome are the
// same as the plain loop's.
class CBroadPhase {
public:
    using Pair = std::pair<uint32_t, uint32_t>;

    // Pairs (i, j), i < j, of the objects whose kinds collide with each
    // other and whose spheres overlap; valid until the next call.
    const std::vector<Pair>& FindPairs(const std::vector<CCollidableObject*>& objects, float fFrameSeconds);

private:
    struct Entry {
        float lo[3], hi[3];
        uint32_t index;
        // The grid cells the box spans, set for gridded entries only.
        int32_t cellLo[3], cellHi[3];
    };
    // One cell a gridded entry's box covers.
    struct CellItem {
        uint64_t cell;
        uint32_t entry;
        uint32_t bucket;
    };
    // The grid's entries first, then those compared with everything.
    std::vector<Entry> m_Entries;
    std::vector<float> m_Sizes;
    std::vector<CellItem> m_Items;
    // The items by hash bucket (a counting sort), and where each starts.
    std::vector<CellItem> m_Buckets;
    std::vector<uint32_t> m_BucketStart;
    std::vector<uint32_t> m_Unbounded;
    std::vector<uint64_t> m_Keys;
    std::vector<Pair> m_Pairs;
};

// Whether the level tests the pair at all: each one's kind is in the
// other's collides-with mask.
bool KindsCollide(const CCollidableObject& first, const CCollidableObject& second);
