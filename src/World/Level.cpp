/*
 * Runs one match: builds the scenery from a script, moves and collides the objects once per
 * Update, decides the winner and draws the scene. Update refills m_Collidables while the groups of
 * objects move, and CheckPairs then walks that list, so the pair pass has to come after the
 * updates. Ships sit in fixed slots with a matching record in m_SlotInfo, while projectiles pass
 * between a free pool and a live list that both point into one store. The rule checks report
 * through m_bDecided and m_u8Winner; once a match is decided, rule checks and respawns stop but
 * movement and collisions go on.
 */
#include "World/Level.h"

#include <algorithm>
#include <memory>

#include "Application/FatalError.h"
#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Application/LoadAssetFile.h"
#include "Application/ParticleBuffer.h"
#include "Core/AssetStore.h"
#include "Core/Log.h"
#include "Core/Timer.h"
#include "Definitions/AssetTypes.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/LensFlare.h"
#include "Display/RenderStates.h"
#include "Display/SkyBox.h"
#include "Display/SpaceDust.h"
#include "HUD/HUD.h"
#include "World/LevelDebugView.h"
#include "World/LevelObject.h"
#include "World/PhysicEffectObject.h"

namespace {

constexpr uint32_t ASSET_TYPE_GAME = 4;

// The spawn ring's cursor: one for the whole run.
size_t s_uSpawnCursor = 0;

}  // namespace

CLevel::CLevel() {
    // The pilots' way back to the level is set here because Reset, which also runs on every
    // Release, does not assign it.
    for (PoolSlot<CAIPilot>& slot : m_AIPilots) slot.m_Pilot.m_pHomeLevel = this;
    for (PoolSlot<CNetworkAIPilot>& slot : m_NetworkAIPilots) slot.m_Pilot.m_pHomeLevel = this;
    Reset();
}

CLevel::~CLevel() {
    RemoveLookups();
    Release();
}

bool CLevel::Reset() {
    CStdInterface::Reset();
    m_u32AssetType = ASSET_TYPE_GAME;
    m_fRadius = 0.0f;
    m_pSkyBox = nullptr;
    m_bDecided = m_bStarted = 0;
    m_u32StartTime = 0;
    m_s32TeamScore[0] = m_s32TeamScore[1] = 0;
    m_u8Winner = LEVEL_NO_WINNER;
    m_s32State = m_s32SavedState = LEVEL_STATE_RUNNING;
    m_VecIntroEye = m_VecIntroLookAt = m_VecIntroUp = {0.0f, 0.0f, 0.0f};
    m_VecSpawnPoints.fill({0.0f, 0.0f, 0.0f});
    // Ships first: a ship's special may still hold a shot in the store.
    for (ShipSlot& slot : m_ShipSlots) {
        slot.m_Ship.Release();
        slot.m_Ship.Reset();
        slot.m_bFree = 1;
    }
    // The live list and the pool hold pointers into the store, so they are emptied before the
    // store is cleared. The pool is then filled with the addresses of the new projectiles, once
    // the store has its size.
    m_LiveProjectiles.clear();
    m_ProjectilePool.clear();
    m_ProjectileStore.clear();
    m_ProjectileStore.resize(LEVEL_PROJECTILE_STORE);
    for (CProjectile& projectile : m_ProjectileStore) m_ProjectilePool.push_back(&projectile);
    for (PoolSlot<CAIPilot>& slot : m_AIPilots) {
        slot.m_Pilot.Release();
        slot.m_bFree = 1;
    }
    for (PoolSlot<CNetworkAIPilot>& slot : m_NetworkAIPilots) {
        slot.m_Pilot.Release();
        slot.m_bFree = 1;
    }
    for (PoolSlot<CNetworkPilot>& slot : m_NetworkPilots) {
        slot.m_Pilot.Release();
        slot.m_bFree = 1;
    }
    m_SlotInfo.fill(ShipSlotInfo{});
    return true;
}

// Deletes what the level owns through raw pointers. Reset does not touch the scenery lists, so
// calling Reset alone would leave the old objects in place.
bool CLevel::Release() {
    for (CLevelObject* pObject : m_LevelObjects) delete pObject;
    m_LevelObjects.clear();
    for (CLensFlare* pFlare : m_LensFlares) delete pFlare;
    m_LensFlares.clear();
    while (!m_PhysicObjects.empty()) {
        delete m_PhysicObjects.back();
        m_PhysicObjects.pop_back();
    }
    // Ships first: a ship's special may still hold a shot in the store.
    for (ShipSlot& slot : m_ShipSlots) slot.m_Ship.Release();
    m_DrawnPoses.clear();
    m_LiveProjectiles.clear();
    m_ProjectilePool.clear();
    m_ProjectileStore.clear();
    m_Collidables.clear();
    m_ScanLines.clear();
    m_Missiles.clear();
    // Rebuilds the projectile store and pool just emptied, so the level can be started again. It
    // also releases the ships a second time, which their Release has to tolerate.
    Reset();
    return true;
}

