#pragma once
#include <cstdint>
#include <optional>

class CShip;

// What a computer pilot reads of its ship's extra or special before it
// presses the key: which one it is, whether it runs and what it costs.
struct PilotAbilityView {
    int32_t s32Id;  // EXTRA_SPECIAL_NAMES
    bool bRunning;
    float fCost;
};

// Stand in for the ship's extra and special, which ships do not carry yet:
// until they do, a pilot finds none and presses nothing.
inline std::optional<PilotAbilityView> FindShipExtra(const CShip& /*ship*/) { return std::nullopt; }
inline std::optional<PilotAbilityView> FindShipSpecial(const CShip& /*ship*/) { return std::nullopt; }
