/*
 * Turns a script of phrases into announcer and character messages for the HUD. Load feeds the
 * script record by record into the line lists, and each announcement picks a random line, fills in
 * its placeholders and shows it. Kill and special lines need only a non-empty list, while song
 * lines also wait for the ready flag, which Load sets once it has a generic phrase to fall back
 * on. The song records depend on script order, because the flag records set bits that the song
 * lines after them take.
 */
#include "Application/Emcee.h"

#include <optional>

#include "Application/FatalError.h"
#include "Application/HudMessageBox.h"
#include "Core/DataBuffer.h"
#include "Core/Random.h"
#include "Core/StringUtils.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Sound/Music.h"

CEmcee g_Emcee;

namespace {

// The list must not be empty, since its size is the divisor; callers check first or rely on the
// ready flag. The cast to an unsigned type comes before the remainder, so even a negative number
// would give an index within the list.
const std::string& PickAny(const std::vector<std::string>& lines, int32_t (*pfnRandom)() = RandomValue) {
    return lines[static_cast<size_t>(pfnRandom()) % lines.size()];
}

// The value of the row named exactly so, or nothing.
template <size_t N>
std::optional<uint8_t> FindFlag(const char* pszName, const std::array<NameValueEntry<uint8_t>, N>& table) {
    for (const NameValueEntry<uint8_t>& row : table) {
        if (std::string_view(pszName) == row.name) return row.value;
    }
    return std::nullopt;
}

// The flag words after a Requires or Special record; the first other word
// is left for the next record.
template <size_t N>
uint8_t ReadFlags(CDataBuffer& buffer, const std::array<NameValueEntry<uint8_t>, N>& table) {
    uint8_t u8Bits = 0;
    while (!buffer.IsEnd()) {
        // NONE drops the bits gathered so far but does not end the list, so "SONG_TITLE NONE
        // SONG_ALBUM" yields 0x04. A record with no flag words yields 0 too.
        if (buffer.IsKeyword("NONE")) {
            u8Bits = 0;
            continue;
        }
        const std::optional<uint8_t> value = FindFlag(buffer.GetToken(), table);
        if (!value) break;
        u8Bits |= *value;
        buffer.Advance();
    }
    return u8Bits;
}

// A character's line: the character by its short name, then the text.
// "None" and names no character has fail the record.
bool ReadCharacterLine(CDataBuffer& buffer, CharacterLines& lists) {
    const std::string name = buffer.GetString();
    for (size_t i = 0; i < CHARACTER_COUNT; ++i) {
        // CHARACTER_NONE has a short name of its own in the table, so it is skipped by index to
        // keep a line from being filed under it.
        if (static_cast<int32_t>(i) == CHARACTER_NONE || !EqualsNoCase(name, CHARACTER_SHORT_NAMES[i])) continue;
        lists[i].push_back(buffer.GetString());
        return true;
    }
    return false;
}

// An empty slot gives an empty name, so callers need not check for the ship before asking.
std::string ShipName(uint8_t u8Slot) {
    const CShip* pShip = LevelGetShip(u8Slot);
    return pShip ? pShip->m_strDisplayName : std::string();
}

void SayAsEmcee(const std::string& line) {
    HudShowMessage(CHARACTER_SHORT_NAMES[EMCEE_CHARACTER], line, EMCEE_CHARACTER);
}

// A one-word band name ending in "s" reads better with "The " in front.
std::string ArtistForLine(const std::string& artist) {
    // "Wolves" becomes "The Wolves", while "Red Wolves" has a space and stays as it is. The empty
    // test must come first, because back() needs at least one character.
    if (!artist.empty() && artist.back() == 's' && artist.find(' ') == std::string::npos) return "The " + artist;
    return artist;
}

}  // namespace

bool CEmcee::Load(const std::string& path) {
    // This test has to precede the Release below, or a repeated call would wipe the lines already
    // in use.
    if (m_bCreated) return false;
    // A second load after a script without generic phrases starts afresh
    // rather than adding every line again.
    Release();
    CDataBuffer buffer;
    if (!buffer.Open(path, ":,\t ")) FatalError("Unable to initialize data buffer");
    // Reading stops at the first record that fails. The lines before it are kept, and the load
    // still succeeds if a generic phrase was among them.
    while (!buffer.IsEnd() && ReadRecord(buffer)) {
    }
    if (m_GenericPhrases.empty()) return false;
    m_bCreated = m_bReady = 1;
    return true;
}

