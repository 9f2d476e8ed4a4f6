#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/FullKeyboard.h"

namespace {

constexpr uint8_t KEY_A = 0x1E;
constexpr uint8_t KEY_B = 0x30;
constexpr uint8_t KEY_1 = 0x02;
constexpr uint8_t KEY_PAD_7 = 0x47;
constexpr float FRAME = 0.01f;

// A text line edited frame by frame: the keys held are set in the history
// the way the input update writes it.
class FullKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Keyboard.m_pu8KeyHistory = m_History.data();
        m_Keyboard.m_s32ActiveCount = 1;
    }

    // One frame with exactly these keys held.
    int32_t Frame(std::initializer_list<uint8_t> held) {
        for (uint8_t& h : m_History) h = 0;
        for (uint8_t key : held) m_History[key] = 0x11;
        m_Keyboard.Update(FRAME);
        return EditTextLine(m_Keyboard, m_Line, m_Cursor, 80);
    }

    std::array<uint8_t, 256> m_History{};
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
    ASSERT_GE(typedAt.size(), 4u);
    EXPECT_EQ(typedAt[0], 0);
    EXPECT_NEAR(typedAt[1] - typedAt[0], 50, 1);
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
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.pszName; }

class EraseTest : public FullKeyboardTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseTest, ErasesAsExpected) {
    m_Line = GetParam().line;
    m_Cursor = GetParam().u32Cursor;
    for (uint8_t& h : m_History) h = 0;
    for (uint8_t key : GetParam().keys) m_History[key] = 0x11;
    m_Keyboard.Update(FRAME);
    EditTextLine(m_Keyboard, m_Line, m_Cursor, 80);
    EXPECT_EQ(m_Line, GetParam().expected);
    EXPECT_EQ(m_Cursor, GetParam().u32ExpectedCursor);
}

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
    Frame({KEY_A, KEY_B});
    EXPECT_EQ(m_Line.size(), 80u);
    EXPECT_EQ(m_Line.back(), 'a');
    m_Cursor = 10;
    Frame({});
    Frame({KEY_B});
    EXPECT_EQ(m_Line, std::string(79, 'x') + "a");
    EXPECT_EQ(m_Cursor, 10u);
}

TEST_F(FullKeyboardTest, EnterAndTheArrowsReportTheirFirstPressOnce) {
    EXPECT_EQ(Frame({KEY_CODE_ENTER}), EDIT_TEXT_ENTER);
    EXPECT_EQ(Frame({KEY_CODE_ENTER}), EDIT_TEXT_NOTHING);
    // Enter is held: the next fresh press in order wins.
    EXPECT_EQ(Frame({KEY_CODE_ENTER, KEY_CODE_UP, KEY_CODE_LEFT}), EDIT_TEXT_LEFT);
    EXPECT_EQ(Frame({KEY_CODE_ENTER, KEY_CODE_UP, KEY_CODE_LEFT}), EDIT_TEXT_UP);
    EXPECT_EQ(Frame({}), EDIT_TEXT_NOTHING);
    EXPECT_EQ(Frame({KEY_CODE_RIGHT}), EDIT_TEXT_RIGHT);
    EXPECT_EQ(Frame({KEY_CODE_DOWN}), EDIT_TEXT_DOWN);
    EXPECT_EQ(m_Line, "");
}

TEST_F(FullKeyboardTest, KeysAreTimedOnlyWhileSomeoneWantsText) {
    m_Keyboard.m_s32PendingReleases = 1;
    m_Keyboard.EndFrame();
    EXPECT_EQ(m_Keyboard.m_s32ActiveCount, 0);
    m_History[KEY_A] = 0x11;
    m_Keyboard.Update(1.0f);
    EXPECT_EQ(m_Keyboard.m_fHoldTime[KEY_A], 0.0f);
    m_Keyboard.m_s32ActiveCount = 1;
    for (int i = 0; i < 300; ++i) m_Keyboard.Update(1.0f);
    EXPECT_EQ(m_Keyboard.m_fHoldTime[KEY_A], KEY_HOLD_LIMIT);
    m_History[KEY_A] = 0;
    m_Keyboard.Update(1.0f);
    EXPECT_EQ(m_Keyboard.m_fHoldTime[KEY_A], 0.0f);
}

}  // namespace
