#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Core/StdInterface.h"
#include "Platform/Music.h"

// A song's ID3 version 1 tag: each text the tag's 30 bytes up to the first
// zero byte, trailing blanks removed.
struct SongTag {
    uint8_t m_bValid = 0;
    char m_szTitle[31] = {};
    char m_szArtist[31] = {};
    char m_szAlbum[31] = {};
};

inline constexpr const char* MUSIC_FOLDER = ".\\Music\\";
inline constexpr float DEFAULT_MUSIC_VOLUME = 0.65f;

// The background music: the files of the music folder, one at a time in
// random order, streamed on the sound system's device. m_bCreated means the
// player is up, m_bReady that a song is open. The end of a song is polled
// by the main loop (IsGraphEventWaiting), which then calls
// HandleGraphEvent.
class CMusic : public CStdInterface {
public:
    CMusic();
    ~CMusic() override;
    CMusic(const CMusic&) = delete;
    CMusic& operator=(const CMusic&) = delete;

    // Volume 0.65, tags cleared, no song.
    bool Reset() override;
    // Stops and closes the song; clears both flags.
    bool Release() override;

    bool Create();
    // Opens the song without starting it and reads its tag. False, logged,
    // when the player is not created, the file is missing or no decoder
    // reads it.
    bool OpenFile(const std::string& strPath);
    // A song of the music folder other than the current one when there is
    // another; false when the folder holds none.
    bool OpenRandomFile();
    // Random mode on and a random song playing; without one the announcer
    // says so and the result is false.
    bool PlayRandom();
    // Plays the open song and has the announcer name it.
    bool Play();
    // Goes on with a song that Pause held while it played; anything else
    // (no song, a stopped song, one never paused) stays as it is.
    bool Resume();
    bool Pause();
    // Random mode off, the song stopped and back at its start.
    bool Stop();
    // Clamped to 0..1; the open song takes it at once.
    bool SetVolume(float fVolume);
    // Whether the open song has ended and HandleGraphEvent has it to do.
    bool IsGraphEventWaiting() const;
    // The end of the song: in random mode the next random song, otherwise
    // the song stops. False when no song is open.
    bool HandleGraphEvent();
    void ReadId3Tag();
    void ReleaseGraph();

    std::string m_Filename;
    uint8_t m_bRandomMode;
    float m_fVolume;
    std::unique_ptr<plat::MusicStream> m_pGraph;
    SongTag m_CurrentTag;
    SongTag m_PreviousTag;

private:
    // Stops the song and seeks to its start, keeping random mode.
    bool StopAndRewind();

    uint8_t m_bPlaying;
    uint8_t m_bPausedWhilePlaying;
};

extern CMusic g_Music;
