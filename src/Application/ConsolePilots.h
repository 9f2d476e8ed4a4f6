#pragma once

// The console's "AIINPUT" and "PLAYERINPUT": the player's ship flown by a
// computer pilot from the running level's pool, and given back.
//
// "AIINPUT" binds a free computer pilot to ship 0 at skill 20 and keeps the
// pilot it replaced; it does nothing while ship 0 already flies under a
// computer pilot, or when the pool has none free. "PLAYERINPUT" gives that
// computer pilot back to the pool and puts the kept pilot back (in a
// network match that is the network pilot, not the local one); it does
// nothing when ship 0 flies under no computer pilot this gave it.
void GivePlayerShipToComputer();
void GivePlayerShipBack();