bool CLevel::Init(CDataBuffer& buffer) {
    // m_bCreated is tested first, so a second Init returns false without having looked at the
    // buffer.
    if (m_bCreated || !buffer.IsKeyword("level")) return false;
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    m_bCreated = 1;
    m_bReady = 0;
    return true;
}

bool CLevel::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Src")) {
        m_strScriptPath = buffer.GetString();
        m_ScriptBuffer.Release();
        if (!m_ScriptBuffer.Open(m_strScriptPath, ASSET_SCRIPT_SEPARATORS)) {
            // The level then starts empty; say which file is missing.
            g_Log.Write("Unable to open level script " + m_strScriptPath + " of level " + m_strName);
        }
        // The keyword counts as handled even when the file did not open, so Init goes on with the
        // words that follow.
        return true;
    }
    return CAsset::ParseKeywords(buffer);
}

// Turns the script into scenery, one entry per turn of the loop. Each branch has to read exactly
// the values of its entry: a word left over is taken for the next keyword and, if unknown, ends in
// FatalError.
void CLevel::BuildFromScript() {
    // A copy, so every start reads the text from its first word.
    CDataBuffer script = m_ScriptBuffer;
    while (!script.IsEnd() && *script.GetToken() != '\0') {
        if (script.IsKeyword("Level_Object")) {
            AddLevelObject(script);
        } else if (script.IsKeyword("LensFlare")) {
            AddLensFlare(script);
        } else if (script.IsKeyword("PhysicObject")) {
            AddPhysicObject(script);
        } else if (script.IsKeyword("Sky_Box")) {
            g_Assets.GetAsset(script.GetString(), m_pSkyBox);
        } else if (script.IsKeyword("radius")) {
            m_fRadius = script.GetFloat() * SCRIPT_UNIT_SCALE;
        } else if (script.IsKeyword("intro_camera")) {
            ReadIntroCamera(script);
        } else if (script.IsKeyword("Generate")) {
            // A word that names no generator is left for the keyword test.
            if (script.IsKeyword("Plane")) {
                GeneratePlane(script);
            } else if (script.IsKeyword("Field")) {
                GenerateField(script);
            } else if (script.IsKeyword("ComplexField")) {
                GenerateComplexField(script);
            } else if (script.IsKeyword("ProjectileField")) {
                GenerateProjectileField(script);
            }
        } else if (script.IsKeyword("SpawnPoint")) {
            ReadSpawnPoint(script);
        } else {
            FatalError("Unknown keyword in %s: <%s>", m_strScriptPath.c_str(), script.GetToken());
        }
    }
}

namespace {

// A copy of the named asset changed by the keywords that follow its name in
// the script; the first word the copy does not take is the next level entry.
template <class T>
std::unique_ptr<T> CopyFromScript(CDataBuffer& script, const char* pszIncomplete) {
    T* pAsset = nullptr;
    g_Assets.GetAsset(script.GetString(), pAsset);
    // The script's keywords change this copy, so the asset in the store keeps its values for the
    // next entry that names it. The unique_ptr owns the copy until the caller takes it over with
    // release().
    auto pCopy = std::make_unique<T>(*pAsset);
    while (!script.IsEnd() && pCopy->ParseKeywords(script)) {
    }
    if (!pCopy->Verify()) FatalError("%s", pszIncomplete);
    return pCopy;
}

}  // namespace

void CLevel::AddLevelObject(CDataBuffer& script) {
    // From here the list owns the raw pointer, and Release deletes it.
    m_LevelObjects.push_back(CopyFromScript<CLevelObject>(script, "Incomplete Level Specification.").release());
    m_LevelObjects.back()->Spawn();
}

void CLevel::AddPhysicObject(CDataBuffer& script) {
    CPhysicEffectObject& object = *m_PhysicObjects.emplace_back(
        CopyFromScript<CPhysicEffectObject>(script, "Incomplete Physic Object Specified.").release());
    object.RebuildComplexCollision();
    object.Spawn();
}

void CLevel::AddLensFlare(CDataBuffer& script) {
    m_LensFlares.push_back(CopyFromScript<CLensFlare>(script, "Incomplete Lens Flare Specified.").release());
}

