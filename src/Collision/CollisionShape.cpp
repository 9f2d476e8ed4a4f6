/*
 * Gives a mesh its bounding radius and a tree of axis-aligned boxes, either computed from the
 * vertices or read from a keyword file. Built trees start from the mesh's bounding box, which
 * Subdivide halves repeatedly, using MeshEdgesTouchBox and SegmentTouchesBox to drop halves that
 * no triangle edge reaches. LoadTree reads the radius first and then lets Parse fill the boxes
 * recursively. Each path that sets the outer radius sets its square with it, and the two must stay
 * in step.
 */
#include "Collision/CollisionShape.h"

#include <algorithm>

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"
#include "Core/Log.h"

namespace {

// Faces count as inside, so a flat mesh, whose box has no thickness, still touches its own box.
bool Inside(const plat::Vec3& min, const plat::Vec3& max, const plat::Vec3& p) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

// The reference form lets Subdivide overwrite a single coordinate of a corner.
float& Axis(plat::Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const plat::Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The stride makes the bounds call step from one position to the next across whole vertices. An
// empty mesh must not index its first vertex, so it passes null with a count of 0.
void MeshBounds(const plat::MeshData& mesh, plat::Vec3& min, plat::Vec3& max) {
    plat::ComputeBoundingBox(mesh.vertices.empty() ? nullptr : &mesh.vertices[0].position,
                             uint32_t(mesh.vertices.size()), sizeof(plat::MeshVertex), min, max);
}

// For a box of 2 by 4 by 4 the diagonal is 6 and the result 3.
float HalfDiagonal(const CollisionBoxNode& box) { return plat::Vec3Length(box.m_VecMax - box.m_VecMin) * 0.5f; }

}  // namespace

// With neither end inside, a touching segment must cross a face, so each face plane is intersected
// in turn. For a box from 0 to 1 on each axis and a segment from (-1,0.5,0.5) to (3,0.5,0.5), the
// plane x = 0 gives t = 1 / 4 and the point (0,0.5,0.5), which lies on the face.
bool SegmentTouchesBox(const plat::Vec3& min, const plat::Vec3& max, const plat::Vec3& a, const plat::Vec3& b) {
    if (Inside(min, max, a) || Inside(min, max, b)) return true;
    const plat::Vec3 d = b - a;
    for (int axis = 0; axis < 3; ++axis) {
        const float da = Axis(d, axis);
        // A segment parallel to these planes would divide by zero; any crossing shows up on
        // another axis.
        if (da == 0.0f) continue;
        for (float plane : {Axis(min, axis), Axis(max, axis)}) {
            const float t = (plane - Axis(a, axis)) / da;
            // Ends lying exactly on a face were already accepted above, so t of 0 or 1 needs no
            // further look.
            if (!(t > 0.0f && t < 1.0f)) continue;
            const plat::Vec3 p = a + d * t;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            if (Axis(p, u) >= Axis(min, u) && Axis(p, u) <= Axis(max, u) && Axis(p, v) >= Axis(min, v) &&
                Axis(p, v) <= Axis(max, v)) {
                return true;
            }
        }
    }
    return false;
}

// Just the edges are tested: a triangle that passes through the box with its interior alone does
// not count. Indices are used unchecked and must lie within the vertex array.
bool MeshEdgesTouchBox(const plat::Vec3& min, const plat::Vec3& max, const plat::MeshData& mesh) {
    for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        const plat::Vec3& p = mesh.vertices[mesh.indices[size_t(f) * 3]].position;
        const plat::Vec3& q = mesh.vertices[mesh.indices[size_t(f) * 3 + 1]].position;
        const plat::Vec3& r = mesh.vertices[mesh.indices[size_t(f) * 3 + 2]].position;
        if (SegmentTouchesBox(min, max, p, q) || SegmentTouchesBox(min, max, q, r) ||
            SegmentTouchesBox(min, max, p, r)) {
            return true;
        }
    }
    return false;
}

// Recurses into A and loops on into B, with both sides given the same remaining depth. For depth
// 3, the first A gets 2 more levels while the loop has 2 passes left for B.
void CollisionBoxNode::Subdivide(const plat::MeshData& mesh, uint32_t depth) {
    depth = std::min(depth, COLLISION_MAX_TREE_DEPTH);
    CollisionBoxNode* node = this;
    for (uint32_t i = 0; i < depth; ++i) {
        const plat::Vec3 extent = node->m_VecMax - node->m_VecMin;
        // Ties go to x before y and y before z, so extents (1,3,3) split along y.
        const int axis = (extent.x >= extent.y && extent.x >= extent.z) ? 0 : (extent.y >= extent.z ? 1 : 2);
        const float mid = Axis(node->m_VecMin, axis) + Axis(extent, axis) * 0.5f;

        CollisionBoxNode first, second;
        first.m_VecMin = second.m_VecMin = node->m_VecMin;
        first.m_VecMax = second.m_VecMax = node->m_VecMax;
        Axis(first.m_VecMax, axis) = mid;
        // Both halves include the middle plane, so an edge lying in it keeps both.
        Axis(second.m_VecMin, axis) = mid;

        if (MeshEdgesTouchBox(first.m_VecMin, first.m_VecMax, mesh)) {
            node->m_pChildA = std::make_unique<CollisionBoxNode>(std::move(first));
            node->m_pChildA->Subdivide(mesh, depth - i - 1);
        }
        // Without a B half there is nothing left to follow; the A half has already been subdivided
        // in full.
        if (!MeshEdgesTouchBox(second.m_VecMin, second.m_VecMax, mesh)) return;
        node->m_pChildB = std::make_unique<CollisionBoxNode>(std::move(second));
        node = node->m_pChildB.get();
    }
}

