#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/DataBuffer.h"
#include "Core/StdInterface.h"
#include "Display/LensFlare.h"
#include "Pilots/AIPilot.h"
#include "Pilots/NetworkAIPilot.h"
#include "Pilots/NetworkPilot.h"
#include "Platform/Math.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "World/BroadPhase.h"

class CAIPilot;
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
inline constexpr size_t LEVEL_SHIP_SLOTS = 8;
inline constexpr size_t LEVEL_AI_PILOTS = 7;
inline constexpr size_t LEVEL_NETWORK_AI_PILOTS = 7;
inline constexpr size_t LEVEL_NETWORK_PILOTS = 8;
// Projectiles a level holds after a reset; the store grows past it when a
// match needs more.
inline constexpr size_t LEVEL_PROJECTILE_STORE = 200;
inline constexpr uint8_t LEVEL_NO_WINNER = 255;
// A slot index that asks for the first free slot.
inline constexpr int32_t LEVEL_ANY_SLOT = -1;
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

// What the level keeps of a slot besides its ship. Death time 0 means the
// ship is alive.
struct ShipSlotInfo {
    uint32_t m_u32DeathTime = 0;
    int32_t m_s32Deaths = 0;
    uint32_t m_u32OutOfBoundsSince = 0;
    uint8_t m_bOutOfBounds = 0;
    uint8_t m_u8Team = 0;
    uint8_t m_bOccupied = 0;
    // Carried by the network match result for the peers; nothing reads it.
    uint8_t m_u8ResultValue = 0;
};

// A ship held in place by the level (it never moves, so pointers to it stay
// good for the whole match).
struct ShipSlot {
    CShip m_Ship;
    uint8_t m_bFree = 1;
};

template <class Pilot>
struct PoolSlot {
    Pilot m_Pilot;
    uint8_t m_bFree = 1;
};

// The first free pilot of the pool, now taken; null when all are.
template <class Pilot, size_t N>
Pilot* TakePooledPilot(std::array<PoolSlot<Pilot>, N>& pool) {
    for (PoolSlot<Pilot>& slot : pool) {
        if (!slot.m_bFree) continue;
        slot.m_bFree = 0;
        return &slot.m_Pilot;
    }
    return nullptr;
}

// Frees the pilot's slot; a pilot from elsewhere changes nothing.
template <class Pilot, size_t N>
void FreePooledPilot(std::array<PoolSlot<Pilot>, N>& pool, const CPilot* pPilot) {
    for (PoolSlot<Pilot>& slot : pool) {
        if (&slot.m_Pilot == pPilot) slot.m_bFree = 1;
    }
}

