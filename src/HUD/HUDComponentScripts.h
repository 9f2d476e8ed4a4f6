#pragma once

// Loads the nine HUD component scripts, one component class each, in the
// order the HUD layout relies on. Their images must be loaded already.
void LoadHUDComponentScripts();