// Corners and children may come in any order, and a repeated keyword replaces what the earlier one
// set. The root is level 0, so level 63 is the deepest accepted, which also bounds the recursion.
void CollisionBoxNode::Parse(CDataBuffer& buffer, const std::string& fileName, uint32_t nesting) {
    if (nesting >= COLLISION_MAX_FILE_NESTING) {
        FatalError("CollisionBoxNode::Parse: boxes nest too deeply in <%s>", fileName.c_str());
    }
    auto readVector = [&](plat::Vec3& v) {
        v.x = buffer.GetFloat();
        v.y = buffer.GetFloat();
        v.z = buffer.GetFloat();
    };
    while (!buffer.IsEnd()) {
        if (buffer.IsKeyword("BoxMin")) {
            readVector(m_VecMin);
        } else if (buffer.IsKeyword("BoxMax")) {
            readVector(m_VecMax);
        } else if (buffer.IsKeyword("A")) {
            m_pChildA = std::make_unique<CollisionBoxNode>();
            m_pChildA->Parse(buffer, fileName, nesting + 1);
        } else if (buffer.IsKeyword("B")) {
            m_pChildB = std::make_unique<CollisionBoxNode>();
            m_pChildB->Parse(buffer, fileName, nesting + 1);
        } else if (buffer.IsKeyword("EndBox")) {
            // Ends this level only; the caller's loop goes on with the parent's remaining words.
            return;
        } else {
            // Skipping would hide a typo that changes the tree; stopping
            // short would leave the rest of the file to be misread.
            FatalError("CollisionBoxNode::Parse: unknown word <%s> in <%s>", buffer.GetToken(), fileName.c_str());
        }
    }
}

// Makes a new root rather than changing the old one, so shapes copied earlier keep their tree.
void CollisionShape::BuildBoxFromMesh(const plat::MeshData& mesh) {
    m_pRoot = std::make_shared<CollisionBoxNode>();
    MeshBounds(mesh, m_pRoot->m_VecMin, m_pRoot->m_VecMax);
    m_fOuterRadius = HalfDiagonal(*m_pRoot);
    m_fOuterRadiusSq = m_fOuterRadius * m_fOuterRadius;
}

void CollisionShape::BuildTreeFromMesh(const plat::MeshData& mesh, uint32_t depth) {
    // An existing root is kept as it is and not subdivided, so after BuildBoxFromMesh the tree
    // stays childless.
    if (!m_pRoot) {
        m_pRoot = std::make_shared<CollisionBoxNode>();
        MeshBounds(mesh, m_pRoot->m_VecMin, m_pRoot->m_VecMax);
        m_pRoot->Subdivide(mesh, depth);
    }
    // A radius of 0 counts as not set; one loaded from a file survives even when the root came
    // from the mesh.
    if (m_fOuterRadius == 0.0f) {
        m_fOuterRadius = HalfDiagonal(*m_pRoot);
        m_fOuterRadiusSq = m_fOuterRadius * m_fOuterRadius;
    }
}

void CollisionShape::LoadTree(const std::string& path) {
    *this = CollisionShape{};
    CDataBuffer buffer;
    if (!buffer.Open(path, ":,\t ")) FatalError("Unable to initialize data buffer");
    // A file that does not begin with a radius leaves the shape blank, with radius 0 and no root,
    // and is not an error.
    if (!buffer.IsKeyword("Radius")) return;
    m_fOuterRadius = buffer.GetFloat();
    // The pair test squares the radius itself, but anything reading the
    // square must not find 0 beside a real radius.
    m_fOuterRadiusSq = m_fOuterRadius * m_fOuterRadius;
    if (buffer.IsKeyword("Start")) m_pRoot = std::make_shared<CollisionBoxNode>();
    // If nothing follows "Start", the root remains with both corners at zero.
    if (buffer.IsEnd() || buffer.IsKeyword("EndBox")) return;
    if (m_pRoot) {
        m_pRoot->Parse(buffer, path);
        return;
    }
    // A box block with no "Start" before it has no root to fill: it is read
    // (so its errors still show) and dropped, and the sphere alone decides.
    CollisionBoxNode ignored;
    ignored.Parse(buffer, path);
    g_Log.Write("CollisionShape::LoadTree: <" + path + "> has a box block but no Start; the boxes are ignored");
}