void CLevel::ReadIntroCamera(CDataBuffer& script) {
    // Reads nine numbers: eye, look-at point, up. The up vector alone is normalised, so its length
    // in the script does not matter.
    m_VecIntroEye = ReadVector(script);
    m_VecIntroLookAt = ReadVector(script);
    m_VecIntroUp = plat::Vec3Normalize(ReadVector(script));
}

void CLevel::ReadSpawnPoint(CDataBuffer& script) {
    // An index past the end lands on the last point, so several such entries overwrite one another
    // and the last one stays.
    const size_t uIndex = std::min<size_t>(script.GetByte(), LEVEL_SPAWN_POINTS - 1);
    m_VecSpawnPoints[uIndex] = ReadVector(script) * SCRIPT_UNIT_SCALE;
}

plat::Vec3 CLevel::ReadVector(CDataBuffer& script) {
    // Separate statements fix the reading order as x, y, z. As arguments of one function call the
    // three reads could run in another order.
    plat::Vec3 v;
    v.x = script.GetFloat();
    v.y = script.GetFloat();
    v.z = script.GetFloat();
    return v;
}

// Hands out the points in turn and wraps from the last to the first. Although const, it moves the
// cursor shared by all levels, so each call gives the next point. A point the script did not set
// is the origin, as left by Reset.
plat::Vec3 CLevel::NextSpawnPoint() const {
    const plat::Vec3 point = m_VecSpawnPoints[s_uSpawnCursor];
    s_uSpawnCursor = (s_uSpawnCursor + 1) % LEVEL_SPAWN_POINTS;
    return point;
}

// Reset leaves the cursor alone, so a start that needs the ring to begin at point 0 has to call
// this.
void CLevel::RestartSpawnRing() { s_uSpawnCursor = 0; }

// Stays clear of the boundary that UpdateShips tests: with a radius of 1000 the sphere asked for
// has a radius of 890, which leaves 110 units to the edge.
plat::Vec3 CLevel::RandomSpawnOffset() const { return RandomPointInSphere(m_fRadius * 0.89f); }

void CLevel::Update() {
    KeepPosesBeforeStep();
    // While held, nothing moves, collides or is decided; just the poses have been kept by then.
    if (m_s32State == LEVEL_STATE_HELD) return;
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    if (!m_bDecided) {
        // Modes without a case, such as 3 and 4, are not decided here, neither by time nor by
        // score.
        switch (g_GameSettings.m_s32GameMode) {
            case 0:
                CheckCampaignRules();
                break;
            case 1:
            case 8:
            case 9:
                CheckTeamRules();
                break;
            case 2:
            case 5:
            case 6:
            case 7:
                CheckFreeForAllRules();
                break;
            default:
                break;
        }
    }
    // Runs for every mode, decided or not, so the score list below is filled from current totals.
    UpdateTeamScores();
    if (g_Game.m_pHUD) g_Game.m_pHUD->FillScoreList();

    // The lists are refilled each frame in a fixed order: wells, level objects, shields,
    // projectiles. That order sets the indices and so the order in which CheckPairs visits the
    // pairs; moving a group changes which contact is handled first.
    m_Collidables.clear();
    m_ScanLines.clear();
    m_Missiles.clear();
    for (CPhysicEffectObject* pObject : m_PhysicObjects) {
        pObject->Update();
        m_Collidables.push_back(pObject);
    }
    for (CLevelObject* pObject : m_LevelObjects) {
        if (pObject->m_bRemoved) continue;
        pObject->Update();
        // Asked after Update, because an object that is no longer active by then must not enter
        // the pair pass.
        if (!pObject->IsActive()) continue;
        m_Collidables.push_back(pObject);
        const plat::Vec3* pPosition = pObject->GetCollisionData();
        if (!pPosition) continue;
        const float fRadius = pObject->m_CollisionObject.GetScaledRadius();
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (IsLiveSlot(g)) m_ShipSlots[g].m_Ship.UpdateAimTarget(*pObject, *pPosition, fRadius);
        }
    }
    UpdateShips(u32Now);
    CountDeaths(u32Now);
    if (!m_bDecided) RespawnShips(u32Now);
    UpdateProjectiles();
    // Comes after the objects have moved, so what a well does to them is first integrated by their
    // next Update. Projectiles are not passed to the wells.
    for (CPhysicEffectObject* pWell : m_PhysicObjects) {
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (IsLiveSlot(g)) pWell->ApplyForce(m_ShipSlots[g].m_Ship);
        }
        for (CLevelObject* pObject : m_LevelObjects) {
            if (!pObject->m_bRemoved) pWell->ApplyForce(*pObject);
        }
    }
    g_SpaceDust.Update();
    CheckPairs();
    // Rays are settled after the whole pair pass, when each has been tested against its
    // candidates. Settling them inside the pass would let the order of the list decide what a ray
    // hits.
    for (CProjectile* pRay : m_ScanLines) pRay->ResolveScanLineHit();
}

