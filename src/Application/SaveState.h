#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/SavedFile.h"
#include "Core/StdInterface.h"

inline constexpr std::size_t SAVE_STATE_VALUES = 17;
// The kind of progress IsUnlocked asks about: a character.
inline constexpr uint8_t UNLOCK_CHARACTER = 1;

// The order a won campaign unlocks characters in (character ids): value k of
// the progress belongs to entry k, and entry 0 is unlocked from the start.
inline constexpr std::array<int32_t, 11> CHARACTER_UNLOCK_ORDER{3, 2, 1, 6, 7, 4, 5, 8, 9, 13, 10};

// The player's progress across runs: a row of 17 integers kept as text in
// "Quorvex.dat", read at start-up and written whenever something is
// unlocked and at shutdown.
class CSaveState : public CStdInterface {
public:
    CSaveState();

    // All values 0 but value 0, which is 1; Save writes nothing until the
    // next Load.
    bool Reset() override;

    // Stores the path for Save and reads what the file holds. A missing
    // file, a token that is not a number and a file cut short keep the
    // values they replace; value 0 stays 1 whatever the file says. A file
    // that is there but not a whole row is logged as damaged. Removes the
    // temporaries a killed save left. Never fails.
    bool Load(const std::string& strPath);
    // Writes the values to the stored path through a temporary file, so a
    // failed write leaves the old file as it was; a failure is logged. A
    // file Load found damaged is kept aside first. False, writing nothing,
    // unless Load came since the last Reset.
    bool Save();

    // True for kind UNLOCK_CHARACTER when value u32Index is 1.
    bool IsUnlocked(uint8_t u8Kind, uint32_t u32Index) const;
    // Unlocks the character after the player ship's in the unlock order,
    // when there is one and it is still locked, and then saves the file
    // (once Load has named it) and logs the unlock. pResult, when given,
    // gets "New Character Unlocked: " and the new character's full name.
    void UnlockCharacter(std::string* pResult = nullptr);

    std::array<int32_t, SAVE_STATE_VALUES> m_s32Values;
    std::string m_strFileName;

private:
    // Each value is followed by a blank, the last one too; the reader takes
    // what it can, a cut last number included.
    CSavedFile m_File{"progress file", " \n", "value", true};
};

extern CSaveState g_SaveState;

// Saves config.ini and the progress, each only once it was read, for the
// ends that skip the shutdown (a lost display, a stop signal while the game
// loads). While the game loads, the setup record does not hold the file's
// name and difficulty yet: they are handed over first.
void SaveSettingsAndProgress();
