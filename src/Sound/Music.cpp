/*
 * Plays one song file at a time through the sound device and, in random mode, goes on to another
 * when it ends. Create comes first; a successful OpenFile then makes the player ready, and until
 * that point Play, Pause, Resume and Stop return false. HandleGraphEvent must be called regularly,
 * since the end of a song is acted on there. Opening a file also reads its tag and keeps the
 * previous song's.
 */
#include "Sound/Music.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "Application/Emcee.h"
#include "Core/FileUtils.h"
#include "Core/Log.h"
#include "Core/Random.h"
#include "Core/StringUtils.h"
#include "Definitions/AssetTypes.h"
#include "Platform/Files.h"
#include "Sound/SoundSystem.h"
#include "Sound/VolumeCurve.h"

CMusic g_Music;

namespace {

constexpr size_t ID3_TAG_SIZE = 128;
constexpr size_t ID3_FIELD_SIZE = 30;

bool IsMusicFileName(const std::string& strName) {
    // The last dot counts: "a.b.mp3" has the extension "mp3", and a name without a dot is refused.
    const size_t uDot = strName.rfind('.');
    if (uDot == std::string::npos) return false;
    const std::string strExtension = strName.substr(uDot + 1);
    for (const char* pszAccepted : MUSIC_FILE_EXTENSIONS) {
        if (EqualsNoCase(strExtension, pszAccepted)) return true;
    }
    return false;
}

// One 30-byte field: up to its first zero byte, trailing blanks removed.
void CopyTagField(const char* pField, char (&szOut)[31]) {
    // "Intro" followed by 25 blanks comes out with length 5. A field with all 30 bytes in use has
    // no zero byte of its own, hence the 31-byte target.
    size_t uLength = 0;
    while (uLength < ID3_FIELD_SIZE && pField[uLength] != '\0') ++uLength;
    while (uLength > 0 && pField[uLength - 1] == ' ') --uLength;
    std::memcpy(szOut, pField, uLength);
    szOut[uLength] = '\0';
}

bool Succeeded(plat::AudioResult result, const char* pszCall, const char* pszFile, int line) {
    if (result == plat::AudioResult::Ok) return true;
    g_Log.WriteError(pszFile, line, pszCall, static_cast<uint32_t>(result));
    return false;
}

}  // namespace

// Logs a failed call on the song with its text, as the other services do.
#define MUSIC_CALL(call) Succeeded((call), #call, __FILE__, __LINE__)

CMusic::CMusic() { Reset(); }

CMusic::~CMusic() = default;