// Steps the ships of the live slots and enters their shields for the pair pass. Until m_bStarted
// is set the ships are still updated, but their controls are not processed.
void CLevel::UpdateShips(uint32_t u32Now) {
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        if (!IsLiveSlot(g)) continue;
        CShip& ship = m_ShipSlots[g].m_Ship;
        if (m_bStarted) ship.ProcessControls();
        // Uses the out-of-bounds flag from the frame before, as this frame's position is tested
        // further down, after the ship has moved.
        ApplyOutOfBoundsDamage(g);
        ship.Update();
        if (!ship.IsActive()) continue;
        ShipSlotInfo& info = m_SlotInfo[g];
        // A radius of 0 means the level has no boundary. The time is stored just on the way out,
        // so it marks the first frame outside; coming back clears the flag, and the next exit
        // starts a new grace period.
        if (m_fRadius != 0.0f) {
            if (plat::Vec3Length(ship.m_VecPosition) > m_fRadius) {
                if (!info.m_bOutOfBounds) info.m_u32OutOfBoundsSince = u32Now;
                info.m_bOutOfBounds = 1;
            } else {
                info.m_bOutOfBounds = 0;
            }
        }
        ship.m_pAimedObject = nullptr;
        for (uint32_t h = 0; h < LEVEL_SHIP_SLOTS; ++h) {
            if (h != g && IsLiveSlot(h)) ship.UpdateAimTarget(m_ShipSlots[h].m_Ship);
        }
        // The shield stands in for its ship: the ship itself is not put on the list, so contacts
        // reach it through the shield.
        m_Collidables.push_back(&ship.m_Shield);
    }
}

// A removed ship stays removed for many frames, so the non-zero death time serves as a latch that
// counts each death once; RespawnShip opens it again. This has to run before RespawnShips, which
// measures the wait from that time. A ship removed during the pair pass is counted in the next
// frame.
void CLevel::CountDeaths(uint32_t u32Now) {
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        ShipSlotInfo& info = m_SlotInfo[g];
        if (m_ShipSlots[g].m_bFree || !m_ShipSlots[g].m_Ship.m_bRemoved || info.m_u32DeathTime != 0) continue;
        // 0 means alive, so a death at the clock's first millisecond is 1.
        info.m_u32DeathTime = u32Now != 0 ? u32Now : 1;
        ++info.m_s32Deaths;
    }
}

void CLevel::RespawnShips(uint32_t u32Now) {
    const int32_t s32Mode = g_GameSettings.m_s32GameMode;
    // A client's own clock and spawn ring differ from its host's.
    if (IsNetworkClientMode(s32Mode)) return;
    // A negative setting counts as no delay; cast directly, it would become a wait of weeks.
    const uint32_t u32Delay = static_cast<uint32_t>(std::max(g_GameSettings.m_s32RespawnTime, 0));
    bool bAny = false;
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        ShipSlot& slot = m_ShipSlots[g];
        ShipSlotInfo& info = m_SlotInfo[g];
        if (slot.m_bFree || !slot.m_Ship.m_bRemoved) continue;
        // The limit is the number of deaths a ship comes back from. With a limit of 2, the first
        // and second death are followed by a respawn and the third is final, the same count
        // CheckCampaignRules uses for survivors.
        if (s32Mode == 0 && info.m_s32Deaths > g_GameSettings.m_s32RespawnLimit) continue;
        // Signed: a death stored as 1 at the clock's first millisecond has
        // waited no time yet, not four billion milliseconds.
        const int64_t s64Dead = static_cast<int64_t>(u32Now) - static_cast<int64_t>(info.m_u32DeathTime);
        // With a delay of 3000, a ship that died at 5000 comes back in the first frame at 8000 or
        // later.
        if (s64Dead < static_cast<int64_t>(u32Delay)) continue;
        const plat::Vec3 position = s32Mode == 7 ? RandomSpawnOffset() : NextSpawnPoint();
        RespawnShip(g, position);
        bAny = true;
    }
    if (bAny) {
        UpdateTeamScores();
        if (g_Game.m_pHUD) g_Game.m_pHUD->FillScoreList();
    }
}

