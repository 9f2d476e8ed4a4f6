#include "Application/ConsolePilots.h"

void GivePlayerShipToComputer() {}

void GivePlayerShipBack() {}
