#pragma once

class CLevel;

// What a level reaches in subsystems that are not part of the game yet.
// Each call does nothing until its subsystem lands; the level already calls
// them where they belong.

// The HUD's score list, refilled from the level's slots, and its message
// box, cleared when a match starts.
inline void HudFillScoreList(CLevel& /*level*/) {}
inline void HudClearInfoBox() {}
