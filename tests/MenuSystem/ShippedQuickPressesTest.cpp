// Key taps and clicks as a quick player makes them on a slow machine: each
// down and up again between two frames, and several of them within one
// frame. Every one counts once, in the order made, at frames of 16 ms and
// of 100 ms, on the shipped name and address pages and the controls list.
#include <cctype>
#include <string>

#include "Core/Config.h"

#include "Display/DisplayObject2D.h"
#include "MenuSystem/ConfigurationLink.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuTextInput.h"
#include "ShippedMenusFixture.h"

namespace {

constexpr uint8_t SCAN_LEFT_SHIFT = 0x2A;
constexpr uint8_t SCAN_PERIOD = 0x34;

// The scan code of a letter, digit, space or full stop.
uint8_t ScanOf(char c) {
    static const std::string ROW_Q = "qwertyuiop", ROW_A = "asdfghjkl", ROW_Z = "zxcvbnm", DIGITS = "1234567890";
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == ' ') return SCAN_SPACE;
    if (c == '.') return SCAN_PERIOD;
    if (DIGITS.find(c) != std::string::npos) return static_cast<uint8_t>(0x02 + DIGITS.find(c));
    if (ROW_Q.find(lower) != std::string::npos) return static_cast<uint8_t>(0x10 + ROW_Q.find(lower));
    if (ROW_A.find(lower) != std::string::npos) return static_cast<uint8_t>(0x1E + ROW_A.find(lower));
    if (ROW_Z.find(lower) != std::string::npos) return static_cast<uint8_t>(0x2C + ROW_Z.find(lower));
    ADD_FAILURE() << "no scan code for " << c;
    return 0;
}

class ShippedQuickPressesTest : public ShippedMenusTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    uint32_t FrameMs() const { return GetParam(); }

    // The keys tapped one after the other, each down and up again, then
    // one frame.
    void QuickTaps(std::initializer_list<uint8_t> keys) {
        for (uint8_t u8Key : keys) {
            Keys().SetKey(u8Key, true);
            Keys().SetKey(u8Key, false);
        }
        Frame(FrameMs());
    }
    // The text typed in quick taps, u32PerFrame of them between two frames;
    // a capital with Shift down around its own tap.
    void TypeQuickly(const std::string& strText, size_t uPerFrame) {
        for (size_t i = 0; i < strText.size(); ++i) {
            const char c = strText[i];
            const bool bCapital = std::isupper(static_cast<unsigned char>(c)) != 0;
            if (bCapital) Keys().SetKey(SCAN_LEFT_SHIFT, true);
            Keys().SetKey(ScanOf(c), true);
            Keys().SetKey(ScanOf(c), false);
            if (bCapital) Keys().SetKey(SCAN_LEFT_SHIFT, false);
            if ((i + 1) % uPerFrame == 0 || i + 1 == strText.size()) Frame(FrameMs());
        }
    }
    // Backspace tapped this many times: the first ones a frame each, the
    // rest within one frame.
    void EraseQuickly(size_t uCount) {
        for (size_t i = 0; i < uCount / 2; ++i) QuickTaps({SCAN_BACKSPACE});
        for (size_t i = uCount / 2; i < uCount; ++i) {
            Keys().SetKey(SCAN_BACKSPACE, true);
            Keys().SetKey(SCAN_BACKSPACE, false);
        }
        Frame(FrameMs());
    }

    // Left clicks on the middle of an image, each down and up again, all
    // within one frame.
    void QuickClicks(const CMenuImage& image, int clicks) {
        const float fW = image.m_fScaleX * static_cast<float>(image.m_pImage->m_u32Width);
        const float fH = image.m_fScaleY * static_cast<float>(image.m_pImage->m_u32Height);
        g_Cursor.SetPos((image.m_fX + fW / 2.0f) / 640.0f, (image.m_fY + fH / 2.0f) / 480.0f);
        Frame(FrameMs());
        for (int i = 0; i < clicks; ++i) {
            Keys().SetButton(0, true);
            Keys().SetButton(0, false);
        }
        Frame(FrameMs());
    }
};

TEST_P(ShippedQuickPressesTest, TheNameAndAddressPagesTypeAndEraseEveryQuickTapInOrder) {
    Frames(2);
    Tap(SCAN_ESC);
    Tap(SCAN_E);
    ASSERT_EQ(Current(), "lan_join");

    Tap(SCAN_SPACE);
    ASSERT_EQ(Current(), "options_name");
    const std::string& strName = Object<CMenuTextInput>("NameBox")->m_Component.m_strText;
    ASSERT_FALSE(strName.empty());
    EraseQuickly(strName.size());
    EXPECT_EQ(strName, "") << "every quick Backspace tap erases one letter";
    TypeQuickly("Zed", 3);
    TypeQuickly(" Newcomer", 1);
    EXPECT_EQ(strName, "Zed Newcomer") << "every quick tap types its letter, in the order tapped, shifted as it was";
    QuickTaps({SCAN_ESC});
    Frames(45);
    EXPECT_EQ(Current(), "lan_join") << "a quick Esc leaves the page";
    EXPECT_EQ(g_Config.m_strPlayerName, "Zed Newcomer");

    Tap(SCAN_1);
    ASSERT_EQ(Current(), "lan_join_address");
    const std::string& strAddress = Object<CMenuTextInput>("JoinAddress")->m_Component.m_strText;
    ASSERT_FALSE(strAddress.empty());
    EraseQuickly(strAddress.size());
    EXPECT_EQ(strAddress, "") << "every quick Backspace tap erases one character";
    TypeQuickly("10.0.0.5", 2);
    EXPECT_EQ(strAddress, "10.0.0.5");
}

TEST_P(ShippedQuickPressesTest, TheControlsListsArrowsStepOnceForEveryQuickClick) {
    Frames(2);
    Tap(SCAN_ESC);
    Tap(SCAN_Q);
    Tap(SCAN_3);
    ASSERT_EQ(Current(), "options_controls");
    const uint32_t& u32Top = Object<CConfigurationLink>("ControlsKeys")->m_u32Index;
    const CMenuImage& down = *Object<CMenuImage>("ControlsDown");
    const CMenuImage& up = *Object<CMenuImage>("ControlsUp");
    ASSERT_EQ(u32Top, 0u);
    for (uint32_t u32Row = 1; u32Row <= 3; ++u32Row) {
        QuickClicks(down, 1);
        EXPECT_EQ(u32Top, u32Row) << "a click shorter than the frame steps the list one row";
    }
    QuickClicks(down, 4);
    EXPECT_EQ(u32Top, 7u) << "four clicks within one frame step it four rows";
    QuickClicks(up, 3);
    EXPECT_EQ(u32Top, 4u) << "three clicks within one frame step it back three rows";
    QuickClicks(up, 1);
    EXPECT_EQ(u32Top, 3u);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ShippedQuickPressesTest, ::testing::Values(16u, 100u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Frames" + std::to_string(info.param) + "ms";
                         });

}  // namespace
