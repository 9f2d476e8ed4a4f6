/*
 * Passes each announcement to its hook and drops it while that hook is null.
 */
#include "Sound/MusicAnnouncer.h"

MusicAnnouncerHook g_pfnAnnounceSong = nullptr;
MusicAnnouncerHook g_pfnAnnounceNoMusic = nullptr;

void AnnounceSong() {
    if (g_pfnAnnounceSong) g_pfnAnnounceSong();
}

void AnnounceNoMusic() {
    if (g_pfnAnnounceNoMusic) g_pfnAnnounceNoMusic();
}
