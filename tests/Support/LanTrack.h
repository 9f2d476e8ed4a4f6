#pragma once
// How LAN clients draw the ships they are told of, against where their host
// has them: a seeded fight of a host and three clients on "End of Space",
// computer pilots flying every ship, the copies linked through the tests'
// relay and now and then stopped. Shared by the test and the benchmark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Support/ForkedLanMatch.h"

// One copy stopping: client c (the host for -1) at that moment of the
// fight, for that long.
struct LanStall {
    int copy;
    uint32_t u32AtMs;
    uint32_t u32ForMs;
};

struct LanTrackFigures {
    std::string strError;
    // The most a remote ship on a client moved in one frame, as a share of
    // its speed times the frame's length, and the frames above 1.5.
    float fWorstMoveShare = 0.0f;
    int fastFrames = 0;
    std::string strWorstMove;
    // The most a remote ship turned in a frame beyond its host's turn then.
    float fWorstTurnExcessDeg = -180.0f;
    int sharpFrames = 0;
    std::string strWorstTurn;
    // Outright placements, and those neither at a ship's coming (or coming
    // back) nor after a stall.
    int placements = 0;
    int strayPlacements = 0;
    std::string strStray;
    // The host's ships that leapt more than 50 units in a frame alive.
    int hostJumps = 0;
    // The clients' drawn ships against the host's at the same moment, units,
    // the 3 s after a ship's coming and every stall aside.
    std::vector<float> drifts;
    float fDriftP90 = 0.0f;
    float fDriftP99 = 0.0f;
    float fDriftMax = 0.0f;
    // The longest one ship on one client stayed more than 50 units off.
    uint32_t u32LongestOffMs = 0;
    std::string strLongestOff;
    // The longest a client's copy of a remote ship ran its extra or its
    // special while the host's did not, or not while the host's did.
    uint32_t u32LongestAbilityApartMs = 0;
    std::string strAbilityApart;
    // The longest a client's clock moved on in one frame that was no stall.
    uint32_t u32LongestClientFrameMs = 0;
    // For each stall, how long after the copy went on every ship on every
    // client was back within 5 units of the host's (and stayed so a second),
    // 3000 for not within 3 s.
    std::vector<uint32_t> catchUpMs;

    // Another fight's figures joined to these.
    void Add(const LanTrackFigures& other);
    std::string Text() const;
};

