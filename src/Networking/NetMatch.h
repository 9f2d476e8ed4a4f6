#pragma once
#include <cstdint>
#include <string>

#include "Platform/Math.h"

// What the game protocol applies to the running match and shows of it: the
// level's ship slots, rules and start, the HUD's text box, pilot slots,
// meters and score list, the special menus, and the end of a network game.
// The game's own match provides it (CGameNetMatch); tests stand in for it.
// The ships themselves are reached through the level's lookups
// (LevelGetShip).
class INetMatch {
public:
    virtual ~INetMatch() = default;

    // The level.
    virtual bool HasLevel() = 0;
    virtual std::string GetLevelName() = 0;
    // Looks the level up and starts a match on it; false when this copy has
    // no level of that name.
    virtual bool StartLevel(const std::string& strName) = 0;
    virtual uint32_t GetLevelStartMs() = 0;
    virtual void SetLevelStartMs(uint32_t u32Ms) = 0;
    virtual void SetLevelState(int32_t s32State) = 0;
    // The ships process their controls in frames where this was set.
    virtual void SetLevelStarted() = 0;
    // A ship of the character (its short name) flown by a network pilot: the
    // new slot, or false when the level has no slot or no such ship.
    virtual bool AddNetworkShip(const std::string& strShortName, const std::string& strPlayerName, uint8_t u8Team,
                                uint8_t& u8Slot) = 0;
    // Gives the ship's pilot back to its pool and takes the ship out.
    virtual void RemoveShip(uint8_t u8Slot) = 0;
    // The slot's dead ship comes back at the point, where the server brought
    // it back.
    virtual void RespawnShip(uint8_t u8Slot, const plat::Vec3& position) = 0;
    // The slot's ship's name gets " <number>" when another ship shows it
    // already (the host's rule for repeated names).
    virtual void NumberRepeatedName(uint8_t /*u8Slot*/, uint8_t /*u8Number*/) {}
    virtual uint8_t GetWinner() = 0;
    virtual void SetWinner(uint8_t u8Winner) = 0;
    // The per-slot value of the level's slot records that the match result
    // carries.
    virtual uint8_t GetSlotValue(uint8_t u8Slot) = 0;
    virtual void SetSlotValue(uint8_t u8Slot, uint8_t u8Value) = 0;

    // The HUD.
    virtual void InfoLine(const std::string& strLine) = 0;
    // A line said by a character, whose portrait is shown.
    virtual void CharacterLine(int32_t s32Character, const std::string& strSpeaker, const std::string& strLine) = 0;
    virtual void SetPilotSlot(uint8_t u8Slot) = 0;
    virtual void ClearPilotSlot(uint8_t u8Slot) = 0;
    virtual void UpdatePilotSlots() = 0;
    // Meter maximums set and meters reset, for the local ship.
    virtual void ResetMeters() = 0;
    // Team or free-for-all columns.
    virtual void SetTeamScores(bool bTeam) = 0;
    virtual void RefillScoreList() = 0;
    // The score list shown as the match's result.
    virtual void ShowMatchResult() = 0;
    virtual void ToggleScoreList() = 0;
    // The chat line ("HUD_TEXTINPUT").
    virtual bool IsChatOpen() = 0;
    virtual void OpenChat() = 0;
    virtual void CloseChat() = 0;
    // The keyboard to the open chat line: 1 and its text when Enter ended a
    // line with text, 2 when the line was left empty or given up, else 0.
    virtual int32_t UpdateChat(std::string& strText) = 0;

    // The menus: special menu n, at once or behind the fade; and whether a
    // menu fade is running.
    virtual void ShowSpecialMenu(int32_t s32Menu, bool bFlag) = 0;
    virtual bool IsMenuFading() = 0;
    // The network game ends and the menus come back.
    virtual void EndNetworkGame() = 0;
};

// The running game's match: g_Game's level, its HUD and the menus. Without
// a level or HUD the calls about them do nothing.
class CGameNetMatch final : public INetMatch {
public:
    bool HasLevel() override;
    std::string GetLevelName() override;
    bool StartLevel(const std::string& strName) override;
    uint32_t GetLevelStartMs() override;
    void SetLevelStartMs(uint32_t u32Ms) override;
    void SetLevelState(int32_t s32State) override;
    void SetLevelStarted() override;
    bool AddNetworkShip(const std::string& strShortName, const std::string& strPlayerName, uint8_t u8Team,
                        uint8_t& u8Slot) override;
    void RemoveShip(uint8_t u8Slot) override;
    void RespawnShip(uint8_t u8Slot, const plat::Vec3& position) override;
    void NumberRepeatedName(uint8_t u8Slot, uint8_t u8Number) override;
    uint8_t GetWinner() override;
    void SetWinner(uint8_t u8Winner) override;
    uint8_t GetSlotValue(uint8_t u8Slot) override;
    void SetSlotValue(uint8_t u8Slot, uint8_t u8Value) override;
    void InfoLine(const std::string& strLine) override;
    void CharacterLine(int32_t s32Character, const std::string& strSpeaker, const std::string& strLine) override;
    void SetPilotSlot(uint8_t u8Slot) override;
    void ClearPilotSlot(uint8_t u8Slot) override;
    void UpdatePilotSlots() override;
    void ResetMeters() override;
    void SetTeamScores(bool bTeam) override;
    void RefillScoreList() override;
    void ShowMatchResult() override;
    void ToggleScoreList() override;
    bool IsChatOpen() override;
    void OpenChat() override;
    void CloseChat() override;
    int32_t UpdateChat(std::string& strText) override;
    void ShowSpecialMenu(int32_t s32Menu, bool bFlag) override;
    bool IsMenuFading() override;
    void EndNetworkGame() override;
};

extern CGameNetMatch g_GameNetMatch;
