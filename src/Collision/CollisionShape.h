#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Math.h"
#include "Platform/XMeshData.h"

class CDataBuffer;

// One axis-aligned box of a collision tree, in the mesh's model space. A
// node without children is a leaf; children are the halves of their parent
// (built trees) or whatever boxes a tree file lists.
class CollisionBoxNode {
public:
    // Splits the box along its longest axis depth times, keeping only the
    // halves that some mesh edge crosses (iterative along the B side).
    void Subdivide(const plat::MeshData& mesh, uint32_t depth);
    // Reads one box block of a tree file up to its "EndBox" (or the end of
    // the file). A word that is no box keyword is fatal.
    void Parse(CDataBuffer& buffer, const std::string& fileName, uint32_t nesting = 0);

    std::unique_ptr<CollisionBoxNode> m_pChildA;
    std::unique_ptr<CollisionBoxNode> m_pChildB;
    plat::Vec3 m_VecMin{0.0f, 0.0f, 0.0f};
    plat::Vec3 m_VecMax{0.0f, 0.0f, 0.0f};
};

// Trees deeper than this would cost too many boxes and edge tests at load
// time; deeper requests are held to it.
constexpr uint32_t COLLISION_MAX_TREE_DEPTH = 12;
// Box blocks of a tree file nest at most this deep.
constexpr uint32_t COLLISION_MAX_FILE_NESTING = 64;

// A mesh's bounding sphere and box tree. Collision objects copy the shape;
// the copies share the tree, which lives as long as its last holder.
class CollisionShape {
public:
    // A childless root around the mesh, the sphere around that box.
    void BuildBoxFromMesh(const plat::MeshData& mesh);
    // The mesh's box as the root (when there is none yet), subdivided to the
    // depth; a radius already set stays.
    void BuildTreeFromMesh(const plat::MeshData& mesh, uint32_t depth);
    // Radius and tree from a collision tree file (a keyword script). A file
    // that cannot be opened is fatal.
    void LoadTree(const std::string& path);

    float m_fOuterRadius = 0.0f;
    float m_fOuterRadiusSq = 0.0f;
    // Carried along and settable from scripts; no test reads them.
    float m_fInnerRadius = 0.0f;
    float m_fInnerRadiusSq = 0.0f;
    std::shared_ptr<CollisionBoxNode> m_pRoot;  // null: the sphere alone decides
};

// Whether a segment from a to b touches the axis-aligned box; points on the
// box's faces count.
bool SegmentTouchesBox(const plat::Vec3& min, const plat::Vec3& max, const plat::Vec3& a, const plat::Vec3& b);
// Whether any triangle edge of the mesh touches the box.
bool MeshEdgesTouchBox(const plat::Vec3& min, const plat::Vec3& max, const plat::MeshData& mesh);
