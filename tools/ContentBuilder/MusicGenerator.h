#pragma once
#include <array>
#include <filesystem>
#include <vector>

// The default pack's two background tunes, 44.1 kHz stereo, encoded as MP3
// with an ID3 version 1 tag of our own. Each lasts minutes: the announcer
// names every new song in the message box, and short tunes would push the
// kill lines out of it. Each opens with one held note at a known pitch and
// level, so what the game plays can be checked against it.
struct GeneratedTune {
    const char* pszFileName;
    const char* pszTitle;
    double fOpeningHz;
    double fOpeningLevel;    // peak, 1 is full scale
    double fOpeningSeconds;  // how long the note holds, its attack included
    int s32Key;              // the root, in semitones from A4
    bool bMinor;
    double fStepSeconds;     // one melody note; a bar is eight, a section eight bars
    // The sections in order: I intro (bass and hats), A and B the two
    // melodies with drums, C the first melody low and sparse, O the first
    // melody fading out.
    const char* pszForm;
};

inline constexpr const char* TUNE_ARTIST = "Starlings";
inline constexpr const char* TUNE_ALBUM = "Deep Field";
inline constexpr int TUNE_RATE = 44100;
// The build fails when a tune it encoded plays for less than this.
inline constexpr double TUNE_MIN_SECONDS = 180.0;

inline constexpr std::array<GeneratedTune, 2> GENERATED_TUNES{{
    {"ColdOrbit.mp3", "Cold Orbit", 440.0, 0.5, 1.5, 0, true, 0.3, "IAABACABBO"},
    {"LastLight.mp3", "Last Light", 329.63, 0.5, 1.5, -5, false, 0.375, "IABACABO"},
}};

// One tune's samples, -1 to 1, mono.
std::vector<float> SynthesizeTune(const GeneratedTune& tune);
// The 128-byte tag: "TAG", title, artist, album, year, comment, genre.
std::vector<uint8_t> Id3v1Tag(const char* pszTitle, const char* pszArtist, const char* pszAlbum);
// How long MP3 frames play, walked header to header from the first byte
// up to the first that is not a frame (the tag).
double Mp3Seconds(const std::vector<uint8_t>& bytes);
// Writes both tunes into the folder (only where the bytes changed, so the
// files keep their times). False, with a message, when the MP3 encoder is
// missing, a tune plays shorter than TUNE_MIN_SECONDS or a file cannot be
// written.
bool GenerateMusic(const std::filesystem::path& musicDir);