namespace lan_track {

inline float Length(const plat::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

inline float AngleDeg(const plat::Vec3& a, const plat::Vec3& b) {
    const float fCos = (a.x * b.x + a.y * b.y + a.z * b.z) / std::max(Length(a) * Length(b), 1e-12f);
    return std::acos(std::clamp(fCos, -1.0f, 1.0f)) * 57.29578f;
}

inline float Percentile(std::vector<float> values, float fShare) {
    if (values.empty()) return 0.0f;
    const size_t n = std::min(values.size() - 1, static_cast<size_t>(fShare * static_cast<float>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(n), values.end());
    return values[n];
}

}  // namespace lan_track

// Plays u32GameMs of the seeded fight at the frame length over the links
// given, with the stalls given; the game must be started (not in a match)
// on the fake clock given.
inline LanTrackFigures PlayLanTrack(plat::FakeClock& clock, uint32_t u32FrameMs, uint32_t u32GameMs,
                                    const LanLink& link, const std::vector<LanStall>& stalls = {}) {
    constexpr size_t kClients = 3;
    LanTrackFigures figures;
    ForkedLanMatch match(clock, u32FrameMs, kClients);
    figures.strError = match.Start({50, 70, 90}, true);
    if (!figures.strError.empty()) return figures;
    match.SetLinks(link);
    // The clients' clocks settle on the host's, and the computers take the
    // players' ships.
    // A leap on the host in the settling's last second lands on the clients
    // only after it: it is taken as one at the fight's start.
    constexpr float fJumpUnits = 50.0f;
    std::array<bool, LEVEL_SHIP_SLOTS> leaptBefore{};
    LanView settling = ViewOfThisCopy(false);
    for (int n = 0; n < 2000 / static_cast<int>(u32FrameMs); ++n) {
        match.Frames();
        const LanView now = ViewOfThisCopy(false);
        for (uint32_t id = 0; id < LEVEL_SHIP_SLOTS; ++id)
            if (static_cast<uint32_t>(n) * u32FrameMs >= 1000 && settling.ships[id].bAlive && now.ships[id].bAlive &&
                lan_track::Length(now.ships[id].drawn - settling.ships[id].drawn) > fJumpUnits)
                leaptBefore[id] = true;
        settling = now;
    }
    std::array<uint8_t, kClients> own{};
    for (size_t c = 0; c < kClients; ++c) own[c] = match.ClientSlot(c);
    // Every frame's views: the host's and each client's, at the same moment.
    std::vector<LanView> host;
    std::vector<std::vector<LanView>> clients;
    std::vector<bool> stalledFrame;
    size_t uNextStall = 0;
    for (uint32_t u32Played = 0; u32Played < u32GameMs && !match.ClientLost(); u32Played += u32FrameMs) {
        if (uNextStall < stalls.size() && u32Played >= stalls[uNextStall].u32AtMs) {
            match.Stall(stalls[uNextStall].copy, stalls[uNextStall].u32ForMs);
            ++uNextStall;
        }
        clients.push_back(match.Frames());
        stalledFrame.push_back(match.Stalled());
        host.push_back(ViewOfThisCopy(false));
    }
    if (match.ClientLost()) figures.strError = "a client's copy of the game ended";
    const float fFrameSeconds = static_cast<float>(u32FrameMs) * 0.001f;
    const auto msOf = [&](size_t k) { return static_cast<uint32_t>(k) * u32FrameMs; };
    // Within a second of a stall's end, or in it, for placements; in it or
    // within 1 s of its end for the drift.
    const auto nearStall = [&](size_t k) {
        for (const LanStall& stall : stalls)
            if (msOf(k) + u32FrameMs >= stall.u32AtMs && msOf(k) < stall.u32AtMs + stall.u32ForMs + 1000) return true;
        return false;
    };
    // The host's turn in the frames a link's delay apart from this one.
    const size_t uWindow = (link.u32DelayMs + link.u32JitterMs) / u32FrameMs + 1;
    const auto hostTurn = [&](size_t k, uint32_t id) {
        float fMost = 0.0f;
        for (size_t j = k > uWindow ? k - uWindow : 1; j <= std::min(k + uWindow, host.size() - 1); ++j)
            if (host[j - 1].ships[id].bAlive && host[j].ships[id].bAlive)
                fMost = std::max(fMost, lan_track::AngleDeg(host[j - 1].ships[id].forward, host[j].ships[id].forward));
        return fMost;
    };
    // A ship that jumps (an ability's leap across the arena) is placed on
    // the clients where the host's landed, up to a second later over a
    // slow link; until then a client has it where it was.
    std::array<std::vector<uint32_t>, LEVEL_SHIP_SLOTS> hostJumpsMs;
    for (uint32_t id = 0; id < LEVEL_SHIP_SLOTS; ++id)
        if (leaptBefore[id]) hostJumpsMs[id].push_back(0);
    for (size_t k = 1; k < host.size(); ++k)
        for (uint32_t id = 0; id < LEVEL_SHIP_SLOTS; ++id)
            if (host[k - 1].ships[id].bAlive && host[k].ships[id].bAlive &&
                lan_track::Length(host[k].ships[id].drawn - host[k - 1].ships[id].drawn) > fJumpUnits) {
                hostJumpsMs[id].push_back(msOf(k));
                ++figures.hostJumps;
            }
    const auto hostJumpedWithin = [&](size_t k, uint32_t id, uint32_t u32Ms) {
        for (const uint32_t u32At : hostJumpsMs[id])
            if (u32At <= msOf(k) && msOf(k) - u32At < u32Ms) return true;
        return false;
    };
    constexpr uint32_t u32SettleMs = 3000;
    std::vector<float> drifts;
    // drift[k]: the worst remote ship on any client in frame k, -1 if none.
    std::vector<float> worstAt(host.size(), -1.0f);
    for (size_t c = 0; c < kClients; ++c) {
        std::array<uint32_t, LEVEL_SHIP_SLOTS> cameMs{};
        std::array<uint32_t, LEVEL_SHIP_SLOTS> offSinceMs{};
        std::array<bool, LEVEL_SHIP_SLOTS> off{};
        std::array<uint32_t, LEVEL_SHIP_SLOTS> placedMs{};
        std::array<uint32_t, LEVEL_SHIP_SLOTS> apartSinceMs{};
        std::array<bool, LEVEL_SHIP_SLOTS> apart{};
        for (size_t k = 1; k < host.size(); ++k) {
            if (!stalledFrame[k] && !stalledFrame[k - 1] && !nearStall(k))
                figures.u32LongestClientFrameMs = std::max(figures.u32LongestClientFrameMs,
                                                           clients[k][c].u32ClockMs - clients[k - 1][c].u32ClockMs);
            for (uint32_t id = 0; id < LEVEL_SHIP_SLOTS; ++id) {
                if (id == own[c]) continue;
                const LanShipView& before = clients[k - 1][c].ships[id];
                const LanShipView& now = clients[k][c].ships[id];
                const LanShipView& onHost = host[k].ships[id];
                const bool bCame = !(before.bAlive && before.bPlaced) || !host[k - 1].ships[id].bAlive;
                if (bCame) cameMs[id] = msOf(k);
                const bool bHostJumped = hostJumpedWithin(k, id, 1000);
                if (now.u32Placements != before.u32Placements) {
                    figures.placements += static_cast<int>(now.u32Placements - before.u32Placements);
                    placedMs[id] = msOf(k);
                    if (!bCame && !nearStall(k) && !bHostJumped) {
                        ++figures.strayPlacements;
                        char text[160];
                        std::snprintf(text, sizeof text, "client %zu placed ship %u at %u ms, %.1f units off the host's",
                                      c, id, msOf(k), lan_track::Length(now.drawn - onHost.drawn));
                        figures.strStray = text;
                    }
                }
                if (!before.bAlive || !now.bAlive || !now.bPlaced || !onHost.bAlive || bCame) {
                    off[id] = apart[id] = false;
                    continue;
                }
                if (now.u8Abilities != onHost.u8Abilities && !stalledFrame[k] && !nearStall(k)) {
                    if (!apart[id]) apartSinceMs[id] = msOf(k);
                    apart[id] = true;
                    const uint32_t u32Apart = msOf(k) - apartSinceMs[id] + u32FrameMs;
                    if (u32Apart > figures.u32LongestAbilityApartMs) {
                        figures.u32LongestAbilityApartMs = u32Apart;
                        char text[160];
                        std::snprintf(text, sizeof text, "client %zu: ship %u from %u ms (abilities %u here, %u on the host)",
                                      c, id, apartSinceMs[id], now.u8Abilities, onHost.u8Abilities);
                        figures.strAbilityApart = text;
                    }
                } else {
                    apart[id] = false;
                }
                // Off by the host's jump until its snapshot comes, as a
                // client cannot know of it sooner.
                const bool bJumpOnItsWay = hostJumpedWithin(k, id, std::min(1000u, msOf(k) - placedMs[id]));
                const float fDrift = lan_track::Length(now.drawn - onHost.drawn);
                if (!stalledFrame[k] && !bJumpOnItsWay) worstAt[k] = std::max(worstAt[k], fDrift);
                if (stalledFrame[k] || stalledFrame[k - 1] || now.u32Placements != before.u32Placements) continue;
                if (nearStall(k)) continue;
                const float fMoved = lan_track::Length(now.drawn - before.drawn);
                const auto hostMoved = [&](size_t j) {
                    return lan_track::Length(host[j].ships[id].drawn - host[j - 1].ships[id].drawn);
                };
                // The host's jump is no leave for a client's copy to leap
                // unplaced: it lands only by the host's snapshot, and until
                // then flies on as the host's flew the frame before.
                const float fHostMoved = hostMoved(k) <= fJumpUnits ? hostMoved(k)
                                         : k >= 2 && hostMoved(k - 1) <= fJumpUnits ? hostMoved(k - 1)
                                                                                     : 0.0f;
                const float fAllowed = std::max(std::max(before.fSpeed, now.fSpeed) * fFrameSeconds, fHostMoved);
                const float fShare = fAllowed > 0.0f ? fMoved / fAllowed : (fMoved > 0.0f ? 1e9f : 0.0f);
                if (fShare > 1.5f) ++figures.fastFrames;
                if (fShare > figures.fWorstMoveShare) {
                    figures.fWorstMoveShare = fShare;
                    char text[160];
                    std::snprintf(text, sizeof text, "client %zu: ship %u moved %.3f units at %.1f units/s at %u ms", c,
                                  id, fMoved, now.fSpeed, msOf(k));
                    figures.strWorstMove = text;
                }
                const float fTurnExcess = lan_track::AngleDeg(before.forward, now.forward) - hostTurn(k, id);
                if (fTurnExcess > 5.0f) ++figures.sharpFrames;
                if (fTurnExcess > figures.fWorstTurnExcessDeg) {
                    figures.fWorstTurnExcessDeg = fTurnExcess;
                    char text[160];
                    std::snprintf(text, sizeof text, "client %zu: ship %u turned %.2f deg beyond its host's at %u ms", c,
                                  id, fTurnExcess, msOf(k));
                    figures.strWorstTurn = text;
                }
                if (msOf(k) - cameMs[id] < u32SettleMs || bJumpOnItsWay) {
                    off[id] = false;
                    continue;
                }
                drifts.push_back(fDrift);
                if (fDrift > 50.0f) {
                    if (!off[id]) offSinceMs[id] = msOf(k);
                    off[id] = true;
                    const uint32_t u32Off = msOf(k) - offSinceMs[id] + u32FrameMs;
                    if (u32Off > figures.u32LongestOffMs) {
                        figures.u32LongestOffMs = u32Off;
                        figures.strLongestOff = "client " + std::to_string(c) + ": ship " + std::to_string(id) +
                                                " from " + std::to_string(offSinceMs[id]) + " ms";
                    }
                } else {
                    off[id] = false;
                }
            }
        }
    }
    // Back is within 5 units and holding there a second: a ship can pass
    // through on its way off.
    const size_t kHold = 1000 / u32FrameMs;
    for (const LanStall& stall : stalls) {
        const uint32_t u32WentOn = stall.u32AtMs + stall.u32ForMs;
        const size_t kOn = u32WentOn / u32FrameMs;
        const size_t kEnd = std::min(host.size(), static_cast<size_t>((u32WentOn + 3000) / u32FrameMs));
        size_t kBack = kEnd;
        for (size_t k = kOn, kGood = kOn; k < kEnd && kBack == kEnd; ++k) {
            if (stalledFrame[k] || worstAt[k] > 5.0f) kGood = k + 1;
            if (k + 1 - kGood >= kHold) kBack = kGood;
        }
        figures.catchUpMs.push_back(kBack >= kEnd ? 3000 : msOf(kBack) - std::min(msOf(kBack), u32WentOn));
    }
    LanTrackFigures sampled;
    sampled.drifts = std::move(drifts);
    figures.Add(sampled);
    return figures;
}

inline void LanTrackFigures::Add(const LanTrackFigures& other) {
    if (strError.empty()) strError = other.strError;
    if (other.fWorstMoveShare > fWorstMoveShare) {
        fWorstMoveShare = other.fWorstMoveShare;
        strWorstMove = other.strWorstMove;
    }
    if (other.fWorstTurnExcessDeg > fWorstTurnExcessDeg) {
        fWorstTurnExcessDeg = other.fWorstTurnExcessDeg;
        strWorstTurn = other.strWorstTurn;
    }
    u32LongestClientFrameMs = std::max(u32LongestClientFrameMs, other.u32LongestClientFrameMs);
    if (other.u32LongestAbilityApartMs > u32LongestAbilityApartMs) {
        u32LongestAbilityApartMs = other.u32LongestAbilityApartMs;
        strAbilityApart = other.strAbilityApart;
    }
    if (other.u32LongestOffMs > u32LongestOffMs) {
        u32LongestOffMs = other.u32LongestOffMs;
        strLongestOff = other.strLongestOff;
    }
    if (!other.strStray.empty()) strStray = other.strStray;
    fastFrames += other.fastFrames;
    sharpFrames += other.sharpFrames;
    placements += other.placements;
    strayPlacements += other.strayPlacements;
    hostJumps += other.hostJumps;
    catchUpMs.insert(catchUpMs.end(), other.catchUpMs.begin(), other.catchUpMs.end());
    drifts.insert(drifts.end(), other.drifts.begin(), other.drifts.end());
    fDriftMax = drifts.empty() ? 0.0f : *std::max_element(drifts.begin(), drifts.end());
    fDriftP90 = lan_track::Percentile(drifts, 0.9f);
    fDriftP99 = lan_track::Percentile(drifts, 0.99f);
}

inline std::string LanTrackFigures::Text() const {
    char text[512];
    std::snprintf(text, sizeof text,
                  "drift p90 %.2f p99 %.2f max %.2f (%zu samples), longest above 50 units %u ms; worst move %.2f x "
                  "speed (%d frames above 1.5), worst turn %.2f deg beyond the host's (%d frames above 5); "
                  "placements %d (%d stray, %d leaps on the host); abilities apart from the host's up to %u ms; "
                  "longest client frame %u ms",
                  fDriftP90, fDriftP99, fDriftMax, drifts.size(), u32LongestOffMs, fWorstMoveShare, fastFrames,
                  fWorstTurnExcessDeg, sharpFrames, placements, strayPlacements, hostJumps, u32LongestAbilityApartMs,
                  u32LongestClientFrameMs);
    std::string strText = text;
    if (!strAbilityApart.empty()) strText += " (" + strAbilityApart + ")";
    if (!catchUpMs.empty()) {
        strText += "; caught up after stalls in";
        for (uint32_t u32Ms : catchUpMs) strText += " " + std::to_string(u32Ms);
        strText += " ms";
    }
    return strText;
}
