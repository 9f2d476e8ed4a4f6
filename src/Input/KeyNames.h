#pragma once
#include <string>

#include "Core/Config.h"

// The name the controls page shows for a binding ("q", "TAB", "Mouse
// Button 1"); null for a device that is neither keyboard nor mouse, or a
// code its table lacks.
const char* BindingName(KeyBinding binding);

// A text that tells the player which key does what names each key by its
// action, "[WEAPON_FIRE_1] options", and reads with the key bound to it:
// "Q options" at the defaults, "K options" once that action is rebound to
// K. A letter reads as its capital, as it stands on the key; an action
// without a key reads "UNSET", as on the controls page. Brackets round
// anything but an action id stay as written.
std::string WithBoundKeys(const std::string& strText, const KeyBindings& bindings);
bool NamesBoundKeys(const std::string& strText);