void CLevel::RespawnShip(uint32_t u32Slot, const plat::Vec3& position) {
    CShip& ship = m_ShipSlots[u32Slot].m_Ship;
    // Clearing the time marks the ship as alive, so that CountDeaths can count its next death.
    m_SlotInfo[u32Slot].m_u32DeathTime = 0;
    // A ship that died outside the arena starts its next life inside.
    m_SlotInfo[u32Slot].m_bOutOfBounds = 0;
    // The position is set after Spawn, so it replaces whatever Spawn leaves there, and the matrix
    // is brought up to date last.
    ship.Spawn();
    ship.SetPosition(&position);
    ship.UpdateMatrix();
    if (u32Slot == 0) ship.PlayEngineSound();
    ++m_u32Respawns;
}

void CLevel::UpdateProjectiles() {
    for (auto it = m_LiveProjectiles.begin(); it != m_LiveProjectiles.end();) {
        CProjectile* pProjectile = *it;
        // A projectile that finishes during its own update or the pair pass stays on the live list
        // until this test in the next frame. By then the lists of the last frame are cleared, so
        // no entry in them can point at a projectile already reused.
        if (pProjectile->m_bFinished) {
            it = m_LiveProjectiles.erase(it);
            m_ProjectilePool.push_front(pProjectile);
            continue;
        }
        // Steps on before Update, so the walk no longer rests on this entry while the projectile's
        // code runs.
        ++it;
        pProjectile->Update();
        if (!pProjectile->IsActive()) continue;
        m_Collidables.push_back(pProjectile);
        // Rays and missiles get a second entry in a list of their own; they take part in the pair
        // pass like the other projectiles.
        if (pProjectile->m_u8ProjectileType == PROJECTILE_TYPE_SCANLINE) {
            m_ScanLines.push_back(pProjectile);
        } else if (pProjectile->m_u8ProjectileType == PROJECTILE_TYPE_MISSILE) {
            m_Missiles.push_back(pProjectile);
        }
    }
}

void CLevel::CheckPairs() {
    // Objects removed during this pass stay allocated until the level is
    // released, so later pairs of the frame may still meet them.
    if (m_bBroadPhase) {
        // The pairs are indices into m_Collidables and stay valid until the next FindPairs, so a
        // collision response must neither change that list nor start another search. The kinds are
        // already filtered here, which is why just the plain loop below asks KindsCollide.
        for (const auto& [i, j] : m_BroadPhase.FindPairs(m_Collidables, g_Game.m_fFrameSeconds)) {
            m_Collidables[i]->CheckCollision(*m_Collidables[j]);
        }
        return;
    }
    const size_t uCount = m_Collidables.size();
    for (size_t i = 0; i < uCount; ++i) {
        CCollidableObject& first = *m_Collidables[i];
        for (size_t j = i + 1; j < uCount; ++j) {
            CCollidableObject& second = *m_Collidables[j];
            if (KindsCollide(first, second)) first.CheckCollision(second);
        }
    }
}

// The range is tested first, so a slot number past the end gives false instead of an access
// outside the array. A live ship may still be inactive, which callers ask separately.
bool CLevel::IsLiveSlot(uint32_t u32Slot) const {
    return u32Slot < LEVEL_SHIP_SLOTS && !m_ShipSlots[u32Slot].m_bFree && !m_ShipSlots[u32Slot].m_Ship.m_bRemoved;
}

CShip* CLevel::GetShip(uint32_t u32Slot) {
    // A free slot or a removed ship also gives a pointer; null means just that the number is out
    // of range.
    return u32Slot < LEVEL_SHIP_SLOTS ? &m_ShipSlots[u32Slot].m_Ship : nullptr;
}

bool CLevel::IsShip(const CCollidableObject* pObject) const {
    // Compares addresses and reads nothing through the pointer, so null gives false. A ship's
    // shield is a collidable of its own and does not count as the ship.
    return std::any_of(m_ShipSlots.begin(), m_ShipSlots.end(),
                       [pObject](const ShipSlot& slot) { return pObject == &slot.m_Ship; });
}

bool CLevel::IsTeamGame() const {
    switch (g_GameSettings.m_s32GameMode) {
        case 2:
        case 4:
        case 5:
        case 6:
        case 7:
            return false;
        // Modes that are not listed, 0 and 3 among them, count as team games.
        default:
            return true;
    }
}

int32_t CLevel::GetScore(uint32_t u32Slot) const {
    const CShip& ship = m_ShipSlots[u32Slot].m_Ship;
    // A kill is worth two points and a death costs one: 3 kills and 2 deaths give 4, while 0 kills
    // and 2 deaths give -2. The slot number is not checked here.
    return ship.m_s32Kills * 2 - ship.m_s32Deaths;
}

