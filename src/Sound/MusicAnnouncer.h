#pragma once

// Stands in for the announcer's music lines until the announcer is built:
// each call goes to its hook when one is set and does nothing otherwise.
// Tests set hooks to see what would have been said.
using MusicAnnouncerHook = void (*)();
extern MusicAnnouncerHook g_pfnAnnounceSong;
extern MusicAnnouncerHook g_pfnAnnounceNoMusic;

// A new song started: the announcer names it from the music player's tags.
void AnnounceSong();
// The music folder holds no song.
void AnnounceNoMusic();
