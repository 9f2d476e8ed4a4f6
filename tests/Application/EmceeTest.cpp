/*
 * Drives the global announcer g_Emcee with small scripts and checks the sender, portrait and text
 * of what it says. The fixture writes a script into a temporary folder and loads it; a test then
 * sets the tags in g_Music or picks ship slots, and calls an announce method. A hook in place of
 * the HUD's message box collects the result in s_EmceeSaid. Because the announcer loads
 * successfully only once, a fresh CEmcee must be assigned to g_Emcee before another script can be
 * read, which the fixture's destructor also does between tests.
 */
#include "Application/Emcee.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/HudMessageBox.h"
#include "Core/Random.h"
#include "Ships/LevelLookups.h"
#include "Ships/Ship.h"
#include "Sound/Music.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

struct Said {
    std::string sender;
    std::string text;
    int32_t portrait;
};
// Shared by the hook, which appends, and by the tests, which read it. The fixture's constructor
// and LastLine empty it.
std::vector<Said> s_EmceeSaid;

// Ships in slots 0 to 2: "Alpha" flown by Beth, "Bravo" by Razor and
// "Nobody" by no character; the other slots are free.
std::array<CShip, 3> s_Ships;
// Slots from 3 up give null, which is how the tests get a free slot, such as 5 or 6.
CShip* ShipInSlot(uint32_t u32Slot) { return u32Slot < s_Ships.size() ? &s_Ships[u32Slot] : nullptr; }

// The announcer loading scripts from a folder of its own, its lines caught
// where the HUD's message box would show them.
class EmceeTest : public ::testing::Test {
protected:
    EmceeTest() {
        s_EmceeSaid.clear();
        // The lambda captures nothing, so what it catches has to go to a list at file scope.
        g_pfnHudMessageBox = [](const std::string& sender, const std::string& text, int32_t s32Portrait) {
            s_EmceeSaid.push_back({sender, text, s32Portrait});
        };
        const char* names[] = {"Alpha", "Bravo", "Nobody"};
        // These ids are also the indexes of the announcer's line tables: Razor's kill lines are in
        // m_KillLines[8]. They are set anew for each test, so a test may change a ship's
        // character.
        const int32_t characters[] = {1, 8, CHARACTER_NONE};
        for (size_t i = 0; i < s_Ships.size(); ++i) {
            s_Ships[i].m_strDisplayName = names[i];
            s_Ships[i].m_s32CharacterId = characters[i];
        }
        g_LevelLookups.pfnGetShip = ShipInSlot;
        // A fixed seed makes random choices repeat from run to run.
        SeedRandom(7);
    }
    // The hooks, the announcer and the music state are globals that outlive the fixture, so what
    // one test left there would otherwise reach the next.
    ~EmceeTest() override {
        g_pfnHudMessageBox = nullptr;
        g_LevelLookups.pfnGetShip = nullptr;
        g_Emcee = CEmcee{};
        g_Music.m_bReady = 0;
        g_Music.m_CurrentTag = g_Music.m_PreviousTag = SongTag{};
    }

    // Overwrites the previous script, then loads it relative to the working directory. The result
    // is that of the announcer's Load: false when no generic phrase was read or when it is already
    // loaded.
    bool Load(const std::string& script) {
        m_Dir.Write("Scripts/Emcee.txt", script);
        return g_Emcee.Load(EMCEE_SCRIPT);
    }
    // The one line said since the last call, or "(nothing)".
    static std::string LastLine() {
        // Emptying the list here means that checks of the sender or portrait must come before this
        // call. Two or more lines give "(several)", so an extra line cannot pass for the expected
        // one.
        std::string text = s_EmceeSaid.size() == 1 ? s_EmceeSaid[0].text : s_EmceeSaid.empty() ? "(nothing)" : "(several)";
        s_EmceeSaid.clear();
        return text;
    }

    TempDir m_Dir;
    // Declared after m_Dir because its initialiser uses that folder's path; it is therefore also
    // destroyed first.
    ScopedWorkingDir m_Cwd{m_Dir.Path()};
};

SongTag Tag(const char* pszTitle, const char* pszArtist, const char* pszAlbum) {
    SongTag tag;
    tag.m_bValid = 1;
    // strncpy fills the rest of the 30 bytes with zeros, but adds no terminator when the text has
    // 30 characters or more; the titles used here are shorter.
    std::strncpy(tag.m_szTitle, pszTitle, 30);
    std::strncpy(tag.m_szArtist, pszArtist, 30);
    std::strncpy(tag.m_szAlbum, pszAlbum, 30);
    return tag;
}

