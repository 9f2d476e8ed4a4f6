#include "ShipMeshGenerator.h"

#include <string>

#include "MeshGenerator.h"

namespace {

// The fighter's file: a header, then its root frame with an identity
// transform holding the mesh.
constexpr const char* kIdentity = "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;";

// The fighter's root frame as a frame of its own, scaled and moved.
std::string FighterPart(const char* name, float sx, float sy, float sz, float x, float z) {
    std::string frame = MakeFighterMesh();
    frame = frame.substr(frame.find("Frame Root"));
    frame.replace(0, 10, std::string("Frame ") + name);
    const std::string transform = std::to_string(sx) + ",0,0,0,0," + std::to_string(sy) + ",0,0,0,0," +
                                  std::to_string(sz) + ",0," + std::to_string(x) + ",0," + std::to_string(z) + ",1;;";
    frame.replace(frame.find(kIdentity), std::string(kIdentity).size(), transform);
    return frame;
}

}  // namespace

std::string MakeGunshipMesh() {
    return "xof 0303txt 0032\n\n" + FighterPart("Body", 1.3f, 1.5f, 1.6f, 0.0f, 0.0f) + "\n" +
           FighterPart("PodLeft", 0.6f, 0.8f, 0.7f, -3.2f, 1.0f) + "\n" +
           FighterPart("PodRight", 0.6f, 0.8f, 0.7f, 3.2f, 1.0f) + "\n";
}
