#pragma once
// How a LAN client draws the ships it is told of, against where its host
// has them: a seeded fight of three computer pilots, the host and the
// client drawing frames of one length. Shared by the test and the benchmark
// that compare frame lengths.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Support/ForkedLanMatch.h"

struct LanTrackFigures {
    std::string strError;
    // The most a remote ship on the client moved in one frame, as a share
    // of its speed times the frame's length, and the frames above 1.5.
    float fWorstMoveShare = 0.0f;
    int fastFrames = 0;
    std::string strWorstMove;
    // The client's drawn ships against the host's at the same clock, units.
    std::vector<float> drifts;
    float fDriftMedian = 0.0f;
    float fDriftP90 = 0.0f;
    float fDriftMax = 0.0f;

    // Another fight's figures joined to these.
    void Add(const LanTrackFigures& other);
};

namespace lan_track {

inline float Length(const plat::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The host's drawn ship at a clock between two of its frames; false when
// it was not alive at both.
inline bool HostDrawnAt(const std::vector<LanView>& host, uint32_t u32Ms, uint32_t id, plat::Vec3& at) {
    const auto after = std::lower_bound(host.begin(), host.end(), u32Ms,
                                        [](const LanView& v, uint32_t ms) { return v.u32ClockMs < ms; });
    if (after == host.end() || after == host.begin()) return false;
    const LanView& b = *after;
    const LanView& a = *(after - 1);
    if (!a.ships[id].bAlive || !b.ships[id].bAlive) return false;
    const float t = static_cast<float>(u32Ms - a.u32ClockMs) / static_cast<float>(b.u32ClockMs - a.u32ClockMs);
    at = a.ships[id].drawn + (b.ships[id].drawn - a.ships[id].drawn) * t;
    return true;
}

inline float Percentile(std::vector<float>& values, float fShare) {
    if (values.empty()) return 0.0f;
    const size_t n = std::min(values.size() - 1, static_cast<size_t>(fShare * static_cast<float>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(n), values.end());
    return values[n];
}

}  // namespace lan_track

// Plays u32GameMs of the seeded fight at the frame length; the game must
// be started (not in a match) on the fake clock given.
inline LanTrackFigures PlayLanTrack(plat::FakeClock& clock, uint32_t u32FrameMs, uint32_t u32GameMs) {
    LanTrackFigures figures;
    ForkedLanMatch match(clock, u32FrameMs);
    figures.strError = match.Start({50, 70, 90});
    if (!figures.strError.empty()) return figures;
    const uint8_t u8ClientId = g_Game.m_NetSocket.m_Slots[1].m_u8ShipSlot;
    std::vector<LanView> client, host;
    for (uint32_t u32Played = 0; u32Played < u32GameMs && !match.ClientLost(); u32Played += u32FrameMs) {
        client.push_back(match.BothFrames());
        host.push_back(ViewOfThisCopy(false));
    }
    if (match.ClientLost()) figures.strError = "the client's copy of the game ended";
    const float fFrameSeconds = static_cast<float>(u32FrameMs) * 0.001f;
    std::vector<float> drifts;
    // A ship that has just appeared on the client (placed by its first
    // snapshot, or brought back) settles into its flight for a moment first.
    constexpr uint32_t u32SettleMs = 500;
    std::array<uint32_t, LEVEL_SHIP_SLOTS> appearedMs{};
    for (size_t k = 1; k < client.size(); ++k) {
        for (uint32_t id = 0; id < LEVEL_SHIP_SLOTS; ++id) {
            if (id == u8ClientId) continue;
            const LanShipView& before = client[k - 1].ships[id];
            const LanShipView& now = client[k].ships[id];
            if (!(before.bAlive && before.bPlaced)) appearedMs[id] = client[k].u32ClockMs;
            if (!before.bAlive || !now.bAlive || !before.bPlaced || !now.bPlaced) continue;
            if (client[k].u32ClockMs - appearedMs[id] < u32SettleMs) continue;
            const float fMoved = lan_track::Length(now.drawn - before.drawn);
            // Its speed: the flight's, or the host's copy's way over the
            // frame where that is more (a push adds to the flight).
            plat::Vec3 from, to;
            float fHostMoved = 0.0f;
            if (lan_track::HostDrawnAt(host, client[k - 1].u32ClockMs, id, from) &&
                lan_track::HostDrawnAt(host, client[k].u32ClockMs, id, to))
                fHostMoved = lan_track::Length(to - from);
            const float fAllowed = std::max(std::max(before.fSpeed, now.fSpeed) * fFrameSeconds, fHostMoved);
            const float fShare = fAllowed > 0.0f ? fMoved / fAllowed : (fMoved > 0.0f ? 1e9f : 0.0f);
            if (fShare > 1.5f) ++figures.fastFrames;
            if (fShare > figures.fWorstMoveShare) {
                figures.fWorstMoveShare = fShare;
                char text[160];
                std::snprintf(text, sizeof text, "ship %u moved %.3f units at %.1f units/s in frame %zu (clock %u)",
                              id, fMoved, now.fSpeed, k, client[k].u32ClockMs);
                figures.strWorstMove = text;
            }
            plat::Vec3 onHost;
            if (lan_track::HostDrawnAt(host, client[k].u32ClockMs, id, onHost))
                drifts.push_back(lan_track::Length(now.drawn - onHost));
        }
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
    fastFrames += other.fastFrames;
    drifts.insert(drifts.end(), other.drifts.begin(), other.drifts.end());
    std::vector<float> sorted = drifts;
    fDriftMax = sorted.empty() ? 0.0f : *std::max_element(sorted.begin(), sorted.end());
    fDriftMedian = lan_track::Percentile(sorted, 0.5f);
    fDriftP90 = lan_track::Percentile(sorted, 0.9f);
}
