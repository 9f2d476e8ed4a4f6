#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "Core/SavedFile.h"
#include "Core/StdInterface.h"
#include "Definitions/InputTables.h"
#include "Display/DisplayModeRecord.h"

class CDataBuffer;
struct GameSettings;

// A bound input: the code in the low byte, the device in the high byte
// (KEY_DEVICE_KEYBOARD: a scan code; KEY_DEVICE_MOUSE: buttons 0 to 7, 8
// wheel up, 9 wheel down). Any other device byte leaves the action unbound.
using KeyBinding = uint16_t;
inline constexpr uint8_t KEY_DEVICE_KEYBOARD = 1;
inline constexpr uint8_t KEY_DEVICE_MOUSE = 2;
using KeyBindings = std::array<KeyBinding, GAME_ACTION_COUNT>;

// What a save writes: the values in use at that moment, which the player may
// have changed since the file was read.
struct ConfigLiveValues {
    DisplayModeRecord m_CurrentMode;
    float m_fMusicVolume = 0.0f;
    float m_fSoundVolume = 0.0f;
    float m_fCursorSpeed = 0.0f;  // slider units times 0.003
    float m_fDifficulty = 0.0f;
    std::string m_strPlayerName;
    std::string m_strServerAddress;
};

// The player's settings in "config.ini": display modes, start-up options,
// volumes, game settings and the key bindings. A missing or damaged file is
// no error: the built-in defaults stand for whatever the file does not give
// soundly, and the next save writes a complete file. A damaged one is logged
// and kept aside by that save (CSavedFile).
class CConfig : public CStdInterface {
public:
    CConfig();

    bool Reset() override;
    bool Release() override;

    void SetDefaults();
    static void SetDefaultBindings(KeyBindings& bindings);

    // False when already created. A missing file keeps the current values
    // and still returns true; bad values in the file are skipped. Removes
    // the temporaries a killed save left.
    bool Load(const std::string& strFileName);
    // Writes the live values to the loaded file's name, replacing it in one
    // step; a file Load found damaged is kept aside first. False before Load
    // or when the file cannot be written.
    bool Save();

    // u8Which 1: the configured mode, 0: the built-in default.
    DisplayModeRecord GetDisplayMode(uint8_t u8Which, bool bFullScreen) const;

    // Whether a text survives being written as a quoted value and read back:
    // the file format has no way to hold '"', ';', a line break, a zero byte
    // or a backquote before 'n'. Menus that take such texts should refuse
    // what fails this test.
    static bool IsStorableText(const std::string& strText);
    // False, changing nothing, for a text that is not storable.
    bool SetPlayerName(const std::string& strName);
    bool SetServerAddress(const std::string& strAddress);

    // The start-up's hand-over to the setup record: player name, server
    // address and difficulty, so that the difficulty the save writes back is
    // the one the file held until the player picks another.
    void CopyToGameSettings(GameSettings& settings) const;

    // The one place that asks the running game for the values a save
    // writes. Subsystems that are not running stand in with the configured
    // values.
    ConfigLiveValues GatherLiveValues() const;
    // The whole file as Save writes it for those values.
    std::string BuildFileText(const ConfigLiveValues& live) const;

    DisplayModeRecord m_FullScreenMode;
    DisplayModeRecord m_DefaultFullScreenMode;
    DisplayModeRecord m_WindowedMode;
    DisplayModeRecord m_DefaultWindowedMode;
    uint8_t m_bStartWindowed;
    KeyBindings m_KeyBindings;
    KeyBindings m_DefaultKeyBindings;
    float m_fSoundVolume;
    float m_fMusicVolume;
    std::string m_strPlayerName;
    std::string m_strServerAddress;
    float m_fMouseSensitivity;  // slider units
    float m_fGamma;             // read, never used
    float m_fDifficulty;
    std::string m_strFileName;

private:
    // What a section's key reader made of the current token: not one of its
    // keys (or a key whose bad value ends the section; nothing more of the
    // section is read), a key and its value, or a key whose value was bad
    // and skipped.
    enum class KeyRead { EndOfSection, Read, Unreadable };
    static KeyRead ValueRead(bool bSound) { return bSound ? KeyRead::Read : KeyRead::Unreadable; }

    KeyRead ReadGameSettings(CDataBuffer& buffer);
    KeyRead ReadStartupMode(CDataBuffer& buffer);
    KeyRead ReadDisplayMode(CDataBuffer& buffer, DisplayModeRecord& mode);
    KeyRead ReadMusicVolume(CDataBuffer& buffer);
    KeyRead ReadSoundVolume(CDataBuffer& buffer);
    KeyRead ReadGeneralSettings(CDataBuffer& buffer);
    KeyRead ReadInput(CDataBuffer& buffer);

    CSavedFile m_File{"settings file"};
};

extern CConfig g_Config;

// Start-up options that config.ini sets directly: the developer's debug
// text and whether computer pilots think.
extern uint8_t g_bShowDebugInfo;
extern uint8_t g_bUseAI;