bool CEmcee::Release() {
    CStdInterface::Release();
    m_SongLines.clear();
    m_GenericPhrases.clear();
    for (auto& lines : m_KillLines) lines.clear();
    for (auto& lines : m_SpecialLines) lines.clear();
    for (auto& lines : m_WeaponKillLines) lines.clear();
    // The pending bits are cleared with the lists, so the first song lines of the next script do
    // not inherit requirements from the last one.
    m_u8Required = m_u8Special = 0;
    return true;
}

bool CEmcee::ReadRecord(CDataBuffer& buffer) {
    if (buffer.IsKeyword("MusicFlavorString")) {
        // The bits are copied, not used up: after a Requires record with SONG_TITLE, every
        // following song line carries 0x01 until another Requires record replaces it.
        m_SongLines.push_back({buffer.GetString(), m_u8Required, m_u8Special});
    } else if (buffer.IsKeyword("MusicFlavorGeneric")) {
        m_GenericPhrases.push_back(buffer.GetString());
    } else if (buffer.IsKeyword("MusicFlavorRequires")) {
        m_u8Required = ReadFlags(buffer, SONG_FLAGS);
    } else if (buffer.IsKeyword("MusicFlavorSpecial")) {
        m_u8Special = ReadFlags(buffer, SONG_SPECIAL_FLAGS);
    } else if (buffer.IsKeyword("CharacterKillString")) {
        return ReadCharacterLine(buffer, m_KillLines);
    } else if (buffer.IsKeyword("CharacterSpecialString")) {
        return ReadCharacterLine(buffer, m_SpecialLines);
    } else if (buffer.IsKeyword("WeaponKillString")) {
        const int32_t s32Category = LookupNameValue(buffer.GetString(), WEAPON_NAMES);
        m_WeaponKillLines[static_cast<size_t>(s32Category)].push_back(buffer.GetString());
    } else {
        return false;
    }
    return true;
}

void CEmcee::AnnounceEvent(uint8_t u8Actor, uint8_t u8Victim, int32_t s32Category) {
    // A category from outside the weapon table (a bad network message) has
    // no lines.
    if (s32Category < 0 || static_cast<size_t>(s32Category) >= m_WeaponKillLines.size()) return;
    const std::vector<std::string>* pLines = &m_WeaponKillLines[static_cast<size_t>(s32Category)];
    if (pLines->empty()) pLines = &m_WeaponKillLines[0];
    if (pLines->empty()) return;
    // This is a copy, so filling in the names leaves the stored line with its placeholders for the
    // next kill.
    std::string line = PickAny(*pLines);
    if (LevelGetShip(u8Actor)) ReplaceAll(line, "%actor", ShipName(u8Actor));
    if (LevelGetShip(u8Victim)) ReplaceAll(line, "%actee", ShipName(u8Victim));
    SayAsEmcee(line);
}

bool CEmcee::PickCharacterLine(const CharacterLines& lists, uint8_t u8Slot, std::string& line,
                               int32_t& s32Character) {
    const CShip* pShip = LevelGetShip(u8Slot);
    if (!pShip) return false;
    s32Character = pShip->m_s32CharacterId;
    // Both bounds are exclusive, which keeps the two marker ids out and the index below within the
    // lists.
    if (s32Character <= CHARACTER_INVALID || s32Character >= CHARACTER_NONE) return false;
    const std::vector<std::string>& candidates = lists[static_cast<size_t>(s32Character)];
    if (candidates.empty()) return false;
    line = PickAny(candidates);
    return true;
}

void CEmcee::SayCharacterLine(const CharacterLines& lists, uint8_t u8Slot) {
    std::string line;
    int32_t s32Character = 0;
    // The message carries the ship's display name but the character's id, whereas the announcer's
    // messages take both from the one character.
    if (PickCharacterLine(lists, u8Slot, line, s32Character)) HudShowMessage(ShipName(u8Slot), line, s32Character);
}

