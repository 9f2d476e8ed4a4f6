// Hosting and joining a network match, until the game protocol lands: both
// fail, so a host stays in the menus and a client sees "network_unavailable".
#include "Application/Game.h"

bool CGame::HostNetworkGame() { return false; }

bool CGame::JoinNetworkGame(const std::string&) { return false; }
