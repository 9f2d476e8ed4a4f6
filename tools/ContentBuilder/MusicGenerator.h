#pragma once
#include <array>
#include <filesystem>
#include <vector>

// The default pack's two background tunes: 20 seconds each, 44.1 kHz
// stereo, encoded as MP3 with an ID3 version 1 tag of our own. Each opens
// with one held note at a known pitch and level, so what the game plays can
// be checked against it.
struct GeneratedTune {
    const char* pszFileName;
    const char* pszTitle;
    double fOpeningHz;
    double fOpeningLevel;    // peak, 1 is full scale
    double fOpeningSeconds;  // how long the note holds, its attack included
};

inline constexpr const char* TUNE_ARTIST = "Starlings";
inline constexpr const char* TUNE_ALBUM = "Deep Field";
inline constexpr double TUNE_SECONDS = 20.0;
inline constexpr int TUNE_RATE = 44100;

inline constexpr std::array<GeneratedTune, 2> GENERATED_TUNES{{
    {"ColdOrbit.mp3", "Cold Orbit", 440.0, 0.5, 1.5},
    {"LastLight.mp3", "Last Light", 329.63, 0.5, 1.5},
}};

// One tune's samples, -1 to 1, mono.
std::vector<float> SynthesizeTune(const GeneratedTune& tune);
// The 128-byte tag: "TAG", title, artist, album, year, comment, genre.
std::vector<uint8_t> Id3v1Tag(const char* pszTitle, const char* pszArtist, const char* pszAlbum);
// Writes both tunes into the folder (only where the bytes changed, so the
// files keep their times). False, with a message, when the MP3 encoder is
// missing or a file cannot be written.
bool GenerateMusic(const std::filesystem::path& musicDir);
