#pragma once
#include <cstdint>

#include "MenuSystem/MenuObject.h"

// Fires its action when the game action of its key is just pressed.
class CClickThrough : public CMenuObject {
public:
    ASSET_TYPE_NAME(CClickThrough)

    CClickThrough();
    bool Reset() override;
    void Update() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    // An index into the 23 game actions.
    uint32_t m_u32Key;
    // Set: the fired key (and every other) waits for a new press.
    uint8_t m_bEatInput;

protected:
    // The block with the key first put to the first game action; a
    // click-through and a timer refuse to read a second one.
    template <class T>
    bool ReadKeyBlock(T& self, CDataBuffer& buffer, bool bOnce) {
        if (bOnce && m_bCreated) return false;
        m_u32Key = 0;
        ReadBlock(self, buffer);
        MarkLoaded();
        return true;
    }
};

// Fires its action once each time its menu is entered going forward.
class CSetSetting : public CClickThrough {
public:
    ASSET_TYPE_NAME(CSetSetting)

    void Update() override;
    bool Init(CDataBuffer& buffer) override;
};

// Fires its action every time limit while its menu is current; with the
// tween delay -1 only while the menus' notification is 2.
class CMenuTimer : public CClickThrough {
public:
    ASSET_TYPE_NAME(CMenuTimer)

    CMenuTimer();
    bool Reset() override;
    bool OnEnter() override;
    void Update() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    uint32_t m_u32TimeLimit;
    // Game-clock milliseconds; TIMER_STOPPED when not running.
    uint32_t m_u32TimerStart;
    static constexpr uint32_t TIMER_STOPPED = 0xFFFFFFFFu;
};