void CLevel::UpdateTeamScores() {
    // Summed from zero, so it may be called several times in a frame. Ships waiting to respawn
    // still count; teams other than 0 and 1 have no total.
    m_s32TeamScore[0] = m_s32TeamScore[1] = 0;
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        const uint8_t u8Team = m_SlotInfo[g].m_u8Team;
        if (!m_SlotInfo[g].m_bOccupied || m_ShipSlots[g].m_bFree || u8Team > 1) continue;
        m_s32TeamScore[u8Team] += GetScore(g);
    }
}

void CLevel::ApplyOutOfBoundsDamage(uint32_t u32Slot) {
    const ShipSlotInfo& info = m_SlotInfo[u32Slot];
    CShip& ship = m_ShipSlots[u32Slot].m_Ship;
    if (!info.m_bOccupied || !info.m_bOutOfBounds || !ship.IsActive()) return;
    // A client's clock saw the ship leave at another moment: the hull its
    // host's drain leaves comes in the snapshots, the death as a hull of 0.
    if (IsNetworkClientMode(g_GameSettings.m_s32GameMode)) return;
    // Signed: a clock reading before the grace has run out is no loss, not
    // an unsigned wrap to a huge one.
    const int64_t s64Outside =
        static_cast<int64_t>(g_Timer.GetElapsedMs()) - static_cast<int64_t>(info.m_u32OutOfBoundsSince) - 2000;
    // The first 2000 ms outside are free. After 4000 ms outside, 2000 remain and this call takes
    // 0.1 off the hull; the loss grows with each further call until the ship returns.
    if (s64Outside > 0) ship.AdjustHull(-0.00005f * static_cast<float>(s64Outside));
}

bool CLevel::IsTimeUp(uint32_t u32Now) const {
    // A round length of 0 or less has no end.
    const int32_t s32Length = g_GameSettings.m_s32RoundLength;
    // The round ends once more than its length has passed: with a length of 60000 it still runs at
    // exactly 60000 ms. The unsigned difference stays right when the millisecond clock wraps,
    // provided u32Now is not earlier than the start.
    return s32Length > 0 && u32Now - m_u32StartTime > static_cast<uint32_t>(s32Length);
}

void CLevel::CheckCampaignRules() {
    const int32_t s32Lives = g_GameSettings.m_s32RespawnLimit;
    const auto survives = [&](uint32_t g) { return m_SlotInfo[g].m_bOccupied && m_SlotInfo[g].m_s32Deaths <= s32Lives; };
    // Without an active socket the match ends as soon as the ship in slot 0 has used up its lives,
    // even if others of its team survive.
    const bool bPlayerOut = !g_Game.m_NetSocket.m_bActive && m_SlotInfo[0].m_s32Deaths > s32Lives;
    if (bPlayerOut || IsTimeUp(g_Timer.GetElapsedMs())) {
        m_bDecided = 1;
        int32_t s32Count[2] = {0, 0};
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            const uint8_t u8Team = m_ShipSlots[g].m_Ship.m_u8Team;
            if (survives(g) && u8Team <= 1) ++s32Count[u8Team];
        }
        // The team with more survivors wins: 3 against 2 decides it, 2 against 2 has no winner.
        m_u8Winner = s32Count[1] > s32Count[0] ? 1 : s32Count[0] > s32Count[1] ? 0 : LEVEL_NO_WINNER;
        return;
    }
    bool bTeamPresent[2] = {false, false};
    int32_t s32SurvivorTeam = -1;
    bool bMixed = false;
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        if (!m_SlotInfo[g].m_bOccupied) continue;
        const uint8_t u8Team = m_SlotInfo[g].m_u8Team;
        if (u8Team <= 1) bTeamPresent[u8Team] = true;
        if (!survives(g)) continue;
        // Comparing each survivor with the one before is enough to find a mix: for teams 0, 0, 1
        // the third differs from the second.
        if (s32SurvivorTeam >= 0 && s32SurvivorTeam != u8Team) bMixed = true;
        s32SurvivorTeam = u8Team;
    }
    // The match goes on while survivors of different teams remain. It also goes on when a team has
    // no occupied slot at all, so a level with one side is not won in its first frame.
    if (bMixed || !bTeamPresent[0] || !bTeamPresent[1]) return;
    m_bDecided = 1;
    // No survivor on either side leaves the team at -1, which is a match without a winner.
    m_u8Winner = s32SurvivorTeam >= 0 ? static_cast<uint8_t>(s32SurvivorTeam) : LEVEL_NO_WINNER;
}

