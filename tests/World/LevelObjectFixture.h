#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Application/Game.h"
#include "Display/DisplayAnimFixture.h"
#include "Display/DisplayMesh.h"
#include "World/LevelObject.h"

// A 2 x 2 x 2 cube around the origin, twelve triangles, one plain material.
inline std::string CubeMeshText() {
    return R"(xof 0303txt 0032
Mesh {
  8; -1;-1;-1;, 1;-1;-1;, 1;1;-1;, -1;1;-1;, -1;-1;1;, 1;-1;1;, 1;1;1;, -1;1;1;;
  12; 3;0,1,2;, 3;0,2,3;, 3;4,6,5;, 3;4,7,6;, 3;0,4,5;, 3;0,5,1;,
      3;3,2,6;, 3;3,6,7;, 3;0,3,7;, 3;0,7,4;, 3;1,5,6;, 3;1,6,2;;
  MeshMaterialList { 1; 12; 0,0,0,0,0,0,0,0,0,0,0,0;;
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
})";
}

// Level objects on the cube mesh "Cube", with a fixed frame time.
class LevelObjectTest : public DisplayAssetTest {
protected:
    LevelObjectTest() {
        WriteMesh("cube.x", CubeMeshText());
        Load<CDisplayMesh>("Mesh Cube Asset_Type Level Src cube.x");
        g_Game.m_fFrameSeconds = 0.1f;
    }
    ~LevelObjectTest() override { g_Game.m_fFrameSeconds = 0.0f; }

    // A live copy of the asset read from the script, at the position.
    std::unique_ptr<CLevelObject> Spawn(const std::string& script, const plat::Vec3& position) {
        CLevelObject* asset = Load<CLevelObject>(script);
        EXPECT_TRUE(asset);
        if (!asset) return nullptr;
        auto object = std::make_unique<CLevelObject>(*asset);
        object->SetPosition(&position);
        object->UpdateMatrix();
        object->Spawn();
        return object;
    }
};
