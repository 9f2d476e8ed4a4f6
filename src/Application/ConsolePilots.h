#pragma once

// The console's "AIINPUT" and "PLAYERINPUT": the player's ship flown by a
// computer pilot from the running level's pool, and given back.
//
// "AIINPUT" binds a free computer pilot to ship 0 at skill 20 and keeps the
// pilot it replaced; it does nothing while ship 0 already flies under a
// computer pilot, or when the pool has none free. In a network match the
// own network pilot stays the ship's and flies it by the computer's keys
// and steering, which it sends to the peers as it sends the player's.
// "PLAYERINPUT" gives that computer pilot back to the pool and gives the
// player the controls again; it does nothing when ship 0 flies under no
// computer pilot this gave it.
void GivePlayerShipToComputer();
void GivePlayerShipBack();