void CLevel::CheckTeamRules() {
    // Update refreshes the totals after the rules have run, so they are brought up to date here
    // before they decide anything.
    UpdateTeamScores();
    if (IsTimeUp(g_Timer.GetElapsedMs())) {
        m_bDecided = 1;
        m_u8Winner = m_s32TeamScore[1] > m_s32TeamScore[0]   ? 1
                     : m_s32TeamScore[0] > m_s32TeamScore[1] ? 0
                                                             : LEVEL_NO_WINNER;
        return;
    }
    // A kill limit of 0 or less has no end; otherwise the first frame would
    // decide the match.
    const int32_t s32Limit = g_GameSettings.m_s32KillLimit;
    if (s32Limit <= 0) return;
    if (m_s32TeamScore[1] >= s32Limit) {
        m_bDecided = 1;
        m_u8Winner = 1;
    }
    if (m_s32TeamScore[0] >= s32Limit) {
        m_bDecided = 1;
        m_u8Winner = 0;
    }
}

// The winner stored here is a slot number, not a team as in the other two rule checks. With a kill
// limit of 0 or less, just the round length can end the match.
void CLevel::CheckFreeForAllRules() {
    if (IsTimeUp(g_Timer.GetElapsedMs())) {
        m_bDecided = 1;
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (GetScore(g) > 0) m_u8Winner = static_cast<uint8_t>(g);
        }
        return;
    }
    const int32_t s32Limit = g_GameSettings.m_s32KillLimit;
    if (s32Limit <= 0) return;
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        if (m_SlotInfo[g].m_bOccupied && GetScore(g) >= s32Limit) {
            m_u8Winner = static_cast<uint8_t>(g);
            m_bDecided = 1;
        }
    }
}

CProjectile* CLevel::GetFreeProjectile(const CProjectile& tmpl) {
    // An empty pool grows the store by one, so the caller gets a projectile however many are in
    // flight.
    if (m_ProjectilePool.empty()) {
        // The store is a deque: growing it moves no projectile in flight.
        m_ProjectileStore.emplace_back();
        m_ProjectilePool.push_back(&m_ProjectileStore.back());
    }
    CProjectile* pProjectile = m_ProjectilePool.front();
    m_ProjectilePool.pop_front();
    // The projectile goes on the live list at once, so one taken while the ships update makes its
    // first step in the same frame. The template then overwrites what its last flight left.
    m_LiveProjectiles.push_front(pProjectile);
    *pProjectile = tmpl;
    return pProjectile;
}

namespace {

// What an effect pass draws of a level or physic-effect object: its destroy
// effect once it is destroyed, else its travel effect while that plays.
CEffect* PlayingEffect(CLevelObject& object) {
    // Inactive is tested first, so a travel effect still running is not drawn for a destroyed
    // object.
    if (!object.IsActive()) return object.m_EffectDestroy.IsActive() ? &object.m_EffectDestroy : nullptr;
    return object.m_EffectTravel.IsActive() ? &object.m_EffectTravel : nullptr;
}

}  // namespace

bool CLevel::IsHiddenPlayerShip(uint32_t u32Slot) const {
    // Asked for both the hull and the shield, so the two disappear together.
    return u32Slot == 0 && g_GameSettings.m_s32GameMode == 7 && m_s32State == LEVEL_STATE_HELD;
}

void CLevel::Render() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    plat::Matrix projection = plat::MatrixIdentity();
    pDevice->GetTransform(plat::TransformType::Projection, projection);
    const plat::Matrix& view = g_ChaseCamera.m_ViewMatrix;
    // Set before the first draw, so code that reads the global during this frame gets the current
    // camera.
    g_LevelViewProjMatrix = view * projection;

    if (m_pSkyBox) {
        ApplyStateBlockSkyBox();
        m_pSkyBox->Render(view);
    }
    // Every level is seen through the camera, with a sky box or without.
    pDevice->SetTransform(plat::TransformType::View, view);
    if (m_pSkyBox) {
        ApplyStateBlockSunFlare();
        pDevice->SetTransform(plat::TransformType::World, plat::MatrixIdentity());
        for (CLensFlare* pFlare : m_LensFlares) pFlare->RenderSource(view, projection);
    }

    ApplyStateBlockObject3D();
    for (CLevelObject* pObject : m_LevelObjects) {
        if (!pObject->m_bRemoved) pObject->Render();
    }
    // Counts down without passing below zero: the test reads g before the decrement, so the body
    // sees the last slot first and slot 0 last.
    for (uint32_t g = LEVEL_SHIP_SLOTS; g-- > 0;) {
        if (IsLiveSlot(g) && !IsHiddenPlayerShip(g)) m_ShipSlots[g].m_Ship.Render();
    }
    for (CPhysicEffectObject* pObject : m_PhysicObjects) pObject->Render();

    RenderEffectPasses();

    ApplyStateBlockSunFlare();
    pDevice->SetTransform(plat::TransformType::World, plat::MatrixIdentity());
    if (!m_LensFlares.empty()) {
        // A member vector keeps its memory from frame to frame. The entries point at the matrices
        // and meshes of the objects, so they are rebuilt each time and serve just the flares
        // below.
        std::vector<FlareOccluder>& occluders = m_FlareOccluders;
        occluders.clear();
        for (CLevelObject* pObject : m_LevelObjects) {
            if (pObject->m_bRemoved) continue;
            occluders.push_back({pObject->m_VecPosition, pObject->m_CollisionObject.GetScaledRadius(),
                                 &pObject->m_FinalMatrix, pObject->m_pMesh});
        }
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (!IsLiveSlot(g)) continue;
            CShip& ship = m_ShipSlots[g].m_Ship;
            occluders.push_back(
                {ship.m_VecPosition, ship.m_CollisionObject.GetScaledRadius(), &ship.m_FinalMatrix, ship.m_pMesh});
        }
        for (CLensFlare* pFlare : m_LensFlares) pFlare->RenderFlare(occluders);
    }

    RenderShields();

    if (g_bShowCollisionBoxes) RenderCollisionBoxes(m_Collidables);
}

