#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Core/Random.h"
#include "World/Level.h"
#include "World/LevelObjectFixture.h"
#include "World/PhysicEffectObject.h"

// Levels on the cube mesh: the level objects "Rock" (hull 1000) and
// "Planet", and the physic-effect object "Well" (radius 5), with a level
// script of the test's own under Levels\.
class LevelTest : public LevelObjectTest {
protected:
    LevelTest() {
        Load<CLevelObject>("Level_Object Rock Asset_Type Level Mesh Cube HullMax 1000 Mass 2");
        Load<CLevelObject>("Level_Object Planet Asset_Type Level Mesh Cube HullMax 0 Mass 500 MassType Planet");
        Load<CPhysicEffectObject>(
            "PhysicEffect_Object Well Asset_Type Level Mesh Cube OuterCollisionRadius 5 GravityConstant 2");
    }

    // A level asset whose script is the text; the game's own path style.
    std::unique_ptr<CLevel> MakeLevel(const std::string& scriptText, const std::string& file = "Test.txt") {
        m_Dir.Write("Levels/" + file, scriptText);
        m_Dir.Write("level.txt", "level Test Asset_Type Level Src Levels\\" + file);
        CDataBuffer buffer;
        EXPECT_TRUE(buffer.Open("level.txt", ":,\t "));
        auto level = std::make_unique<CLevel>();
        EXPECT_TRUE(level->Init(buffer));
        return level;
    }

    static std::vector<CLevelObject*> Objects(CLevel& level) {
        return {level.LevelObjectsBegin(), level.LevelObjectsEnd()};
    }
};
