/*
 * Turns key presses, menu entry and elapsed time into calls of DoAction. The click-through looks
 * at the press history of one game action, the setting uses its tween start as a mark for having
 * fired, and the timer compares the game clock with a stored start. Their scripts are all read
 * through ReadKeyBlock.
 */
#include "MenuSystem/InvisibleObjects.h"

#include <string>

#include "Core/StringUtils.h"
#include "Core/Timer.h"
#include "Definitions/InputTables.h"
#include "Definitions/MenuTables.h"
#include "Input/Input.h"
#include "MenuSystem/MenuSystem.h"

CClickThrough::CClickThrough() { CClickThrough::Reset(); }

bool CClickThrough::Reset() {
    CMenuObject::Reset();
    m_u32Key = 0;
    m_bEatInput = 1;
    return true;
}

// These objects neither move nor follow a setting every frame.
void CClickThrough::Update() {
    if (IsNewPress(g_Input.m_u8Actions[m_u32Key])) {
        DoAction(false);
        if (m_bEatInput) g_Input.m_bWaitForNewPress = 1;
    }
}

bool CClickThrough::Init(CDataBuffer& buffer) { return ReadKeyBlock(*this, buffer, true); }

bool CClickThrough::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("key")) {
        const std::string strKey = buffer.GetString();
        // An unknown name leaves the key as it was, which is the first action after ReadKeyBlock,
        // and the keyword still counts as read.
        for (uint32_t i = 0; i < GAME_ACTION_COUNT; ++i) {
            if (EqualsNoCase(strKey, GAME_ACTION_IDS[i])) {
                m_u32Key = i;
                break;
            }
        }
        return true;
    }
    if (buffer.IsKeyword("eat_input")) {
        m_bEatInput = buffer.ReadBool();
        return true;
    }
    return CMenuObject::ParseKeywords(buffer);
}

void CSetSetting::Update() {
    // A start of 0 means not fired yet. The value set below blocks later updates until something
    // puts the start back to 0.
    if (m_u32TweenStart != 0) return;
    DoAction(false);
    m_u32TweenStart = 0xFFFFFFFFu;
    // So that every forward entry into its menu fires it again.
    m_bResetOnEnter = 1;
}

bool CSetSetting::Init(CDataBuffer& buffer) { return ReadKeyBlock(*this, buffer, false); }

CMenuTimer::CMenuTimer() { CMenuTimer::Reset(); }

bool CMenuTimer::Reset() {
    CClickThrough::Reset();
    m_u32TimeLimit = 0;
    m_u32TimerStart = TIMER_STOPPED;
    return true;
}

bool CMenuTimer::OnEnter() {
    m_u32TimerStart = TIMER_STOPPED;
    return CMenuObject::OnEnter();
}

void CMenuTimer::Update() {
    // A timer that has already started keeps its start while it waits here, so this time counts
    // toward the limit.
    if (m_u32TweenDelay == MENU_TWEEN_WAIT_FOR_NOTIFICATION && g_MenuSystem.m_Notification != 2) return;
    const uint32_t u32Now = g_Timer.GetElapsedMs();
    if (m_u32TimerStart == TIMER_STOPPED) {
        m_bActivated = 0;
        m_u32TimerStart = u32Now;
    }
    // The limit must be exceeded: started at 5000 with a limit of 1000, it waits at 6000 and fires
    // at 6001.
    if (u32Now - m_u32TimerStart <= m_u32TimeLimit) return;
    DoAction(false);
    m_u32TimerStart = TIMER_STOPPED;
    // DoAction does nothing for a roll-over, so the flag is raised here; the start of the next
    // period clears it.
    if (m_s32Action == BUTTON_ACTION_ROLL_OVER) m_bActivated = 1;
}

bool CMenuTimer::Init(CDataBuffer& buffer) { return ReadKeyBlock(*this, buffer, true); }

bool CMenuTimer::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("time_limit")) {
        m_u32TimeLimit = buffer.GetInt();
        return true;
    }
    return CClickThrough::ParseKeywords(buffer);
}
