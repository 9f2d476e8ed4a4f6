// How a computer pilot picks its target, follows it on its own screen and
// turns after it, round what is in the way.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Application/Game.h"
#include "Collision/CollisionObject.h"
#include "Core/Random.h"
#include "Core/Timer.h"
#include "Display/RenderStates.h"
#include "Pilots/AIPilot.h"
#include "Pilots/AISkill.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "World/Level.h"
#include "World/PhysicEffectObject.h"

namespace {

constexpr uint32_t SHIP_SLOTS = 8;
// Beyond this the target is off the screen.
constexpr float SCREEN_EDGE = 1.01f;
// A target that fired this recently while facing me has me under fire.
constexpr uint32_t UNDER_FIRE_MS = 400;
// How far beyond the point of no return a pilot turns away from a well, and
// for how long a pilot closing on it keeps closing while it turns away.
constexpr float WELL_REACH_MARGIN = 2.0f;
constexpr float WELL_TURN_SECONDS = 1.5f;
// A pilot whose way would take it beyond this share of the arena radius
// within the time it takes to turn round turns back.
constexpr float ARENA_TURN_BACK = 0.9f;
constexpr float ARENA_TURN_SECONDS = 2.5f;
// How far ahead a pilot foresees a touch with another ship, and how wide
// of their two shields it passes to be clear of it.
constexpr float CONTACT_LOOKAHEAD_SECONDS = 1.25f;
constexpr float CONTACT_MARGIN = 2.0f;

// Another ship in play that the pilot fights: in a team game its team
// mates are neither targets nor a cost at a touch (the shield and the ship
// refuse a team mate's damage).
bool IsRival(const CShip& me, CShip* pShip) {
    return pShip && pShip != &me && pShip->IsActive() && !(LevelIsTeamGame() && pShip->m_u8Team == me.m_u8Team);
}

}  // namespace

bool CAIPilot::SelectTarget() {
    CShip& me = *m_pShip;
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    CShip* pBest = nullptr;
    uint32_t u32BestSlot = 0;
    int32_t s32BestScore = std::numeric_limits<int32_t>::min();
    for (uint32_t slot = 0; slot < SHIP_SLOTS; ++slot) {
        CShip* pShip = LevelGetShip(slot);
        if (!IsRival(me, pShip)) continue;
        const float fDistance = plat::Vec3Length(pShip->m_VecPosition - me.m_VecPosition);
        int32_t s32Score = 0;
        if (pShip == m_pTarget) s32Score += 50;
        if (pShip->m_fCurSpeed < 50.0f) s32Score += 10;
        if (slot == me.m_u8LastAttacker && u32Now - me.m_u32LastHitMs < LerpTime(500, 0)) {
            s32Score += 40;
        } else if (plat::Vec3TransformCoord(pShip->m_VecPosition, m_ChaseCamera.m_ViewMatrix).z < 4.0f &&
                   Lerp(1, 30) > fDistance) {
            s32Score += 30;
        }
        s32Score -= static_cast<int32_t>(fDistance - 100.0f);
        if (s32Score > s32BestScore) {
            s32BestScore = s32Score;
            pBest = pShip;
            u32BestSlot = slot;
        }
    }
    m_pTarget = pBest;
    if (!pBest) return false;
    me.SetTarget(static_cast<uint8_t>(u32BestSlot));
    return true;
}

bool CAIPilot::ProjectToScreen(const plat::Vec3& point, plat::Vec3& out) const {
    out = plat::Vec3TransformCoord(point, m_ChaseCamera.m_ViewMatrix);
    if (!(out.z > 0.0f)) return false;
    out = plat::Vec3TransformCoord(out, g_ProjectionMat);
    return true;
}

