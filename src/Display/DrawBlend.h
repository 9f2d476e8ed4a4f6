#pragma once

// How far the level's picture stands between its last two steps while the
// level is drawn (World/LevelDrawBlend.cpp), 1 at any other time: what moves
// by the steps on its own (particles, the ends of beams) is drawn there, as
// the ships are.
inline float g_fLevelDrawBlend = 1.0f;
