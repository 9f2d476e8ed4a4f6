#pragma once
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
