/*
 * Lets the picture move smoothly between two steps of the match without changing the match itself.
 * KeepPosesBeforeStep records where everything stands, the step then moves it, BeginDrawBlend
 * overwrites the live matrices and positions with a mix of both places, and EndDrawBlend restores
 * them after drawing. The records hold plain pointers into the objects, so these must stay good
 * until the list is next rebuilt.
 */
#include <cmath>

#include "Display/DrawBlend.h"
#include "Ships/Ship.h"
#include "World/Level.h"
#include "World/LevelObject.h"

namespace {

// Farther than this in one step is a leap, not a flight: nothing flies
// 1,250 units a second.
constexpr float LEAP_PER_STEP_SQ = 20.0f * 20.0f;

// Mixes element by element: from 10 to 14 at 0.25 gives 11.
plat::Matrix Blend(const plat::Matrix& from, const plat::Matrix& to, float fAlpha) {
    plat::Matrix blended;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) blended.m[r][c] = from.m[r][c] + (to.m[r][c] - from.m[r][c]) * fAlpha;
    return blended;
}

plat::Vec3 Place(const plat::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

void CLevel::KeepPose(plat::Matrix& world, plat::Matrix* pFinal, plat::Vec3* pPosition) {
    DrawnPose pose{};
    pose.pWorld = &world;
    pose.pFinal = pFinal;
    pose.pPosition = pPosition;
    pose.before = world;
    if (pFinal) pose.beforeFinal = *pFinal;
    if (pPosition) pose.beforePosition = *pPosition;
    m_DrawnPoses.push_back(pose);
}

void CLevel::KeepPosesBeforeStep() {
    // Must come first: a blend still running would be recorded as the true place, and clearing the
    // list would lose the poses needed to undo it.
    EndDrawBlend();
    m_DrawnPoses.clear();
    for (ShipSlot& slot : m_ShipSlots) {
        if (slot.m_bFree) continue;
        CShip& ship = slot.m_Ship;
        KeepPose(ship.m_WorldMatrix, &ship.m_FinalMatrix, &ship.m_VecPosition);
        KeepPose(ship.m_Shield.m_WorldMatrix, nullptr, &ship.m_Shield.m_VecPosition);
        // The muzzle flashes and beams stand on their muzzles.
        for (CWeapon& weapon : ship.m_Weapons)
            for (plat::Matrix& muzzle : weapon.m_MuzzleMatrix) KeepPose(muzzle, nullptr, nullptr);
    }
    for (CLevelObject* pObject : m_LevelObjects) {
        if (!pObject->m_bRemoved) KeepPose(pObject->m_WorldMatrix, &pObject->m_FinalMatrix, &pObject->m_VecPosition);
    }
    // A shot launched during the coming step has no record here, so it is drawn where it is.
    for (CProjectile* pProjectile : m_LiveProjectiles) {
        KeepPose(pProjectile->m_WorldMatrix, nullptr, &pProjectile->m_VecPosition);
    }
}

void CLevel::BeginDrawBlend(float fAlpha) {
    // At 1 the objects already stand where they should be drawn. The negated test also turns away
    // a NaN, which would otherwise spread into every blended matrix.
    if (m_bDrawBlended || !(fAlpha < 1.0f)) return;
    if (fAlpha < 0.0f) fAlpha = 0.0f;
    m_bDrawBlended = true;
    g_fLevelDrawBlend = fAlpha;
    for (DrawnPose& pose : m_DrawnPoses) {
        pose.after = *pose.pWorld;
        if (pose.pFinal) pose.afterFinal = *pose.pFinal;
        if (pose.pPosition) pose.afterPosition = *pose.pPosition;
        const plat::Vec3 moved = Place(pose.after) - Place(pose.before);
        // The world matrix's move decides for the final matrix and position too. A move of 20
        // units gives 400 and is blended; one of 21 gives 441 and is left alone.
        pose.bBlended = plat::Vec3LengthSq(moved) <= LEAP_PER_STEP_SQ;
        if (!pose.bBlended) continue;
        *pose.pWorld = Blend(pose.before, pose.after, fAlpha);
        if (pose.pFinal) *pose.pFinal = Blend(pose.beforeFinal, pose.afterFinal, fAlpha);
        if (pose.pPosition)
            *pose.pPosition = pose.beforePosition + (pose.afterPosition - pose.beforePosition) * fAlpha;
    }
}

void CLevel::EndDrawBlend() {
    if (!m_bDrawBlended) return;
    m_bDrawBlended = false;
    g_fLevelDrawBlend = 1.0f;
    // The saved values are copied back rather than computed, so no rounding error reaches the next
    // step.
    for (DrawnPose& pose : m_DrawnPoses) {
        if (!pose.bBlended) continue;
        *pose.pWorld = pose.after;
        if (pose.pFinal) *pose.pFinal = pose.afterFinal;
        if (pose.pPosition) *pose.pPosition = pose.afterPosition;
    }
}
