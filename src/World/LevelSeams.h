#pragma once
#include <cstdint>
#include <string>

class CLevel;
class CShip;

// What a level reaches in subsystems that are not part of the game yet.
// Each call does nothing until its subsystem lands; the level already calls
// them where they belong.

// The HUD's score list, refilled from the level's slots, and its message
// box, cleared when a match starts.
inline void HudFillScoreList(CLevel& /*level*/) {}
inline void HudClearInfoBox() {}

// A network host's computer ships come from the network-AI pilot pool,
// which the network match builds; until then a host adds none.
inline bool NetworkAddAIShip(CLevel& /*level*/, const std::string& /*shipName*/, uint8_t /*u8Team*/,
                             int32_t /*s32Skill*/, int32_t /*s32Slot*/) {
    return false;
}
