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

// The space dust around the player's ship: started with its effect when a
// match starts, attached to the player's ship when it spawns, moved every
// level update and drawn with the ships' following particles.
inline void SpaceDustStart(const std::string& /*effectName*/, CShip& /*ship*/) {}
inline void SpaceDustAttach(CShip& /*ship*/) {}
inline void SpaceDustUpdate() {}
inline void SpaceDustRenderFollowEmitters() {}

// A network host's computer ships come from the network-AI pilot pool,
// which the network match builds; until then a host adds none.
inline bool NetworkAddAIShip(CLevel& /*level*/, const std::string& /*shipName*/, uint8_t /*u8Team*/,
                             int32_t /*s32Skill*/, int32_t /*s32Slot*/) {
    return false;
}
