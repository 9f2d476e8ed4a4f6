#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/DataBuffer.h"
#include "Core/StdInterface.h"
#include "Platform/Math.h"

class CCollidableObject;
class CLensFlare;
class CLevelObject;
class CPhysicEffectObject;
class CSkyBox;

// Level states: the game flow holds a level while a dialog or menu is in
// front of it; a held level is drawn but does not move.
inline constexpr int32_t LEVEL_STATE_RUNNING = 0;
inline constexpr int32_t LEVEL_STATE_HELD = 2;
inline constexpr size_t LEVEL_SPAWN_POINTS = 8;
// A generator asked for more objects than this is a broken script, not a
// level anyone could play.
inline constexpr uint32_t LEVEL_MAX_GENERATED = 10000;
// Plane and Field generators append what they placed here, as level-script
// entries a designer can paste to keep a layout.
inline constexpr const char* LEVEL_DUMP_FILE = "LevelDump.txt";

// Where one field projectile goes and how it turns, if at all.
struct FieldProjectilePlacement {
    plat::Vec3 position;
    std::optional<plat::Quat> spin;
};

// Where a Plane or Field generator puts one copy.
struct GeneratedPlacement {
    plat::Vec3 position;
    plat::Vec3 axis;  // of the orientation, any length
    float fAngle;     // radians
    float fScale;
};

// The arena of one match. At start-up a level asset is only a name and the
// text of its level script; each match start builds the scenery from that
// text again: level objects and physic-effect objects copied from their
// assets, the arena radius, the intro camera, eight spawn points, and
// generated fields of copies scattered at random.
class CLevel : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CLevel)

    using LevelObjectList = std::list<CLevelObject*>;

    CLevel();
    ~CLevel() override;
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    // Empties the match state; the script path and text stay.
    bool Reset() override;
    // Deletes everything the script built, then resets.
    bool Release() override;
    // "level" <name>, then "Src" and the asset keywords. Created, not ready:
    // a level is ready while a match runs on it.
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // Reads the kept script from its first word and builds what it names.
    void BuildFromScript();
    // The generators, given the script after their keyword.
    void GeneratePlane(CDataBuffer& script);
    void GenerateField(CDataBuffer& script);
    void GenerateComplexField(CDataBuffer& script);
    void GenerateProjectileField(CDataBuffer& script);

    // One frame of the scenery: physic-effect objects and level objects
    // move, the wells pull, and touching pairs collide. A held level does
    // nothing.
    void Update();
    // The scenery under the camera's view.
    void Render();

    // The spawn point at the ring's cursor, which then moves on. One cursor
    // serves the whole run, so a new match goes on round the ring.
    plat::Vec3 NextSpawnPoint() const;
    // A random point within 0.89 of the arena radius.
    plat::Vec3 RandomSpawnOffset() const;

    LevelObjectList::iterator LevelObjectsBegin() { return m_LevelObjects.begin(); }
    LevelObjectList::iterator LevelObjectsEnd() { return m_LevelObjects.end(); }

    std::string m_strScriptPath;
    CDataBuffer m_ScriptBuffer;
    float m_fRadius;  // 0: no bounds
    CSkyBox* m_pSkyBox;
    int32_t m_s32State;
    plat::Vec3 m_VecIntroEye;
    plat::Vec3 m_VecIntroLookAt;
    plat::Vec3 m_VecIntroUp;
    LevelObjectList m_LevelObjects;                   // owned
    std::list<CLensFlare*> m_LensFlares;              // owned
    std::vector<CPhysicEffectObject*> m_PhysicObjects;  // owned
    std::array<plat::Vec3, LEVEL_SPAWN_POINTS> m_VecSpawnPoints;
    // Rebuilt by every update; valid for that update only.
    std::vector<CCollidableObject*> m_Collidables;

private:
    void AddLevelObject(CDataBuffer& script);
    void AddPhysicObject(CDataBuffer& script);
    void AddLensFlare(CDataBuffer& script);
    void ReadIntroCamera(CDataBuffer& script);
    void ReadSpawnPoint(CDataBuffer& script);
    // Reads a generator's count, fatal above the limit.
    uint32_t ReadGeneratedCount(CDataBuffer& script);
    // The named word must come next, fatal otherwise.
    void RequireWord(CDataBuffer& script, const char* word);
    // A new live copy of the template at the end of the object list.
    CLevelObject& AddGeneratedCopy(const CLevelObject& templateObject);
    // Copies placed as drawn, each written to the dump file.
    void GenerateDumped(uint32_t u32Count, const CLevelObject& templateObject,
                        const std::function<GeneratedPlacement()>& drawPlacement);
    void CheckPairs();
    static plat::Vec3 ReadVector(CDataBuffer& script);
};

// A point at distance RandomFloat(0, fMaxDistance) in a random direction:
// distance, polar angle and azimuth drawn in that order.
plat::Vec3 RandomPointInSphere(float fMaxDistance);
// About half the time, a slow turn per update about a random axis.
std::optional<plat::Quat> DrawGeneratedSpin();
// A field projectile's position, three draws from min to max, and its spin.
FieldProjectilePlacement DrawFieldProjectilePlacement(float fMin, float fMax);