TEST_F(EmceeTest, LoadReadsTheRecordsUntilOneFails) {
    // Records are told apart by their keywords, not by line ends, so several may share a line. The
    // record for None fails and ends the reading, yet Load succeeds because a generic phrase was
    // already read.
    ASSERT_TRUE(Load("MusicFlavorGeneric \"Loud\"\n"
                     "MusicFlavorRequires SONG_TITLE PREV_ALBUM MusicFlavorSpecial SAME_ARTIST\n"
                     "MusicFlavorString \"a\"\n"
                     "MusicFlavorRequires none MusicFlavorSpecial NONE MusicFlavorString \"b\"\n"
                     "CharacterKillString razor \"cut\" CharacterSpecialString \"The Man\" \"boss\"\n"
                     "CharacterSpecialString Invalid \"never said\"\n"
                     "WeaponKillString \"Sidewinder Mk V\" \"boom\" WeaponKillString \"Spoon\" \"clonk\"\n"
                     "CharacterKillString None \"nobody\"\n"
                     "MusicFlavorGeneric \"after the failed record\"\n"));
    EXPECT_TRUE(g_Emcee.m_bReady);
    EXPECT_EQ(g_Emcee.m_GenericPhrases, std::vector<std::string>{"Loud"});
    ASSERT_EQ(g_Emcee.m_SongLines.size(), 2u);
    // Two flags were named and two bits are set, 0x40 and 0x01. The second song line has 0 in both
    // fields, as "none" and "NONE" are both accepted.
    EXPECT_EQ(g_Emcee.m_SongLines[0].m_u8Required, 0x41);
    EXPECT_EQ(g_Emcee.m_SongLines[0].m_u8Special, 0x01);
    EXPECT_EQ(g_Emcee.m_SongLines[1].m_u8Required, 0);
    EXPECT_EQ(g_Emcee.m_SongLines[1].m_u8Special, 0);
    // The script wrote "razor" in lower case: character names match whatever their case, unlike
    // flag names.
    EXPECT_EQ(g_Emcee.m_KillLines[8], std::vector<std::string>{"cut"});
    EXPECT_EQ(g_Emcee.m_SpecialLines[10], std::vector<std::string>{"boss"});
    EXPECT_EQ(g_Emcee.m_SpecialLines[0], std::vector<std::string>{"never said"});
    EXPECT_EQ(g_Emcee.m_WeaponKillLines[13], std::vector<std::string>{"boom"});
    EXPECT_EQ(g_Emcee.m_WeaponKillLines[0], std::vector<std::string>{"clonk"});  // unknown weapon: category 0
    EXPECT_FALSE(Load("MusicFlavorGeneric \"again\""));  // loaded once only

    // Flag names are exact: another word ends the list and, starting no
    // record, the reading.
    g_Emcee = CEmcee{};
    // The lower-case song_title is no flag, so reading stops before the MusicFlavorString that
    // would complete the song line. The generic phrase came earlier, so Load still returns true.
    ASSERT_TRUE(Load("MusicFlavorGeneric \"g\" MusicFlavorRequires song_title MusicFlavorString \"c\"\n"));
    EXPECT_TRUE(g_Emcee.m_SongLines.empty());
}

TEST_F(EmceeTest, WithoutGenericPhrasesItStaysUnreadyAndAMissingScriptIsFatal) {
    EXPECT_FALSE(Load("WeaponKillString Laser \"zap\"\n"));
    EXPECT_FALSE(g_Emcee.m_bReady);
    EXPECT_FALSE(Load("WeaponKillString Laser \"zap\"\n"));
    EXPECT_EQ(g_Emcee.m_WeaponKillLines[7].size(), 1u);  // a second load does not add the lines again
    // The music is marked ready so that the silence comes from the announcer's own unready state.
    g_Music.m_bReady = 1;
    g_Emcee.AnnounceSong();
    EXPECT_EQ(LastLine(), "(nothing)");
    g_Emcee.AnnounceEvent(0, 1, 7);
    EXPECT_EQ(LastLine(), "zap");  // kill lines work anyway

    m_Dir.Write("Scripts/Emcee.txt", "");
    std::filesystem::remove(m_Dir.Path() / "Scripts/Emcee.txt");
    // A new object, since g_Emcee has already read a script in this test.
    CEmcee emcee;
    EXPECT_FATAL(emcee.Load(EMCEE_SCRIPT), "Unable to initialize data buffer");
}

struct SongCase {
    const char* name;
    SongTag current;
    SongTag previous;
    std::string script;  // besides the generic phrase "Generic"
    std::string line;
};

class EmceeSongTest : public EmceeTest, public ::testing::WithParamInterface<SongCase> {};

