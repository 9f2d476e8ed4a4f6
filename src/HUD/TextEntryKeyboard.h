#pragma once
#include <cstdint>
#include <string>

// Stands in for the text-entry keyboard and its line editor until the
// console's step builds them: the chat line holds its users, hold times and
// typed lines through these names, and nothing is typed yet.
class CFullKeyboard {
public:
    // Seconds each scan code has been held.
    float m_fHoldTime[256] = {};
    // Users that want text entry.
    int32_t m_s32ActiveCount = 0;
};

extern CFullKeyboard g_FullKeyboard;

// Edits the line with the keys typed this frame: 0 nothing, 1 Enter, 2 Down,
// 3 Up, 4 Left, 5 Right. Types nothing yet and answers 0.
int32_t EditTextLine(CFullKeyboard& keyboard, std::string& line, uint32_t& cursor, uint32_t maxLength);
