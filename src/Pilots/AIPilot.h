#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "Definitions/InputTables.h"
#include "Display/ChaseCamera.h"
#include "Pilots/Pilot.h"
#include "Platform/Math.h"

class CLevel;
class CProjectile;
class CWeapon;

inline constexpr int32_t AI_MODE_ATTACK = 0;
inline constexpr int32_t AI_MODE_EVADE = 1;
inline constexpr int32_t AI_MODE_WANDER = 2;
inline constexpr uint32_t AI_MAX_SKILL = 100;
inline constexpr uint32_t AI_GROUP_ENTRIES = 5;

// One bank of the ship in a weapon group, and the action that fires it.
struct AIWeaponEntry {
    CWeapon* pWeapon = nullptr;
    uint32_t u32Action = 0;
};
using AIWeaponGroup = std::array<AIWeaponEntry, AI_GROUP_ENTRIES>;

// A computer opponent: it presses the same action bytes and sets the same
// steering a player would, so its ship cannot tell the difference, and keeps
// a chase camera of its own to aim with. Every decision goes through the
// skill (0 to 100): a poor pilot is slow, hesitant and inaccurate, a good one
// quick and precise. The level owns a pool of these and binds one to each
// computer ship.
class CAIPilot : public CPilot {
public:
    CAIPilot() : CAIPilot(PILOT_KIND_AI) {}

    bool Reset() override;
    // Back to its own level's pool (not the running level's: a pilot may
    // outlive a level it was lent to), created and ready cleared.
    bool Release() override;
    // Fatal: an AI pilot is only ever bound to a ship.
    bool Init() override;
    void Update() override { Think(); }
    float GetSteerX() const override { return m_fSteerX; }
    float GetSteerY() const override { return m_fSteerY; }
    const uint8_t* GetControls() const override { return m_u8Controls; }
    const plat::Matrix* GetViewMatrix() const override { return &m_ChaseCamera.m_ViewMatrix; }

    // Reset, the ship and the skill (at most 100, a negative one 0), attack
    // mode, the template of the ship's asset (else "default", required) and
    // the weapon groups; this pilot becomes the ship's, ready and created.
    bool AttachToShip(CShip& ship, int32_t s32Skill);
    // Sorts the ship's banks into missiles, bombs, countermeasures, heavy
    // and light guns.
    void GroupWeapons();

    // One frame: timers every frame, a decision when the decision timer runs
    // out.
    void Think();
    void UpdateState();
    // The best-scoring ship becomes the target; false when there is none.
    bool SelectTarget();
    void TrackTarget();
    // Moves the aim point round the nearest level object in the way; true
    // when it did.
    bool AvoidObstacle(plat::Vec3& aim, const plat::Vec3& targetPosition);
    // Sets the steering by the mode; true when the target sits close behind.
    bool Steer();
    // Inside a well's reach (where the ship at top speed could no longer
    // climb out of its pull) the pilot turns away from the well at full
    // throttle, whatever else it was after; true when it did.
    bool LeaveWell();
    // Beyond the arena's edge, or on a way that would take it near the edge
    // before it could turn round, the pilot turns for the centre at full
    // throttle; true when it did.
    bool KeepInsideArena();
    // Foreseeing a pass so close to a ship that the touch would cost more
    // than its shield holds, the pilot steers for a point beside that ship;
    // true when it did.
    bool SteerClearOfShips();
    // Steers for the point (behind the pilot, the hardest turn towards it).
    void SteerTowards(const plat::Vec3& point);
    // The same with the throttle fully open, THROTTLE_ACCELERATE held up
    // to the next decision.
    void FlyAtFullThrottleTowards(const plat::Vec3& point);
    // The throttle set by hand, no throttle key held.
    void HoldThrottleAt(float fSpeed);
    void ReleaseFireKeys();
    // Presses up to count entries of the group, the first ones or, with the
    // random flag, entries picked from the first four; true when any was.
    bool FireWeaponGroup(const AIWeaponGroup& group, uint32_t u32Count, bool bRandom);
    void RandomThrottle();
    void ManageThrottle();
    void Attack();
    void Evade();
    void Wander();
    // Each presses its key when its rule for the ship's extra or special
    // says so; true when it pressed.
    bool TryUseExtra();
    bool TryUseSpecial();

    // The skill functions with this pilot's skill.
    float Lerp(float a, float b) const;
    uint32_t LerpTime(uint32_t a, uint32_t b) const;
    bool Roll(float x) const;

    uint8_t m_u8Controls[GAME_ACTION_COUNT];
    float m_fSteerX;
    float m_fSteerY;
    CChaseCamera m_ChaseCamera;
    uint32_t m_u32Skill;
    CShip* m_pShip;
    int32_t m_s32Mode;
    AIWeaponGroup m_Missiles;
    AIWeaponGroup m_Bombs;
    AIWeaponGroup m_CounterMeasures;
    AIWeaponGroup m_HeavyGuns;
    AIWeaponGroup m_LightGuns;
    uint32_t m_u32ModeTimer;
    uint32_t m_u32DecisionTimer;
    uint32_t m_u32FireHoldTimer;
    float m_fDodgeDistance;  // 0: no dodge under way
    uint8_t m_bSteerDrift;
    uint32_t m_u32SteerTimer;
    // Change of steering per millisecond between steering decisions.
    float m_fSteerRateX;
    float m_fSteerRateY;
    CShip* m_pTarget;
    uint16_t m_u16TargetStatus;
    uint8_t m_bTargetBehind;
    uint8_t m_bTargetOnScreen;
    uint8_t m_bTargetFacingMe;
    uint8_t m_bUnderFire;
    uint8_t m_bTargetInCone;
    uint8_t m_bDetour;
    // THROTTLE_ACCELERATE is held by the well's or the edge's check, for
    // the decision it steered.
    uint8_t m_bCheckHoldsThrottleKey;
    // The aim point on this pilot's screen: x and y -1 to 1.
    plat::Vec3 m_VecProjectedAim;
    float m_fTargetDistance;
    // Copied from the template; no rule reads them.
    int32_t m_s32Close;
    int32_t m_s32Distance;
    int32_t m_s32HitRun;
    int32_t m_s32Front;
    int32_t m_s32Behaviour;
    // The level whose pool holds this pilot; set once by that level.
    CLevel* m_pHomeLevel = nullptr;

protected:
    // For the kinds that fly as a computer pilot and do more besides.
    explicit CAIPilot(uint8_t u8Kind) : CPilot(u8Kind) { CAIPilot::Reset(); }

private:
    void PressKey(uint32_t u32Action) { m_u8Controls[u32Action] = 0x10; }
    void HoldKey(uint32_t u32Action) { m_u8Controls[u32Action] = 0x11; }
    void ReleaseKey(uint32_t u32Action) { m_u8Controls[u32Action] = 0; }
    bool IsDown(uint32_t u32Action) const { return (m_u8Controls[u32Action] & 0x10) != 0; }
    void RandomSteering(float fLow, float fHigh);
    // The point on this pilot's screen, x and y as the projection gives them;
    // a point behind the camera keeps its view coordinates. False when
    // behind.
    bool ProjectToScreen(const plat::Vec3& point, plat::Vec3& out) const;
    void LeaveForEvade();
    void ReturnToAttack();
    // A missile flying at this ship that the test accepts.
    bool IsMissileAtMe(const std::function<bool(const CProjectile&)>& test) const;
    bool MissileFromFacingTarget(int32_t s32WeaponId, float fMin, float fMax) const;
    bool WantsExtra(int32_t s32Id);
    bool WantsSpecial(int32_t s32Id);
};
