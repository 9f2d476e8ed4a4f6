// The announcer in a whole game on the shipped pack: a kill in a running
// match is called by the weapon's line and answered by the killer's own.
#include <string>
#include <utility>
#include <vector>

#include "Application/HudMessageBox.h"
#include "Definitions/Characters.h"
#include "Definitions/Combat.h"
#include "MenuSystem/MenuFixture.h"
#include "Ships/DamageInfo.h"

namespace {

std::vector<std::pair<std::string, std::string>> s_Said;

class AnnouncerGameTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartShippedGame();
        s_Said.clear();
        g_pfnHudMessageBox = [](const std::string& sender, const std::string& text, int32_t) {
            s_Said.emplace_back(sender, text);
        };
    }
    void TearDown() override {
        g_pfnHudMessageBox = nullptr;
        MenuTest::TearDown();
    }
};

TEST_F(AnnouncerGameTest, AKillInAFastActionMatchGetsAKillLine) {
    g_GameSettings.m_s32GameMode = 2;
    g_GameSettings.m_strLevel = "End of Space";
    g_GameSettings.m_strPlayerShip = "Jessica";
    g_GameSettings.m_strOpponentShips.fill("NONE");
    g_GameSettings.m_strOpponentShips[0] = "Razor";
    g_Game.StartGame();
    Frames(3);
    CShip* pVictim = g_Game.m_pLevel->GetShip(1);
    ASSERT_TRUE(pVictim && pVictim->IsActive());
    s_Said.clear();

    DamageInfo info;
    info.Clear();
    info.m_u8AttackerSlot = 0;
    info.m_s32WeaponId = LookupNameValue("Laser", WEAPON_NAMES);
    info.m_fHullDamage = pVictim->m_fHullMax * 10.0f;
    pVictim->TakeDamage(info);

    ASSERT_EQ(s_Said.size(), 2u);
    // The announcer's line for the laser, with the pilots' names put in.
    EXPECT_EQ(s_Said[0].first, "Jake");
    EXPECT_NE(s_Said[0].second.find(CHARACTER_NAMES[pVictim->m_s32CharacterId]), std::string::npos)
        << s_Said[0].second;
    EXPECT_EQ(s_Said[0].second.find('%'), std::string::npos) << s_Said[0].second;
    // Then the killer has a word.
    EXPECT_EQ(s_Said[1].first, CHARACTER_NAMES[g_Game.GetPlayerShip()->m_s32CharacterId]);
    EXPECT_FALSE(s_Said[1].second.empty());
}

}  // namespace