void CLevel::RenderEffectPasses() {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    // Drawing changes no object's state or effect's, so which effects play
    // is the same for every pass.
    m_PlayingEffects.clear();
    for (CLevelObject* pObject : m_LevelObjects) {
        if (pObject->m_bRemoved) continue;
        if (CEffect* pEffect = PlayingEffect(*pObject)) m_PlayingEffects.push_back(pEffect);
    }
    for (CPhysicEffectObject* pObject : m_PhysicObjects) {
        if (CEffect* pEffect = PlayingEffect(*pObject)) m_PlayingEffects.push_back(pEffect);
    }
    // One pass of the effect parts over every owner, in the level's order:
    // scenery, wells, the ships of the live slots, ready projectiles.
    const auto eachOwner = [&](auto effectPart, void (CShip::*shipPart)(), void (CProjectile::*shotPart)()) {
        // Scenery and wells come as a ready list of effects, while ships and projectiles are
        // called through member pointers.
        for (CEffect* pEffect : m_PlayingEffects) effectPart(*pEffect);
        for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
            if (IsLiveSlot(g)) (m_ShipSlots[g].m_Ship.*shipPart)();
        }
        for (CProjectile* pProjectile : m_LiveProjectiles) {
            if (pProjectile->m_bReady) (pProjectile->*shotPart)();
        }
    };
    // The owners are walked again for each kind of part, so one state block serves a whole pass
    // instead of being switched for each owner.
    ApplyStateBlockEffectSprite();
    eachOwner([](CEffect& effect) { effect.RenderSpritesAndLasers(); }, &CShip::RenderEffectSprites,
              &CProjectile::RenderEffectSprites);
    eachOwner([](CEffect& effect) { effect.RenderZWriteMeshes(); }, &CShip::RenderEffectMeshesZWrite,
              &CProjectile::RenderEffectMeshesZWrite);
    ApplyStateBlockParticle();
    pDevice->SetStreamSource(g_vbParticles.get(), sizeof(VERTEX_PARTICLE));
    eachOwner([](CEffect& effect) { RenderFollowEmitters(effect); }, &CShip::RenderFollowParticles,
              &CProjectile::RenderFollowParticles);
    // The dust belongs to no owner in the walk, so it joins the follow pass by hand, while the
    // particle state and stream are still set.
    if (g_SpaceDust.m_bReady) RenderFollowEmitters(g_SpaceDust.m_Effect);
    // Puts the world matrix back to identity after the follow pass, so the emitters below do not
    // inherit one left by the last owner.
    pDevice->SetTransform(plat::TransformType::World, plat::MatrixIdentity());
    eachOwner([](CEffect& effect) { RenderJustEmitters(effect); }, &CShip::RenderEmitterParticles,
              &CProjectile::RenderEmitterParticles);
    ApplyStateBlockEffectMesh();
    eachOwner([](CEffect& effect) { effect.RenderMeshes(); }, &CShip::RenderEffectMeshes,
              &CProjectile::RenderEffectMeshes);
}

void CLevel::RenderShields() {
    ApplyStateBlockShield();
    // The texture in stage 1 is shared by the shields, so it is set once before the loop.
    g_Display.GetD3DDevice()->SetTexture(1, g_pShieldTexture);
    for (uint32_t g = 0; g < LEVEL_SHIP_SLOTS; ++g) {
        CShip& ship = m_ShipSlots[g].m_Ship;
        if (!m_ShipSlots[g].m_bFree && ship.IsActive() && !IsHiddenPlayerShip(g)) ship.m_Shield.Render();
    }
}