void CAIPilot::TrackTarget() {
    CShip& me = *m_pShip;
    CShip& target = *m_pTarget;
    plat::Vec3 aim = target.m_VecPosition;
    if (target.HasStatus(SHIP_STATUS_UNTARGETABLE)) {
        // A jammed target is seen only roughly where it is.
        plat::Vec3 offset{g_RandomTable.NextFloat(-1, 1), g_RandomTable.NextFloat(-1, 1),
                          g_RandomTable.NextFloat(-1, 1)};
        offset = plat::Vec3Normalize(offset) * Lerp(5.0f, 0.05f);
        if (PercentChance(50)) offset = offset * -1.0f;
        aim = aim + offset;
    }
    m_u16TargetStatus = target.m_u16Status;
    m_bDetour = m_bTargetInCone ? AvoidObstacle(aim, target.m_VecPosition) : 0;
    m_fTargetDistance = plat::Vec3Length(aim - me.m_VecPosition);

    m_bTargetBehind = ProjectToScreen(aim, m_VecProjectedAim) ? 0 : 1;
    m_VecProjectedAim.y = -m_VecProjectedAim.y;
    if (std::fabs(m_VecProjectedAim.x) >= SCREEN_EDGE || std::fabs(m_VecProjectedAim.y) >= SCREEN_EDGE) {
        m_bTargetOnScreen = 0;
    } else if (!m_bTargetBehind) {
        m_bTargetOnScreen = 1;
    }

    const plat::Vec3 dir = plat::Vec3Normalize(aim - me.m_VecPosition);
    m_bTargetInCone = Lerp(-0.5f, -0.9f) > plat::Vec3Dot(dir, me.GetDirection());
    m_bTargetFacingMe = Lerp(0.9f, 0.5f) < plat::Vec3Dot(dir, target.GetDirection());
    m_bUnderFire = m_bTargetFacingMe && g_Timer.GetElapsedMs() - target.m_u32LastFireMs < UNDER_FIRE_MS;
}

bool CAIPilot::AvoidObstacle(plat::Vec3& aim, const plat::Vec3& targetPosition) {
    if (!m_pHomeLevel) return false;
    const plat::Vec3 P = m_pShip->m_VecPosition;
    const plat::Vec3 s = targetPosition - P;
    const float D = m_fTargetDistance;
    float t = 100.0f;
    float rb = 0.0f;
    const CLevelObject* pBest = nullptr;
    for (auto it = m_pHomeLevel->LevelObjectsBegin(); it != m_pHomeLevel->LevelObjectsEnd(); ++it) {
        const CLevelObject& object = **it;
        const float R = object.m_CollisionObject.GetScaledRadius();
        const plat::Vec3& C = object.m_VecPosition;
        const float m = plat::Vec3Length(C - P) - R;
        if (!(m <= t && t <= D && R >= rb && (R <= 6.0f || D + 40.0f >= t))) continue;
        if (!RaySphereTest(P, s, C, 1.5f * R)) continue;
        pBest = &object;
        t = m;
        rb = R;
    }
    const float ss = plat::Vec3Dot(s, s);
    // With the aim at the ship itself there is no line to step off.
    if (!pBest || ss == 0.0f) return false;
    const plat::Vec3& C = pBest->m_VecPosition;
    const float B = plat::Vec3Dot(s, C - P) / ss;
    const plat::Vec3 n = plat::Vec3Normalize(P + s * B - C);
    aim = C + n * (2.5f * rb);
    return true;
}

bool CAIPilot::LeaveWell() {
    if (!m_pHomeLevel) return false;
    CShip& me = *m_pShip;
    const float fTop = me.m_fTopSpeed;
    if (!(fTop > 0.0f)) return false;
    const plat::Vec3 P = me.m_VecPosition;
    for (CPhysicEffectObject* pWell : m_pHomeLevel->m_PhysicObjects) {
        if (!pWell->IsActive()) continue;
        // The pull adds to the ship's velocity and nothing takes that back
        // but climbing away: from within the distance where the well's
        // escape speed is the ship's top speed it cannot get out at all.
        // Turning away twice as far out leaves room to do so, and a pilot
        // closing on the well adds the way it makes while it turns.
        const float fGM = pWell->m_fGravityConstant * pWell->m_Physics.m_fMass * me.m_Physics.m_fMass;
        const plat::Vec3 away = P - pWell->m_VecPosition;
        const float fDistance = plat::Vec3Length(away);
        if (fDistance == 0.0f) continue;
        const float fClosing = std::max(-plat::Vec3Dot(me.m_Physics.m_VecVelocity, away) / fDistance, 0.0f);
        const float fReach = WELL_REACH_MARGIN * 2.0f * fGM / (fTop * fTop) + fClosing * WELL_TURN_SECONDS;
        if (fDistance >= fReach) continue;
        FlyAtFullThrottleTowards(P + away / fDistance * fReach);
        return true;
    }
    return false;
}

bool CAIPilot::KeepInsideArena() {
    if (!m_pHomeLevel || !(m_pHomeLevel->m_fRadius > 0.0f)) return false;
    const float fRadius = m_pHomeLevel->m_fRadius;
    const plat::Vec3 P = m_pShip->m_VecPosition;
    const plat::Vec3 V = m_pShip->m_Physics.m_VecVelocity;
    // Outside the radius the hull drains away. A pilot that is out goes
    // back in; one whose way would take it near the edge before it could
    // turn round turns back while it is still inside. The way is the
    // ship's velocity, which lags its nose through a turn.
    const bool bOutside = plat::Vec3Dot(P, P) > fRadius * fRadius;
    const plat::Vec3 ahead = P + V * ARENA_TURN_SECONDS;
    const bool bHeadingOut = plat::Vec3Dot(V, P) > 0.0f;
    const float fTurnBack = ARENA_TURN_BACK * fRadius;
    if (!bOutside && !(bHeadingOut && plat::Vec3Dot(ahead, ahead) > fTurnBack * fTurnBack)) return false;
    FlyAtFullThrottleTowards({0.0f, 0.0f, 0.0f});
    return true;
}

