#pragma once

// Stands in for what the console's "AIINPUT" and "PLAYERINPUT" do to the
// player's ship until the level, its ships and the computer pilots are
// built; both do nothing yet.
//
// Once they land: "AIINPUT" takes a free computer pilot from the level's
// pool, binds it to ship 0 at skill 20 and keeps the pilot it replaced; it
// does nothing while ship 0 already flies under a computer pilot.
// "PLAYERINPUT" gives that computer pilot back to the pool and puts the
// kept pilot back (in a network match that is the network pilot, not the
// local one).
void GivePlayerShipToComputer();
void GivePlayerShipBack();
