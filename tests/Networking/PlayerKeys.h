#pragma once
// Keys pressed and typed as a player does, on the scripted keyboard of the
// headless game: each key down for some of the caller's frames, then up
// for as many.
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Input/Input.h"
#include "Platform/InputNull.h"

inline constexpr uint8_t SCAN_GRAVE = 0x29;
inline constexpr uint8_t SCAN_ENTER = 0x1C;

class PlayerKeys {
public:
    // Down or up on the keyboard the keys go to: this process's game's,
    // unless the caller names another.
    using SetKey = std::function<void(uint8_t, bool)>;

    PlayerKeys(std::function<void()> frame, int framesEach, SetKey setKey = SetOwnKey)
        : m_Frame(std::move(frame)), m_SetKey(std::move(setKey)), m_FramesEach(framesEach) {}

    static plat::NullInputSystem& Keys() { return *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface()); }
    static void SetOwnKey(uint8_t u8Scan, bool bDown) { Keys().SetKey(u8Scan, bDown); }

    // The scan code of a character the tests type.
    static uint8_t ScanOf(char c) {
        static const std::string ROW_Q = "qwertyuiop", ROW_A = "asdfghjkl", ROW_Z = "zxcvbnm";
        if (c == ' ') return 0x39;
        if (ROW_Q.find(c) != std::string::npos) return static_cast<uint8_t>(0x10 + ROW_Q.find(c));
        if (ROW_A.find(c) != std::string::npos) return static_cast<uint8_t>(0x1E + ROW_A.find(c));
        if (ROW_Z.find(c) != std::string::npos) return static_cast<uint8_t>(0x2C + ROW_Z.find(c));
        ADD_FAILURE() << "no scan code for " << c;
        return 0;
    }

    void Tap(uint8_t u8Scan) {
        m_SetKey(u8Scan, true);
        Frames(m_FramesEach);
        m_SetKey(u8Scan, false);
        Frames(m_FramesEach);
    }
    void Type(const std::string& strText) {
        for (char c : strText) Tap(ScanOf(c));
    }
    void TypeLine(const std::string& strLine) {
        Type(strLine);
        Tap(SCAN_ENTER);
    }
    // The console opens and closes at most every 0.6 s.
    void ToggleConsole() {
        Frames(30);
        Tap(SCAN_GRAVE);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) m_Frame();
    }

private:
    std::function<void()> m_Frame;
    SetKey m_SetKey;
    int m_FramesEach;
};
