#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GraphicsDevice.h"
#include "Platform/XMeshData.h"

// A mesh ready to draw: the CPU copy (for collision and ray tests) and the
// device's vertex and index buffers in the managed pool, with its triangles
// ordered by material so each material draws as one run.
namespace plat {

constexpr VertexFormat MESH_VERTEX_FORMAT = FVF_POSITION | FVF_NORMAL | FVF_TEX1;

class XMesh {
public:
    // False, with a message, when the device refuses the buffers.
    static std::unique_ptr<XMesh> Create(GraphicsDevice& device, MeshData data, std::string& error);
    // Reads a text .x file from memory and builds it; the error names the file.
    static std::unique_ptr<XMesh> Load(GraphicsDevice& device, const void* bytes, size_t size,
                                       const std::string& fileName, std::string& error);

    const MeshData& Data() const { return m_data; }
    uint32_t MaterialCount() const { return uint32_t(m_data.materials.size()); }
    const std::vector<MeshSubset>& Subsets() const { return m_subsets; }

    // Draws the triangles of one material with the current states, material
    // and texture; a material without triangles draws nothing.
    bool DrawSubset(uint32_t materialId);

    void GetBoundingBox(Vec3& min, Vec3& max) const;
    bool Intersect(const Vec3& origin, const Vec3& dir, MeshHit* hit = nullptr) const {
        return IntersectRay(m_data, origin, dir, hit);
    }

private:
    XMesh(GraphicsDevice& device, MeshData data);

    GraphicsDevice& m_device;
    MeshData m_data;
    std::vector<MeshSubset> m_subsets;
    std::unique_ptr<VertexBuffer> m_vertices;
    std::unique_ptr<IndexBuffer> m_indices;
};

}  // namespace plat
