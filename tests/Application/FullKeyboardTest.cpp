/*
 * Edits a text line through the whole input path, with a scripted device in place of a real
 * keyboard. In each frame the test sets the device's keys, CKeyboard reads them, CFullKeyboard
 * brings its hold times up to date, and EditTextLine changes the line and the cursor. The line,
 * the cursor and the hold times carry over between frames, so a key must be let go for a frame
 * before it counts as a new press.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/FullKeyboard.h"
#include "Platform/InputNull.h"

namespace {

// Keys are given as scan codes; the bare 0x2A and 0x36 in the tests are the left and right Shift.
constexpr uint8_t KEY_A = 0x1E;
constexpr uint8_t KEY_B = 0x30;
constexpr uint8_t KEY_1 = 0x02;
constexpr uint8_t KEY_PAD_7 = 0x47;
// Seconds a frame: 50 frames make half a second and 10 make a tenth.
constexpr float FRAME = 0.01f;

// A text line edited frame by frame on the scripted keyboard: the keys
// held go down in the order given.
class FullKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Keys.Create(m_Devices));
        m_Keyboard.m_pKeys = &m_Keys;
        // At a count of 0 Update leaves the hold times at 0, as the last test shows.
        m_Keyboard.m_s32ActiveCount = 1;
    }

    // Every key up, then these down.
    void Hold(std::initializer_list<uint8_t> held) {
        // Only keys missing from the new set are released. Letting go of all of them first would
        // turn a held key into a new press.
        std::array<bool, 256> down{};
        for (uint8_t key : held) down[key] = true;
        for (int key = 0; key < 256; ++key)
            if (!down[key]) m_Devices.SetKey(static_cast<uint8_t>(key), false);
        for (uint8_t key : held) m_Devices.SetKey(key, true);
    }
    // The order matters: the hold times come from the keys just read, and the edit follows from
    // both. The line may grow to 80 characters.
    int32_t Edit() {
        m_Keys.Update();
        m_Keyboard.Update(FRAME);
        return EditTextLine(m_Keyboard, m_Line, m_Cursor, 80);
    }
    // One frame with exactly these keys held.
    int32_t Frame(std::initializer_list<uint8_t> held) {
        Hold(held);
        return Edit();
    }

    plat::NullInputSystem m_Devices;
    CKeyboard m_Keys;
    CFullKeyboard m_Keyboard;
    std::string m_Line;
    uint32_t m_Cursor = 0;
};

TEST_F(FullKeyboardTest, TypesAtTheCursorWithShift) {
    Frame({KEY_A});
    Frame({});
    Frame({0x2A, KEY_A});
    Frame({});
    Frame({0x36, KEY_1});
    Frame({});
    // This frame and the next must add a single 7 between them, though Shift is let go while the
    // key stays down.
    Frame({0x2A, KEY_PAD_7});  // the keypad's digits have no shifted form
    Frame({KEY_PAD_7});
    EXPECT_EQ(m_Line, "aA!7");
    m_Cursor = 1;
    Frame({});
    Frame({KEY_B});
    EXPECT_EQ(m_Line, "abA!7");
    EXPECT_EQ(m_Cursor, 2u);
}

TEST_F(FullKeyboardTest, AHeldKeyRepeatsAfterHalfASecondThenEveryTenth) {
    std::vector<int> typedAt;
    for (int frame = 0; frame < 100; ++frame) {
        const size_t before = m_Line.size();
        Frame({KEY_A});
        if (m_Line.size() > before) typedAt.push_back(frame);
    }
    // Guards the indexing below; a hundred frames leave room for about six characters, at frames
    // 0, 50, 60, 70, 80 and 90.
    ASSERT_GE(typedAt.size(), 4u);
    EXPECT_EQ(typedAt[0], 0);
    EXPECT_NEAR(typedAt[1] - typedAt[0], 50, 1);
    // The sum of many 0.01f steps is not exact, so a repeat may fall one frame early or late.
    for (size_t i = 2; i < typedAt.size(); ++i) EXPECT_NEAR(typedAt[i] - typedAt[i - 1], 10, 1) << i;
}

struct EraseCase {
    const char* pszName;
    std::string line;
    uint32_t u32Cursor;
    std::vector<uint8_t> keys;
    std::string expected;
    uint32_t u32ExpectedCursor;
};
// Makes a failing case print its name instead of its raw bytes.
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.pszName; }

class EraseTest : public FullKeyboardTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseTest, ErasesAsExpected) {
    m_Line = GetParam().line;
    m_Cursor = GetParam().u32Cursor;
    // The fixture is new for each case and no key is down yet, so Hold is not needed.
    for (uint8_t key : GetParam().keys) m_Devices.SetKey(key, true);
    Edit();
    EXPECT_EQ(m_Line, GetParam().expected);
    EXPECT_EQ(m_Cursor, GetParam().u32ExpectedCursor);
}

// With both erase keys down one character goes: "abc" at 2 becomes "ac", where a backspace
// followed by a delete would leave "a". A cursor of 40 in "ab" is first brought back to 2, so the
// typed letter lands at the end and the cursor stops at 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, EraseTest,
    ::testing::Values(EraseCase{"BackspaceInTheMiddle", "abc", 2, {KEY_CODE_BACKSPACE}, "ac", 1},
                      EraseCase{"BackspaceAtTheStartErasesTheNextCharacter", "abc", 0, {KEY_CODE_BACKSPACE}, "bc", 0},
                      EraseCase{"DeleteAtTheCursor", "abc", 1, {KEY_CODE_DELETE}, "ac", 1},
                      EraseCase{"DeleteAtTheEndDoesNothing", "abc", 3, {KEY_CODE_DELETE}, "abc", 3},
                      EraseCase{"BothActAsBackspace", "abc", 2, {KEY_CODE_BACKSPACE, KEY_CODE_DELETE}, "ac", 1},
                      EraseCase{"ACursorPastTheEndIsClamped", "ab", 40, {KEY_A}, "aba", 3},
                      EraseCase{"BackspaceOnAnEmptyLine", "", 0, {KEY_CODE_BACKSPACE}, "", 0}));

TEST_F(FullKeyboardTest, TypingStopsAtEightyCharacters) {
    m_Line = std::string(79, 'x');
    m_Cursor = 79;
    // Two keys go down with one place left: the first takes it and the second is dropped.
    Frame({KEY_A, KEY_B});
    EXPECT_EQ(m_Line.size(), 80u);
    EXPECT_EQ(m_Line.back(), 'a');
    // A full line also refuses a letter in its middle: nothing is pushed off the end, and the
    // cursor stays put.
    m_Cursor = 10;
    Frame({});
    Frame({KEY_B});
    EXPECT_EQ(m_Line, std::string(79, 'x') + "a");
    EXPECT_EQ(m_Cursor, 10u);
}

TEST_F(FullKeyboardTest, EnterAndTheArrowsReportEachPressOnceInTheOrderPressed) {
    EXPECT_EQ(Frame({KEY_CODE_ENTER}), EDIT_TEXT_ENTER);
    EXPECT_EQ(Frame({KEY_CODE_ENTER}), EDIT_TEXT_NOTHING);
    // Enter is held; Up then Left went down in one frame: Up now, Left at
    // the next call.
    EXPECT_EQ(Frame({KEY_CODE_ENTER, KEY_CODE_UP, KEY_CODE_LEFT}), EDIT_TEXT_UP);
    EXPECT_EQ(Frame({KEY_CODE_ENTER, KEY_CODE_UP, KEY_CODE_LEFT}), EDIT_TEXT_LEFT);
    // Both arrows have been reported, so nothing is left waiting once the keys are up.
    EXPECT_EQ(Frame({}), EDIT_TEXT_NOTHING);
    EXPECT_EQ(Frame({KEY_CODE_RIGHT}), EDIT_TEXT_RIGHT);
    EXPECT_EQ(Frame({KEY_CODE_DOWN}), EDIT_TEXT_DOWN);
    EXPECT_EQ(m_Line, "");
}

TEST_F(FullKeyboardTest, KeysAreTimedOnlyWhileSomeoneWantsText) {
    // A release only takes effect in EndFrame, which here brings the count from 1 to 0.
    m_Keyboard.m_s32PendingReleases = 1;
    m_Keyboard.EndFrame();
    EXPECT_EQ(m_Keyboard.m_s32ActiveCount, 0);
    m_Devices.SetKey(KEY_A, true);
    m_Keys.Update();
    m_Keyboard.Update(1.0f);
    EXPECT_EQ(m_Keyboard.m_fHoldTime[KEY_A], 0.0f);
    m_Keyboard.m_s32ActiveCount = 1;
    // Holding the key for 300 seconds shows that the hold time stops exactly at the limit instead
    // of growing on.
    for (int i = 0; i < 300; ++i) m_Keyboard.Update(1.0f);
    EXPECT_EQ(m_Keyboard.m_fHoldTime[KEY_A], KEY_HOLD_LIMIT);
    m_Devices.SetKey(KEY_A, false);
    m_Keys.Update();
    // One update after the key goes up clears its hold time, however long it was held.
    m_Keyboard.Update(1.0f);
    EXPECT_EQ(m_Keyboard.m_fHoldTime[KEY_A], 0.0f);
}

}  // namespace
