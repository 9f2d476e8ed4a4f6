/*
 * Keeps a mesh in memory beside its device buffers and draws it one material at a time. Load
 * parses the bytes and passes the result to Create, which takes over the data, sorts the triangles
 * and uploads them. The memory copy and the index buffer share that sorted order, so the subset
 * ranges fit both, and a face number from Intersect refers to the sorted order, not the file's.
 */
#include "Platform/XMesh.h"

#include <cstring>

#include "Platform/Failure.h"
#include "Platform/XMeshReader.h"

namespace plat {

XMesh::XMesh(GraphicsDevice& device, MeshData data) : m_device(device), m_data(std::move(data)) {
    // Sorting happens before Create copies the indices to the device; uploading first would leave
    // the subset ranges pointing at the wrong triangles.
    m_subsets = SortFacesByMaterial(m_data);
}

std::unique_ptr<XMesh> XMesh::Create(GraphicsDevice& device, MeshData data, std::string& error) {
    if (data.vertices.size() > MESH_MAX_VERTICES) {
        error = "the mesh has " + std::to_string(data.vertices.size()) + " vertices, more than 16-bit indices reach";
        Fail(Failure::DamagedData);
        return nullptr;
    }
    std::unique_ptr<XMesh> mesh(new XMesh(device, std::move(data)));
    const MeshData& d = mesh->m_data;
    // Such a mesh has null buffers, but it has no subsets either, so DrawSubset never reaches
    // them.
    if (d.FaceCount() == 0) return mesh;  // nothing to draw, nothing to upload

    const uint32_t vertexBytes = uint32_t(d.vertices.size() * sizeof(MeshVertex));
    mesh->m_vertices = device.CreateVertexBuffer(vertexBytes, USAGE_WRITE_ONLY, MESH_VERTEX_FORMAT, Pool::Managed);
    mesh->m_indices = device.CreateIndexBuffer(uint32_t(d.indices.size()), Pool::Managed);
    if (!mesh->m_vertices || !mesh->m_indices) {
        error = "the device refused the mesh's buffers";
        return nullptr;
    }
    void* vertices = mesh->m_vertices->Lock(0, 0, 0);
    uint16_t* indices = mesh->m_indices->Lock(0, 0, 0);
    // The sizes match those the buffers were created with; a buffer whose Lock gave null is
    // skipped here and reported below.
    if (vertices) std::memcpy(vertices, d.vertices.data(), vertexBytes);
    if (indices) std::memcpy(indices, d.indices.data(), d.indices.size() * sizeof(uint16_t));
    const bool unlocked = (!vertices || mesh->m_vertices->Unlock()) && (!indices || mesh->m_indices->Unlock());
    if (!vertices || !indices || !unlocked) {
        error = "the mesh's buffers could not be filled";
        return nullptr;
    }
    return mesh;
}

std::unique_ptr<XMesh> XMesh::Load(GraphicsDevice& device, const void* bytes, size_t size,
                                   const std::string& fileName, std::string& error) {
    MeshData data;
    if (!ReadXMesh(bytes, size, fileName, data, error)) {
        Fail(Failure::DamagedData);
        return nullptr;
    }
    std::unique_ptr<XMesh> mesh = Create(device, std::move(data), error);
    // Create's messages do not name the file, while those from ReadXMesh already do.
    if (!mesh) error = fileName + ": " + error;
    return mesh;
}

bool XMesh::DrawSubset(uint32_t materialId) {
    for (const MeshSubset& subset : m_subsets) {
        if (subset.materialId != materialId) continue;
        // Ranges are kept in triangles and the device wants a first index: a subset starting at
        // face 10 begins at index 30. The chain stops at the first call that fails.
        return m_device.SetVertexFormat(MESH_VERTEX_FORMAT) &&
               m_device.SetStreamSource(m_vertices.get(), sizeof(MeshVertex)) &&
               m_device.SetIndices(m_indices.get(), 0) &&
               m_device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, uint32_t(m_data.vertices.size()),
                                             subset.faceStart * 3, subset.faceCount);
    }
    return true;
}

void XMesh::GetBoundingBox(Vec3& min, Vec3& max) const {
    // An empty mesh passes null with a count of 0, which yields the zero box without reading the
    // pointer.
    ComputeBoundingBox(m_data.vertices.empty() ? nullptr : &m_data.vertices[0].position,
                       uint32_t(m_data.vertices.size()), sizeof(MeshVertex), min, max);
}

}  // namespace plat
