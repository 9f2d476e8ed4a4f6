// The join's address page of the shipped menus: the address typed into its
// box is joined by Enter as by Tab.
#include <cstdlib>
#include <string>

#include "Application/GameSetup.h"
#include "Core/Config.h"
#include "MenuSystem/MenuTextInput.h"
#include "Platform/Window.h"
#include "ShippedMenusFixture.h"
#include "Support/FreePort.h"

namespace {

// The scan code of a character of an address.
uint8_t ScanOf(char c) {
    if (c == '.') return 0x34;
    if (c == '0') return 0x0B;
    return static_cast<uint8_t>(0x02 + (c - '1'));
}

struct JoinKey {
    const char* pszName;
    uint8_t u8Scan;
};

void PrintTo(const JoinKey& key, std::ostream* os) { *os << key.pszName; }

class ShippedJoinAddressTest : public ShippedMenusTest, public ::testing::WithParamInterface<JoinKey> {
protected:
    void SetUp() override {
        ShippedMenusTest::SetUp();
        m_strSavedAddress = g_Config.m_strServerAddress;
        m_strSavedSetUpAddress = g_GameSettings.m_strServerAddress;
    }
    void TearDown() override {
        unsetenv("QUORVEX_NET_PORT");
        ShippedMenusTest::TearDown();
        g_Config.m_strServerAddress = m_strSavedAddress;
        g_GameSettings.m_strServerAddress = m_strSavedSetUpAddress;
    }

    // Empties the box by Backspace and types the address.
    void TypeAddress(const std::string& strAddress) {
        const std::string& strShown = Object<CMenuTextInput>("JoinAddress")->m_Component.m_strText;
        while (!strShown.empty()) MenuTest::Tap(SCAN_BACKSPACE);
        for (char c : strAddress) MenuTest::Tap(ScanOf(c));
        ASSERT_EQ(strShown, strAddress);
    }

    std::string m_strSavedAddress, m_strSavedSetUpAddress;
};

// Nobody listens on the port, so the join that the key starts ends on the
// screen that says so; it tried the typed address.
TEST_P(ShippedJoinAddressTest, TheKeyJoinsTheTypedAddress) {
    setenv("QUORVEX_NET_PORT", std::to_string(FreePort()).c_str(), 1);
    Frames(2);
    Tap(SCAN_ESC);
    Tap(SCAN_E);
    ASSERT_EQ(Current(), "lan_join");
    ClickOn(*Object<CMenuText>("JoinNextText"));
    ASSERT_EQ(Current(), "lan_join_address");
    TypeAddress("127.0.0.17");
    Tap(GetParam().u8Scan);
    EXPECT_EQ(Current(), "network_unavailable");
    EXPECT_TRUE(g_Game.m_pStateFunction == &CGame::MenuState);
    EXPECT_EQ(g_GameSettings.m_strServerAddress, "127.0.0.17");
}

INSTANTIATE_TEST_SUITE_P(Keys, ShippedJoinAddressTest,
                         ::testing::Values(JoinKey{"Enter", plat::SCAN_RETURN}, JoinKey{"Tab", SCAN_TAB}),
                         [](const ::testing::TestParamInfo<JoinKey>& info) { return std::string(info.param.pszName); });

}  // namespace
