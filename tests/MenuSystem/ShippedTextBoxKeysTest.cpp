// The shipped pages with a text box that a key opens: that key, held as a
// player holds it while the page comes up, is not typed into the box, on
// the first visit or any later one; a fresh press afterwards is.
#include <string>

#include "MenuSystem/MenuTextInput.h"
#include "ShippedMenusFixture.h"

namespace {

struct OpenedBox {
    const char* pszPage;
    uint8_t u8OpeningKey;
    const char* pszBox;
    uint8_t u8FreshKey;
    char cFresh;
};

void PrintTo(const OpenedBox& box, std::ostream* os) { *os << box.pszPage; }

class ShippedTextBoxKeysTest : public ShippedMenusTest, public ::testing::WithParamInterface<OpenedBox> {};

TEST_P(ShippedTextBoxKeysTest, TheKeyThatOpensThePageIsNotTypedIntoItsBox) {
    const OpenedBox& box = GetParam();
    Frames(2);
    Tap(SCAN_ESC);
    Tap(SCAN_E);
    ASSERT_EQ(Current(), "lan_join");
    const std::string& strShown = Object<CMenuTextInput>(box.pszBox)->m_Component.m_strText;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        const std::string strBefore = strShown;
        // Held past the 0.5 s after which a typed key repeats.
        Keys().SetKey(box.u8OpeningKey, true);
        Frames(40);
        ASSERT_EQ(Current(), box.pszPage);
        Keys().SetKey(box.u8OpeningKey, false);
        Frames(30);
        EXPECT_EQ(strShown, strBefore);
        Tap(box.u8FreshKey);
        EXPECT_EQ(strShown, strBefore + box.cFresh) << "a fresh press types";
        Tap(SCAN_ESC);
        ASSERT_EQ(Current(), "lan_join");
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ShippedTextBoxKeysTest,
                         ::testing::Values(OpenedBox{"lan_join_address", SCAN_1, "JoinAddress", SCAN_3, '3'},
                                           OpenedBox{"options_name", SCAN_SPACE, "NameBox", SCAN_K, 'k'}),
                         [](const ::testing::TestParamInfo<OpenedBox>& info) {
                             return std::string(info.param.pszBox);
                         });

}  // namespace