// The arena of one match. At start-up a level asset is only a name and the
// text of its level script; each match start builds the scenery from that
// text again: level objects and physic-effect objects copied from their
// assets, the arena radius, the intro camera, eight spawn points, and
// generated fields of copies scattered at random.
// A network client's copy of the match: its host decides who dies and when
// and where a ship comes back.
inline bool IsNetworkClientMode(int32_t s32Mode) { return s32Mode == 6 || s32Mode == 9; }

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

    // One frame of the match: the rules, every object, respawns, the wells'
    // pull, the pair pass and the scan rays. A held level does nothing.
    void Update();
    // The whole level under the camera's view, pass by pass.
    void Render();

    // Drawing between the last two steps, so the picture moves smoothly on
    // a display faster than the steps: Update keeps where everything stood
    // before the step; Begin puts every ship, shield, rock and shot that far
    // (0 to 1) from there to where it stands now, End puts them back. One
    // that leapt (a respawn, a reused shot) is drawn where it is.
    void BeginDrawBlend(float fAlpha);
    void EndDrawBlend();

    // Match start and end.
    void Start();
    // Empties the level; its name and script stay, and it can start again.
    void Unload();
    void SpawnLocalPlayer(const std::string& shipName, uint8_t u8Team);
    // A computer ship in the slot (LEVEL_ANY_SLOT: the first free one);
    // false, nothing changed, when no slot or pilot is free.
    bool AddAIShip(const std::string& shipName, uint8_t u8Team, int32_t s32Skill, int32_t s32Slot);
    void ScaleAIShip(CShip& ship, uint8_t u8Slot, int32_t s32Skill);
    // Lets the ship's pilot go and frees its slot; a ship in no slot of this
    // level changes nothing.
    void RemoveShip(CShip& ship);
    CAIPilot* AcquireAIPilot();
    void ReleaseAIPilot(const CPilot* pPilot);
    // A network host's computer ship, whose pilot sends its controls to the
    // clients; the slot it took goes to pu8Slot when given.
    bool AddNetworkAIShip(uint8_t* pu8Slot, const std::string& shipName, uint8_t u8Team, int32_t s32Skill,
                          int32_t s32Slot);
    CNetworkAIPilot* AcquireNetworkAIPilot();
    void ReleaseNetworkAIPilot(const CPilot* pPilot);
    // A remote player's ship in the slot (LEVEL_ANY_SLOT: the first free
    // one), named for the player (on a host, a name another ship shows
    // already carries the slot); false, nothing changed, when no slot or
    // pilot is free. The slot taken goes to pu32Slot when given.
    bool AddNetworkShip(uint32_t* pu32Slot, const std::string& shipName, const std::string& playerName, uint8_t u8Team,
                        int32_t s32Slot);
    // Slot 0's ship flown by a free network pilot that reads this machine's
    // input; false when none is free.
    bool SetLocalNetworkPilot();
    // Outside the campaign, a slot's ship whose shown name another ship
    // shows already gets " <number>" after it, so every row and line names
    // one pilot; the first to show the name keeps it plain.
    void NumberRepeatedName(uint32_t u32Slot, uint32_t u32Number);
    CNetworkPilot* AcquireNetworkPilot();
    void ReleaseNetworkPilot(const CPilot* pPilot);

    // Slots and rules.
    // The ship of a slot 0..7, free or not; null past the slots.
    CShip* GetShip(uint32_t u32Slot);
    bool IsShip(const CCollidableObject* pObject) const;
    bool IsTeamGame() const;
    // Kills twice, less deaths.
    int32_t GetScore(uint32_t u32Slot) const;
    void UpdateTeamScores();
    void ApplyOutOfBoundsDamage(uint32_t u32Slot);
    void CheckCampaignRules();
    void CheckTeamRules();
    void CheckFreeForAllRules();
    // A pooled projectile made a copy of the template, now live; the store
    // grows when the pool is empty.
    CProjectile* GetFreeProjectile(const CProjectile& tmpl);
    // Whether the slot has a ship that is still in play this frame.
    bool IsLiveSlot(uint32_t u32Slot) const;

    // Brings the slot's dead ship back at the point. A network client's
    // ships come back only by this, when its host's word says so.
    void RespawnShip(uint32_t u32Slot, const plat::Vec3& position);
    // The ships brought back so far: the host tells its clients at once.
    uint32_t m_u32Respawns = 0;

    // The spawn point at the ring's cursor, which then moves on. One cursor
    // serves the whole run, so a new match goes on round the ring.
    plat::Vec3 NextSpawnPoint() const;
    // A game's start puts the cursor at the ring's first point: a start is
    // repeated by its seed, whatever started before it in the process.
    static void RestartSpawnRing();
    // A random point within 0.89 of the arena radius.
    plat::Vec3 RandomSpawnOffset() const;

    LevelObjectList::iterator LevelObjectsBegin() { return m_LevelObjects.begin(); }
    LevelObjectList::iterator LevelObjectsEnd() { return m_LevelObjects.end(); }

    std::string m_strScriptPath;
    CDataBuffer m_ScriptBuffer;
    uint8_t m_bDecided;
    // Ships read their controls only while set.
    uint8_t m_bStarted;
    float m_fRadius;  // 0: no bounds
    CSkyBox* m_pSkyBox;
    uint32_t m_u32StartTime;
    int32_t m_s32TeamScore[2];
    // Team in team modes and the campaign, slot in free-for-all modes.
    uint8_t m_u8Winner;
    int32_t m_s32State;
    int32_t m_s32SavedState;
    plat::Vec3 m_VecIntroEye;
    plat::Vec3 m_VecIntroLookAt;
    plat::Vec3 m_VecIntroUp;
    std::list<CProjectile*> m_LiveProjectiles;
    LevelObjectList m_LevelObjects;                   // owned
    std::list<CLensFlare*> m_LensFlares;              // owned
    std::vector<CPhysicEffectObject*> m_PhysicObjects;  // owned
    std::list<CProjectile*> m_ProjectilePool;
    // Every projectile the level owns; a deque grows at its end without
    // moving the projectiles already in it.
    std::deque<CProjectile> m_ProjectileStore;
    std::array<plat::Vec3, LEVEL_SPAWN_POINTS> m_VecSpawnPoints;
    std::array<ShipSlotInfo, LEVEL_SHIP_SLOTS> m_SlotInfo;
    std::array<ShipSlot, LEVEL_SHIP_SLOTS> m_ShipSlots;
    std::array<PoolSlot<CAIPilot>, LEVEL_AI_PILOTS> m_AIPilots;
    std::array<PoolSlot<CNetworkAIPilot>, LEVEL_NETWORK_AI_PILOTS> m_NetworkAIPilots;
    std::array<PoolSlot<CNetworkPilot>, LEVEL_NETWORK_PILOTS> m_NetworkPilots;
    // Rebuilt by every update; valid for that update only.
    std::vector<CCollidableObject*> m_Collidables;
    // Off, the pair pass tests every pair: the reference the broad phase is
    // checked against, and measured against.
    bool m_bBroadPhase = true;
    // The update's pair pass on the collidables gathered for this update.
    void CheckPairs();
    std::vector<CProjectile*> m_ScanLines;
    std::vector<CProjectile*> m_Missiles;

