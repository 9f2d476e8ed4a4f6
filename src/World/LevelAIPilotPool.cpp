#include "World/Level.h"

// The level keeps no pool of computer pilots yet; a released pilot has
// nowhere to go back to.
void CLevel::ReleaseAIPilot(CAIPilot* /*pPilot*/) {}
