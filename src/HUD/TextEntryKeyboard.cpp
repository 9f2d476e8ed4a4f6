/*
 * Defines the one shared keyboard and an editor that leaves line and cursor unchanged.
 */
#include "HUD/TextEntryKeyboard.h"

CFullKeyboard g_FullKeyboard;

int32_t EditTextLine(CFullKeyboard&, std::string&, uint32_t&, uint32_t) { return 0; }