TEST_P(EmceeSongTest, NamesTheSong) {
    ASSERT_TRUE(Load("MusicFlavorGeneric \"Generic\"\n" + GetParam().script));
    // Set by hand, as no music is played; only the two tags describe the song.
    g_Music.m_bReady = 1;
    g_Music.m_CurrentTag = GetParam().current;
    g_Music.m_PreviousTag = GetParam().previous;
    g_Emcee.AnnounceSong();
    ASSERT_EQ(s_EmceeSaid.size(), 1u);
    EXPECT_EQ(s_EmceeSaid[0].sender, "Jake");
    EXPECT_EQ(s_EmceeSaid[0].portrait, 9);
    EXPECT_EQ(s_EmceeSaid[0].text, GetParam().line);
}

const std::string kArtistLine = "MusicFlavorRequires SONG_ARTIST MusicFlavorString \"by %song_artist\"\n";
const std::string kAllFields =
    "MusicFlavorRequires SONG_TITLE SONG_ARTIST SONG_ALBUM PREV_TITLE PREV_ARTIST PREV_ALBUM\n"
    "MusicFlavorString \"%song_title/%song_artist/%song_album after %prev_title/%prev_artist/%prev_album\"\n";

// The cases show the order of choice: a SAME_ARTIST line wins even when listed after a usable
// ordinary line, and a generic phrase is the last resort when no song line's requirements are met.
// "Starlings" and "starlings" count as the same artist. The article is added only to the current
// artist, when the name has no blank and ends in a small s: "Starlings" becomes "The Starlings",
// while the previous "Comets" stays.
INSTANTIATE_TEST_SUITE_P(
    Table, EmceeSongTest,
    ::testing::Values(
        SongCase{"OneWordEndingInSGetsThe", Tag("T", "Starlings", ""), {}, kArtistLine, "by The Starlings"},
        SongCase{"ABlankKeepsTheName", Tag("T", "Blue Moons", ""), {}, kArtistLine, "by Blue Moons"},
        SongCase{"AnotherLastLetterKeepsIt", Tag("T", "Comet", ""), {}, kArtistLine, "by Comet"},
        SongCase{"OnlyALowerCaseS", Tag("T", "STARS", ""), {}, kArtistLine, "by STARS"},
        SongCase{"EveryFieldAndThePreviousArtistAsItIs", Tag("Now", "Starlings", "Field"),
                 Tag("Before", "Comets", "Dust"), kAllFields, "Now/The Starlings/Field after Before/Comets/Dust"},
        SongCase{"NoPreviousTitleOnTheFirstSong", Tag("Now", "A", ""), {},
                 "MusicFlavorRequires PREV_TITLE MusicFlavorString \"after %prev_title\"\n"
                 "MusicFlavorRequires SONG_TITLE MusicFlavorString \"now %song_title\"\n",
                 "now Now"},
        SongCase{"SameArtistComesFirst", Tag("Two", "Starlings", ""), Tag("One", "starlings", ""),
                 "MusicFlavorRequires SONG_TITLE MusicFlavorString \"now %song_title\"\n"
                 "MusicFlavorSpecial SAME_ARTIST MusicFlavorString \"more %song_title\"\n",
                 "more Two"},
        SongCase{"ADifferentAlbumIsNoSameAlbum", Tag("Two", "X", "B"), Tag("One", "Y", "A"),
                 "MusicFlavorRequires SONG_TITLE MusicFlavorString \"now %song_title\"\n"
                 "MusicFlavorSpecial SAME_ALBUM MusicFlavorString \"still %song_album\"\n",
                 "now Two"},
        SongCase{"NoTagGivesAGenericPhraseLeftAsItIs", {}, {},
                 "MusicFlavorRequires SONG_TITLE MusicFlavorString \"now %song_title\"\n", "Generic"},
        SongCase{"TheGenericPlaceholder", Tag("T", "", ""), {},
                 "MusicFlavorString \"%mf_generic, %mf_generic!\"\n", "Generic, Generic!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmceeTest, KillsAreAnnouncedByTheWeaponsLinesOrCategoryZeros) {
    // The repeated %actee checks that each occurrence is replaced, not just the first.
    ASSERT_TRUE(Load("MusicFlavorGeneric \"g\"\n"
                     "WeaponKillString Laser \"%actor lasered %actee, %actee!\"\n"
                     "WeaponKillString Invalid \"%actor got %actee\"\n"));
    g_Emcee.AnnounceEvent(0, 1, 7);
    ASSERT_EQ(s_EmceeSaid.size(), 1u);
    EXPECT_EQ(s_EmceeSaid[0].sender, "Jake");
    EXPECT_EQ(s_EmceeSaid[0].portrait, 9);
    EXPECT_EQ(LastLine(), "Alpha lasered Bravo, Bravo!");
    // Category 13 has no lines in this script, so the line stored under Invalid, category 0, is
    // used.
    g_Emcee.AnnounceEvent(1, 0, 13);  // no Sidewinder lines
    EXPECT_EQ(LastLine(), "Bravo got Alpha");
    // ShipInSlot gives null for slot 5, so %actor stays in the text while %actee is still
    // replaced.
    g_Emcee.AnnounceEvent(5, 1, 0);  // a free slot names nobody
    EXPECT_EQ(LastLine(), "%actor got Bravo");
    // Category 0 has a line here, yet 33 and -1 stay silent: the fallback serves an empty
    // category, not a number out of range.
    g_Emcee.AnnounceEvent(0, 1, 33);
    EXPECT_EQ(LastLine(), "(nothing)");
    g_Emcee.AnnounceEvent(0, 1, -1);
    EXPECT_EQ(LastLine(), "(nothing)");

    g_Emcee = CEmcee{};
    ASSERT_TRUE(Load("MusicFlavorGeneric \"g\"\nWeaponKillString Laser \"zap\"\n"));
    g_Emcee.AnnounceEvent(0, 1, 13);  // neither the category nor category 0 has lines
    EXPECT_EQ(LastLine(), "(nothing)");
}

TEST_F(EmceeTest, PilotsSayTheirOwnLinesUnlessTheyHaveNoCharacter) {
    ASSERT_TRUE(Load("MusicFlavorGeneric \"g\"\n"
                     "CharacterKillString Beth \"Next!\" CharacterSpecialString Razor \"Sharp.\"\n"
                     "CharacterKillString Invalid \"never\"\n"));
    g_Emcee.SayKillLine(0);
    ASSERT_EQ(s_EmceeSaid.size(), 1u);
    // A pilot's line goes out under the ship's display name with the character id as portrait,
    // where announcements use "Jake" and 9.
    EXPECT_EQ(s_EmceeSaid[0].sender, "Alpha");
    EXPECT_EQ(s_EmceeSaid[0].portrait, 1);
    EXPECT_EQ(LastLine(), "Next!");
    g_Emcee.SayKillLine(1);  // Razor has no kill line
    EXPECT_EQ(LastLine(), "(nothing)");
    g_Emcee.SaySpecialLine(1);
    EXPECT_EQ(LastLine(), "Sharp.");

    // Character 16 and character 0 never speak; a free slot has no pilot.
    g_Emcee.m_KillLines[CHARACTER_NONE].push_back("none");
    g_Emcee.SayKillLine(2);
    // Slot 2 now has character 0, for which the script did load the line "never".
    s_Ships[2].m_s32CharacterId = CHARACTER_INVALID;
    g_Emcee.SayKillLine(2);
    g_Emcee.SayKillLine(6);
    // One check covers all three calls, as a line from one of them would still be in the list.
    EXPECT_EQ(LastLine(), "(nothing)");
}

TEST_F(EmceeTest, AnEmptyMusicFolderHasItsFixedLine) {
    g_Emcee.AnnounceNoMusic();  // loaded or not
    ASSERT_EQ(s_EmceeSaid.size(), 1u);
    EXPECT_EQ(s_EmceeSaid[0].sender, "Jake");
    EXPECT_EQ(s_EmceeSaid[0].portrait, 9);
    EXPECT_EQ(s_EmceeSaid[0].text,
              "Yo, if you want to rock, I heard you should put your mp3s in /Music/.  What's that mean?  I don't "
              "know.");
}

TEST_F(EmceeTest, TheShippedScriptIsReadToItsEnd) {
    // Found from this source file's own path, so the test reads the content folder of the source
    // tree.
    const std::filesystem::path shipped =
        std::filesystem::path(__FILE__).parent_path() / "../../content/Scripts/Emcee.txt";
    std::filesystem::create_directories(m_Dir.Path() / "Scripts");
    std::filesystem::copy_file(shipped, m_Dir.Path() / "Scripts/Emcee.txt");
    ASSERT_TRUE(g_Emcee.Load(EMCEE_SCRIPT));
    // Its last record is Razor's special line.
    EXPECT_FALSE(g_Emcee.m_SpecialLines[8].empty());
    for (const char* pszWeapon : {"Invalid", "Laser", "Mass Driver", "Sidewinder Mk V", "Particle Beam",
                                  "Neutron Projector"}) {
        // The name is turned into its category number through the weapon name table, for example
        // Laser into 7, and that category must have at least one line.
        EXPECT_FALSE(g_Emcee.m_WeaponKillLines[static_cast<size_t>(LookupNameValue(pszWeapon, WEAPON_NAMES))].empty())
            << pszWeapon;
    }
}

}  // namespace
