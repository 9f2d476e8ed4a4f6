#include "Networking/NetAbilityFollow.h"

#include <algorithm>

#include "Ships/Extra.h"
#include "Ships/Ship.h"

namespace {

void Track(NetAbilityTrack& track, const CExtra* pAbility, uint32_t u32StepMs) {
    const bool bRunning = pAbility && pAbility->IsRunning();
    if (bRunning && !track.bRunning) track.u32StartedMs = u32StepMs;
    if (!bRunning && track.bRunning) {
        track.u32EndedMs = u32StepMs;
        track.bEnded = 1;
    }
    track.bRunning = bRunning;
}

// How long before the moment given a clock reading was, negative after it.
int32_t Before(uint32_t u32Ms, uint32_t u32Moment) { return static_cast<int32_t>(u32Moment - u32Ms); }

// Started when the host's ran it and this copy's did not: the meter the
// host's paid from is not known here, so it is taken to hold the least
// that starts it. Nor does this copy's other ability hold it back: which
// of the two a copy started first goes by when each press reached it, and
// the host's runs both.
void Follow(NetAbilityTrack& track, CShip& ship, CExtra* pAbility, float& fMeter, bool bHostRuns, uint32_t u32HostMs,
            bool bSpecial) {
    if (!pAbility || bHostRuns == pAbility->IsRunning()) return;
    const int32_t s32Margin = static_cast<int32_t>(NET_ABILITY_MARGIN_MS);
    if (bHostRuns) {
        // Ended here since that moment: it ran then.
        if (track.bEnded && Before(track.u32EndedMs, u32HostMs) <= s32Margin) return;
        fMeter = std::max(fMeter, pAbility->m_fMin);
        if (bSpecial) {
            ship.StartSpecial();
        } else {
            pAbility->Activate();
        }
        return;
    }
    // Started here about then or later: the host's press came after it.
    if (Before(track.u32StartedMs, u32HostMs) < s32Margin) return;
    pAbility->Deactivate(false);
}

}  // namespace

uint8_t NetAbilityStatusBits(const CShip& ship) {
    return static_cast<uint8_t>((ship.IsExtraRunning() ? NET_STATUS_EXTRA_RUNNING : 0) |
                                (ship.IsSpecialRunning() ? NET_STATUS_SPECIAL_RUNNING : 0));
}

void NetTrackAbilities(NetPlayerRecord& record, const CShip& ship, uint32_t u32StepMs) {
    Track(record.m_Extra, ship.m_pExtra.get(), u32StepMs);
    Track(record.m_Special, ship.m_pSpecial.get(), u32StepMs);
}

void NetFollowAbilities(NetPlayerRecord& record, CShip& ship, uint8_t u8Status, uint32_t u32HostMs) {
    Follow(record.m_Extra, ship, ship.m_pExtra.get(), ship.m_fExtraEnergy, (u8Status & NET_STATUS_EXTRA_RUNNING) != 0,
           u32HostMs, false);
    Follow(record.m_Special, ship, ship.m_pSpecial.get(), ship.m_fSpecialMeter,
           (u8Status & NET_STATUS_SPECIAL_RUNNING) != 0, u32HostMs, true);
}
