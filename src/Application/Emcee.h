#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/StdInterface.h"
#include "Definitions/Characters.h"
#include "Definitions/Combat.h"
#include "Definitions/NameValue.h"

class CDataBuffer;

inline constexpr const char* EMCEE_SCRIPT = "Scripts\\Emcee.txt";
// The announcer speaks as this character, with its portrait.
inline constexpr int32_t EMCEE_CHARACTER = 9;
inline constexpr const char* EMCEE_NO_MUSIC_LINE =
    "Yo, if you want to rock, I heard you should put your mp3s in /Music/.  What's that mean?  I don't know.";

// What a song line needs from the tags of the current and previous song.
inline constexpr std::array<NameValueEntry<uint8_t>, 7> SONG_FLAGS{{
    {"NONE", 0x00},
    {"SONG_TITLE", 0x01},
    {"SONG_ARTIST", 0x02},
    {"SONG_ALBUM", 0x04},
    {"PREV_TITLE", 0x10},
    {"PREV_ARTIST", 0x20},
    {"PREV_ALBUM", 0x40},
}};

// What a song line says about the two songs together.
inline constexpr std::array<NameValueEntry<uint8_t>, 3> SONG_SPECIAL_FLAGS{{
    {"NONE", 0x00},
    {"SAME_ARTIST", 0x01},
    {"SAME_ALBUM", 0x02},
}};

struct SongLine {
    std::string m_strText;
    uint8_t m_u8Required = 0;  // SONG_FLAGS bits
    uint8_t m_u8Special = 0;   // SONG_SPECIAL_FLAGS bits
};

using CharacterLines = std::array<std::vector<std::string>, CHARACTER_COUNT>;

// The announcer: lines on kills (by the weapon that made them), the killer's
// and the special user's own lines, and the names of the songs that start,
// all from "Scripts\Emcee.txt", shown in the HUD's message box. Ready only
// when the script gave at least one generic song phrase; kill and special
// lines work either way.
class CEmcee : public CStdInterface {
public:
    // False when already loaded or the script holds no generic phrase; a
    // script that cannot be read is fatal.
    bool Load(const std::string& path);
    // Forgets every line; the next load reads its script afresh.
    bool Release() override;
    // One record; false for a word that starts none, or a record that fails.
    bool ReadRecord(CDataBuffer& buffer);

    // A kill: a line of the weapon's category (category 0's when it has
    // none), naming the two ships.
    void AnnounceEvent(uint8_t u8Actor, uint8_t u8Victim, int32_t s32Category);
    void SayKillLine(uint8_t u8Killer);
    void SaySpecialLine(uint8_t u8Slot);
    // Names the new song from the music player's tags.
    void AnnounceSong();
    void AnnounceNoMusic();
    // A line of the slot's ship's character; false when the ship has no
    // speaking character or its list is empty.
    bool PickCharacterLine(const CharacterLines& lists, uint8_t u8Slot, std::string& line, int32_t& s32Character);

    std::vector<SongLine> m_SongLines;
    std::vector<std::string> m_GenericPhrases;
    CharacterLines m_KillLines;
    CharacterLines m_SpecialLines;
    std::array<std::vector<std::string>, WEAPON_NAMES.size()> m_WeaponKillLines;

private:
    void SayCharacterLine(const CharacterLines& lists, uint8_t u8Slot);

    // The bits each new song line takes, as the records before it set them.
    uint8_t m_u8Required = 0;
    uint8_t m_u8Special = 0;
};

extern CEmcee g_Emcee;