private:
    // The ships' lookups and the camera's answer for this level no more.
    void RemoveLookups() const;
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
    CBroadPhase m_BroadPhase;
    void UpdateShips(uint32_t u32Now);
    void CountDeaths(uint32_t u32Now);
    void RespawnShips(uint32_t u32Now);
    void UpdateProjectiles();
    // Time is up when the round has a positive length and it has passed.
    bool IsTimeUp(uint32_t u32Now) const;
    // Slot pick for an add: the given free slot, or the first free one.
    int32_t PickFreeSlot(int32_t s32Slot) const;
    // The template's copy into the slot, with its slot index and team.
    CShip& FillSlot(uint32_t u32Slot, const std::string& shipName, uint8_t u8Team);
    // What every add does once its slot and pilot are picked: the slot
    // taken, the copy flown by the pilot, spawned at the slot's point, its
    // team colour.
    CShip& PlaceShip(uint32_t u32Slot, const std::string& shipName, uint8_t u8Team,
                     const std::function<void(CShip&)>& attachPilot);
    void SetTeamColour(CShip& ship, uint8_t u8Team) const;
    // Whether a ship in another slot already shows that name.
    bool IsDisplayNameTaken(uint32_t u32Slot, const std::string& displayName) const;
    void RenderEffectPasses();
    // The effects the scenery and the wells play, gathered once a render
    // for its five effect passes; valid for that render only.
    std::vector<CEffect*> m_PlayingEffects;
    // The objects that may hide a lens flare, rebuilt by every render.
    std::vector<FlareOccluder> m_FlareOccluders;
    void RenderShields();
    // One drawn object's place before the last step, and while a draw blend
    // runs, where the step left it.
    struct DrawnPose {
        plat::Matrix* pWorld;
        plat::Matrix* pFinal;
        plat::Vec3* pPosition;  // null for a matrix alone
        plat::Matrix before, beforeFinal, after, afterFinal;
        plat::Vec3 beforePosition, afterPosition;
        bool bBlended;
    };
    void KeepPosesBeforeStep();
    void KeepPose(plat::Matrix& world, plat::Matrix* pFinal, plat::Vec3* pPosition);
    std::vector<DrawnPose> m_DrawnPoses;
    bool m_bDrawBlended = false;
    // Slot 0 of a held mode-7 level belongs to the menus' view.
    bool IsHiddenPlayerShip(uint32_t u32Slot) const;
    static plat::Vec3 ReadVector(CDataBuffer& script);
};

// A point at distance RandomFloat(0, fMaxDistance) in a random direction:
// distance, polar angle and azimuth drawn in that order.
plat::Vec3 RandomPointInSphere(float fMaxDistance);
// About half the time, a slow turn per update about a random axis.
std::optional<plat::Quat> DrawGeneratedSpin();
// A field projectile's position, three draws from min to max, and its spin.
FieldProjectilePlacement DrawFieldProjectilePlacement(float fMin, float fMax);