bool CAIPilot::SteerClearOfShips() {
    CShip& me = *m_pShip;
    const plat::Vec3 P = me.m_VecPosition;
    const plat::Vec3 vP = me.m_Physics.m_VecVelocity;
    const float fMySpeed = plat::Vec3Length(vP);
    const float fMyRadius = me.m_Shield.m_CollisionObject.GetScaledRadius();
    float fSoonest = CONTACT_LOOKAHEAD_SECONDS;
    plat::Vec3 clear{};
    float fMeetingSpeed = 0.0f;
    bool bFound = false;
    for (uint32_t slot = 0; slot < SHIP_SLOTS; ++slot) {
        CShip* pShip = LevelGetShip(slot);
        if (!IsRival(me, pShip)) continue;
        const plat::Vec3 vQ = pShip->m_Physics.m_VecVelocity;
        // A touch costs by the difference of the two speeds; one the
        // shield takes whole is no reason to turn.
        const float fCost = CShield::ContactDamage(plat::Vec3Length(vQ), fMySpeed);
        if (fCost <= me.m_Shield.m_fEnergy) continue;
        const plat::Vec3 r = pShip->m_VecPosition - P;
        const plat::Vec3 w = vQ - vP;
        const float ww = plat::Vec3Dot(w, w);
        const float tc = ww > 0.0f ? std::clamp(-plat::Vec3Dot(r, w) / ww, 0.0f, fSoonest) : 0.0f;
        if (tc >= fSoonest && bFound) continue;
        const plat::Vec3 miss = r + w * tc;
        const float fReach = CONTACT_MARGIN * (fMyRadius + pShip->m_Shield.m_CollisionObject.GetScaledRadius());
        const float fMiss = plat::Vec3Length(miss);
        if (fMiss >= fReach) continue;
        // Pass on the side it would pass anyway; dead ahead, to the right.
        const plat::Vec3 right{me.m_WorldMatrix.m[0][0], me.m_WorldMatrix.m[0][1], me.m_WorldMatrix.m[0][2]};
        const plat::Vec3 side = fMiss > 0.0f ? miss / fMiss : right;
        clear = pShip->m_VecPosition + vQ * tc - side * fReach;
        // Both pilots foresee the touch alike and meet at the speed between
        // theirs; chasing each other's speeds would only swap them.
        fMeetingSpeed = (plat::Vec3Length(vQ) + fMySpeed) * 0.5f;
        fSoonest = tc;
        bFound = true;
    }
    if (!bFound) return false;
    // Beside it, and at its speed: should they touch after all, the touch
    // costs little.
    SteerTowards(clear);
    HoldThrottleAt(fMeetingSpeed);
    return true;
}

void CAIPilot::SteerTowards(const plat::Vec3& point) {
    // Behind the pilot, the hardest turn towards it.
    plat::Vec3 onScreen = plat::Vec3TransformCoord(point, m_ChaseCamera.m_ViewMatrix);
    if (onScreen.z > 0.0f) {
        onScreen = plat::Vec3TransformCoord(onScreen, g_ProjectionMat);
    } else {
        const float fLength = std::sqrt(onScreen.x * onScreen.x + onScreen.y * onScreen.y);
        onScreen = fLength > 0.0f ? onScreen / fLength : plat::Vec3{1.0f, 0.0f, 0.0f};
    }
    m_fSteerX = (std::clamp(onScreen.x, -1.0f, 1.0f) + 1.0f) * 0.5f;
    m_fSteerY = (std::clamp(-onScreen.y, -1.0f, 1.0f) + 1.0f) * 0.5f;
    m_fSteerRateX = m_fSteerRateY = 0.0f;
}

void CAIPilot::FlyAtFullThrottleTowards(const plat::Vec3& point) {
    SteerTowards(point);
    HoldThrottleAt(m_pShip->m_fTopSpeed);
    // The key as well: a network peer's copy of the ship takes its pilot's
    // keys, not a throttle set here, and the key opens the throttle faster
    // than the ship's speed can follow it.
    HoldKey(GAME_ACTION_THROTTLE_ACCELERATE);
    m_bCheckHoldsThrottleKey = 1;
}