void CEmcee::SayKillLine(uint8_t u8Killer) { SayCharacterLine(m_KillLines, u8Killer); }

void CEmcee::SaySpecialLine(uint8_t u8Slot) { SayCharacterLine(m_SpecialLines, u8Slot); }

void CEmcee::AnnounceNoMusic() { SayAsEmcee(EMCEE_NO_MUSIC_LINE); }

void CEmcee::AnnounceSong() {
    if (!m_bReady || !g_Music.m_bReady) return;
    const SongTag& now = g_Music.m_CurrentTag;
    const SongTag& before = g_Music.m_PreviousTag;
    // The low four bits describe the current song and the high four the previous one, in the
    // layout of SONG_FLAGS. A tag that is not valid adds no bits, so lines that need it drop out.
    uint8_t u8Available = 0;
    uint8_t u8Special = 0;
    if (now.m_bValid) {
        if (now.m_szTitle[0]) u8Available |= 0x01;
        if (now.m_szArtist[0]) u8Available |= 0x02;
        if (now.m_szAlbum[0]) u8Available |= 0x04;
    }
    if (before.m_bValid) {
        if (before.m_szTitle[0]) u8Available |= 0x10;
        if (before.m_szArtist[0]) u8Available |= 0x20;
        if (before.m_szAlbum[0]) u8Available |= 0x40;
        if (now.m_bValid && EqualsNoCase(now.m_szArtist, before.m_szArtist)) u8Special |= 0x01;
        if (now.m_bValid && EqualsNoCase(now.m_szAlbum, before.m_szAlbum)) u8Special |= 0x02;
    }

    std::vector<const SongLine*> ordinary;
    std::vector<const SongLine*> special;
    for (const SongLine& candidate : m_SongLines) {
        // Every required bit must be available. With 0x13 available, a line requiring 0x11 passes,
        // but one requiring 0x14 leaves only 0x10 and is skipped.
        if ((candidate.m_u8Required & u8Available) != candidate.m_u8Required) continue;
        if (candidate.m_u8Special == 0) {
            ordinary.push_back(&candidate);
        } else if ((candidate.m_u8Special & u8Special) == candidate.m_u8Special) {
            special.push_back(&candidate);
        }
    }
    // One matching special line is enough to shut out all ordinary ones, so a shared artist or
    // album is mentioned whenever the script has a line for it.
    const std::vector<const SongLine*>& pool = special.empty() ? ordinary : special;
    std::string line;
    // A song ends by the wall clock: its line draws from the songs' numbers.
    if (pool.empty()) {
        line = PickAny(m_GenericPhrases, SongRandomValue);
    } else {
        const SongLine& chosen = *pool[static_cast<size_t>(SongRandomValue()) % pool.size()];
        line = chosen.m_strText;
        const struct {
            uint8_t u8Bit;
            const char* pszField;
            std::string value;
        } fields[] = {
            {0x01, "%song_title", now.m_szTitle},  {0x02, "%song_artist", ArtistForLine(now.m_szArtist)},
            {0x04, "%song_album", now.m_szAlbum},  {0x10, "%prev_title", before.m_szTitle},
            {0x20, "%prev_artist", before.m_szArtist}, {0x40, "%prev_album", before.m_szAlbum},
        };
        for (const auto& field : fields) {
            // Only fields the line declared as required are filled in, since only those are known
            // to be present in the tags. A placeholder whose bit was not declared stays in the
            // text as written.
            if (chosen.m_u8Required & field.u8Bit) ReplaceAll(line, field.pszField, field.value);
        }
    }
    // The test avoids drawing a song random number when there is nothing to replace, as the phrase
    // is picked before ReplaceAll runs. Coming after the fields, the inserted phrase does not get
    // its own song placeholders filled in.
    if (line.find("%mf_generic") != std::string::npos)
        ReplaceAll(line, "%mf_generic", PickAny(m_GenericPhrases, SongRandomValue));
    SayAsEmcee(line);
}