bool CMusic::Reset() {
    m_pGraph.reset();
    m_Filename.clear();
    m_bRandomMode = 0;
    m_fVolume = DEFAULT_MUSIC_VOLUME;
    m_CurrentTag = SongTag{};
    m_PreviousTag = SongTag{};
    m_bPlaying = 0;
    m_bPausedWhilePlaying = 0;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CMusic::Create() {
    // A second Create is refused before Reset, so it cannot cut off a song that is playing.
    if (m_bCreated) return false;
    Reset();
    m_bCreated = 1;
    return true;
}

bool CMusic::Release() {
    if (m_bCreated) {
        // Stop needs the graph, so it goes before ReleaseGraph. File name, volume and tags survive
        // until the next Create resets them.
        Stop();
        ReleaseGraph();
    }
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CMusic::OpenFile(const std::string& strPath) {
    if (!m_bCreated) return false;
    m_Filename = strPath;
    // Not Stop, which would switch random mode off and end the sequence after one song. With no
    // song open yet it returns false, which does not matter here.
    StopAndRewind();
    ReleaseGraph();
    if (!FileExists(m_Filename)) {
        g_Log.Write("Couldn't play music file; file not found");
        return false;
    }
    plat::AudioDevice* pDevice = g_Sound.GetDS();
    if (!pDevice) {
        g_Log.Write("Couldn't play music file; there is no sound device");
        return false;
    }
    if (!MUSIC_CALL(pDevice->OpenMusic(m_Filename, m_pGraph))) return false;
    // Must be set before SetVolume, which passes the volume to the graph only when the player is
    // ready.
    m_bReady = 1;
    ReadId3Tag();
    return SetVolume(m_fVolume);
}

bool CMusic::OpenRandomFile() {
    std::vector<std::string> candidates;
    for (const std::string& strName : plat::ListFiles(MUSIC_FOLDER)) {
        if (IsMusicFileName(strName)) candidates.push_back(MUSIC_FOLDER + strName);
    }
    if (candidates.empty()) return false;
    // With two songs or more, the same one never plays twice in a row.
    std::string strPick;
    do {
        strPick = candidates[static_cast<size_t>(SongRandomValue()) % candidates.size()];
    } while (candidates.size() > 1 && strPick == m_Filename);
    return OpenFile(strPick);
}

bool CMusic::PlayRandom() {
    m_bRandomMode = 1;
    if (OpenRandomFile()) return Play();
    // Reached when the folder has no music file, and also when the chosen one fails to open.
    g_Emcee.AnnounceNoMusic();
    return false;
}

bool CMusic::Play() {
    if (!m_bReady) return false;
    if (!MUSIC_CALL(m_pGraph->Run())) return false;
    m_bPlaying = 1;
    m_bPausedWhilePlaying = 0;
    g_Emcee.AnnounceSong();
    return true;
}

bool CMusic::Resume() {
    if (!m_bReady || !m_bPausedWhilePlaying) return false;
    // Cleared before Run, so after a failed start a further Resume returns false. Unlike Play,
    // resuming does not announce the song.
    m_bPausedWhilePlaying = 0;
    if (!MUSIC_CALL(m_pGraph->Run())) return false;
    m_bPlaying = 1;
    return true;
}

bool CMusic::Pause() {
    if (!m_bReady) return false;
    // Pausing a stopped song succeeds without marking it, so a later Resume will not start music
    // that was not playing.
    if (!m_bPlaying) return true;
    m_bPlaying = 0;
    m_bPausedWhilePlaying = 1;
    return MUSIC_CALL(m_pGraph->Pause());
}

bool CMusic::Stop() {
    if (!m_bReady) return false;
    m_bRandomMode = 0;
    return StopAndRewind();
}

bool CMusic::StopAndRewind() {
    if (!m_bReady) return false;
    m_bPlaying = 0;
    m_bPausedWhilePlaying = 0;
    // The result is kept so that the rewind is tried even when stopping failed; both must work for
    // true.
    const bool bStopped = MUSIC_CALL(m_pGraph->Stop());
    return MUSIC_CALL(m_pGraph->SeekToStart()) && bStopped;
}

bool CMusic::SetVolume(float fVolume) {
    if (!m_bCreated) return false;
    // NaN is handled apart because std::clamp would let it through. The value is stored even with
    // no song open, and OpenFile applies it later.
    m_fVolume = std::isnan(fVolume) ? 0.0f : std::clamp(fVolume, 0.0f, 1.0f);
    if (!m_bReady) return true;
    const int32_t s32DSVol = VolumeCurve(m_fVolume);
    return MUSIC_CALL(m_pGraph->SetVolume(s32DSVol));
}

bool CMusic::IsGraphEventWaiting() const { return m_bReady && m_pGraph->EndOfSongPending(); }

bool CMusic::HandleGraphEvent() {
    if (!m_bReady) return false;
    // One end per call: a next song that ends at once is the next call's,
    // so a folder of empty songs cannot hold the loop here.
    if (m_pGraph->TakeEndOfSong()) {
        StopAndRewind();
        // The next song; random mode stays on.
        if (m_bRandomMode && OpenRandomFile()) Play();
    }
    return true;
}

void CMusic::ReadId3Tag() {
    m_PreviousTag = m_CurrentTag;
    // Just the flag is cleared: the texts of the last song stay in place, so readers must check
    // m_bValid first.
    m_CurrentTag.m_bValid = 0;
    const std::optional<std::string> hostPath = plat::ResolvePath(m_Filename);
    if (!hostPath) return;
    std::ifstream file(*hostPath, std::ios::binary | std::ios::ate);
    // Opened at its end, the file reports its size here; below 128 bytes it cannot hold a tag.
    if (!file || file.tellg() < static_cast<std::streamoff>(ID3_TAG_SIZE)) return;
    char tag[ID3_TAG_SIZE];
    file.seekg(-static_cast<std::streamoff>(ID3_TAG_SIZE), std::ios::end);
    if (!file.read(tag, ID3_TAG_SIZE) || std::memcmp(tag, "TAG", 3) != 0) return;
    m_CurrentTag.m_bValid = 1;
    // The tag fills the file's last 128 bytes: "TAG", then title, artist and album at offsets 3,
    // 33 and 63.
    CopyTagField(tag + 3, m_CurrentTag.m_szTitle);
    CopyTagField(tag + 3 + ID3_FIELD_SIZE, m_CurrentTag.m_szArtist);
    CopyTagField(tag + 3 + 2 * ID3_FIELD_SIZE, m_CurrentTag.m_szAlbum);
}

void CMusic::ReleaseGraph() {
    m_pGraph.reset();
    m_bReady = 0;
    m_bPlaying = 0;
    m_bPausedWhilePlaying = 0;
}