void CAIPilot::HoldThrottleAt(float fSpeed) {
    m_pShip->SetThrottle(fSpeed);
    ReleaseKey(GAME_ACTION_THROTTLE_ACCELERATE);
    ReleaseKey(GAME_ACTION_THROTTLE_DECELERATE);
    ReleaseKey(GAME_ACTION_THROTTLE_MATCH_TARGET);
}

void CAIPilot::RandomSteering(float fLow, float fHigh) {
    m_fSteerX = g_RandomTable.NextFloat(fLow, fHigh);
    m_fSteerY = g_RandomTable.NextFloat(fLow, fHigh);
}

bool CAIPilot::Steer() {
    const uint32_t u32Ms = g_Game.m_u32FrameMs;
    const bool bTimerRuns = m_u32SteerTimer > 0;
    // A frame longer than the time left ends the steering step; it never
    // wraps round into one that lasts for days.
    m_u32SteerTimer -= std::min(m_u32SteerTimer, u32Ms);

    if (m_s32Mode == AI_MODE_EVADE) {
        if (bTimerRuns) return false;
        plat::Vec3 point = m_pShip->GetDirection() * 4.0f;
        plat::Vec3 onScreen;
        if (AvoidObstacle(point, point)) {
            ProjectToScreen(point, onScreen);
            m_fSteerX = onScreen.x;
            m_fSteerY = onScreen.y;
        } else {
            RandomSteering(0.0f, 1.0f);
        }
        m_u32SteerTimer = static_cast<uint32_t>(RandomInt(100, 400));
        return false;
    }

    if (bTimerRuns) {
        m_fSteerX += m_fSteerRateX * static_cast<float>(u32Ms);
        m_fSteerY += m_fSteerRateY * static_cast<float>(u32Ms);
        return false;
    }

    const bool bJink =
        m_bTargetOnScreen ? (m_u16TargetStatus & SHIP_STATUS_UNTARGETABLE) && Lerp(100, 0) >= 90.0f
                          : (m_u16TargetStatus & SHIP_STATUS_RADAR_HIDDEN) && !Roll(m_bUnderFire ? 80.0f : 25.0f);
    if (bJink) {
        RandomSteering(0.0f, 1.0f);
        m_u32SteerTimer = LerpTime(400, 150);
        m_fSteerRateX = m_fSteerRateY = 0.0f;
        return false;
    }

    if (m_fDodgeDistance != 0.0f) {
        if (m_fDodgeDistance > m_fTargetDistance && !m_bTargetOnScreen && PercentChance(60)) {
            if (!Roll(70)) {
                RandomSteering(0.0f, 1.0f);
                m_u32SteerTimer = LerpTime(200, 500);
            } else {
                RandomSteering(0.45f, 0.55f);
                m_u32SteerTimer = LerpTime(100, 50);
            }
            m_fSteerRateX = m_fSteerRateY = 0.0f;
            return false;
        }
        m_fDodgeDistance = 0.0f;
    }

    bool bCloseBehind = false;
    if (m_bTargetBehind && m_fTargetDistance < 75.0f && PercentChance(50)) {
        bCloseBehind = true;
        m_fDodgeDistance = 50.0f;
    }

    // Track: head for the aim point, a good pilot leading a target that
    // crosses the screen.
    const float fNewX = m_VecProjectedAim.x;
    const float fNewY = m_VecProjectedAim.y;
    m_fSteerRateX = m_bTargetInCone ? Lerp((fNewX - m_fSteerX) * 0.04f, 0) : 0.0f;
    m_fSteerRateY = m_bTargetInCone ? Lerp((fNewY - m_fSteerY) * 0.04f, 0) : 0.0f;
    float x = fNewX + m_fSteerRateX;
    float y = fNewY + m_fSteerRateY;
    const uint32_t g = LerpTime(100, 0);
    m_u32SteerTimer = g;
    if (g == 0) {
        // A pilot this quick decides again next time; no drift to spread.
        m_fSteerRateX = m_fSteerRateY = 0.0f;
    } else {
        m_fSteerRateX = -m_fSteerRateX / static_cast<float>(g) + Lerp(0.001f, 0);
        m_fSteerRateY = -m_fSteerRateY / static_cast<float>(g) + Lerp(0.001f, 0);
    }
    m_bSteerDrift = 1;

    const float fLength = std::sqrt(x * x + y * y);
    if (fLength > 1.0f) {
        x /= fLength;
        y /= fLength;
    }
    m_fSteerX = (x + 1.0f) * 0.5f;
    m_fSteerY = (y + 1.0f) * 0.5f;
    return bCloseBehind;
}
