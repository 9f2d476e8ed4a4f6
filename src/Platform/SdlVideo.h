#pragma once

// SDL's video, shared by the window and the OpenGL device. Where no display
// answers, SDL falls back to drivers that show nothing (offscreen, dummy),
// and the game would play on unseen for ever; those are refused as no
// display at all.
namespace plat {

// Starts SDL's video (counted by SDL: each success wants a StopSdlVideo).
// False when there is no display, with the words for a player in
// LastFailureDetail().
bool StartSdlVideo();
void StopSdlVideo();

// Shuts SDL down whole at the end of a normal run, closing what it opened
// for itself (the desktop bus among them). Never after a lost display:
// nothing may touch the dead connection then.
void QuitSdl();

}  // namespace plat
