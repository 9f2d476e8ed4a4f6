// The pilot the campaign unlocks, on the shipped menus: until the progress
// file says so he is no choice in any list, for the player, the rival or
// the second pilot, and the campaign's roster shows no hole where he waits.
#include <algorithm>
#include <string>
#include <vector>

#include "Application/SaveState.h"
#include "MenuSystem/ListLinks.h"
#include "MenuSystem/MenuText.h"
#include "ShippedMenusFixture.h"

namespace {

class LockedPilotTest : public ShippedMenusTest {
protected:
    void SetUp() override {
        ShippedMenusTest::SetUp();
        m_SavedProgress = g_SaveState.m_s32Values;
    }
    void TearDown() override {
        g_SaveState.m_s32Values = m_SavedProgress;
        ShippedMenusTest::TearDown();
    }
    // Chief is the campaign's first unlock: progress value 1.
    static void SetChiefUnlocked(bool bUnlocked) { g_SaveState.m_s32Values[1] = bUnlocked ? 1 : 0; }

    // Every item a player reaches by stepping the list once round, forward.
    static std::vector<std::string> Reachable(CListLink& list) {
        std::vector<std::string> names;
        for (size_t i = 0; i < list.m_SubObjects.size() + 1; ++i) {
            if (const CMenuObject* pItem = list.Current()) {
                if (std::find(names.begin(), names.end(), pItem->m_strName) == names.end())
                    names.push_back(pItem->m_strName);
            }
            list.Next();
        }
        return names;
    }

    std::array<int32_t, SAVE_STATE_VALUES> m_SavedProgress{};
};

struct PilotList {
    const char* pszList;
    const char* pszChief;
};

TEST_F(LockedPilotTest, ChiefIsNoChoiceInAnyPilotListUntilTheCampaignUnlocksHim) {
    const PilotList lists[] = {
        {"FastActionShips", "FastActionShipsChief"}, {"FastActionRivals", "FastActionRivalsChief"},
        {"HostShips", "HostShipsChief"},             {"HostRivals", "HostRivalsChief"},
        {"HostSeconds", "HostSecondsChief"},         {"JoinShips", "JoinShipsChief"},
    };
    for (const PilotList& entry : lists) {
        auto* pList = Object<CListLink>(entry.pszList);
        ASSERT_NE(pList, nullptr) << entry.pszList;
        SetChiefUnlocked(false);
        const std::vector<std::string> locked = Reachable(*pList);
        EXPECT_EQ(std::count(locked.begin(), locked.end(), entry.pszChief), 0) << entry.pszList;
        EXPECT_GE(locked.size(), 7u) << entry.pszList << ": the other pilots stay";
        SetChiefUnlocked(true);
        const std::vector<std::string> unlocked = Reachable(*pList);
        EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), entry.pszChief), 1) << entry.pszList;
        EXPECT_EQ(unlocked.size(), locked.size() + 1) << entry.pszList;
    }
    SetChiefUnlocked(false);
    const std::vector<std::string> rivals = Reachable(*Object<CListLink>("FastActionRivals"));
    EXPECT_EQ(std::count(rivals.begin(), rivals.end(), "FastActionRivalsRandomSide"), 1)
        << "a random rival, who may still be him";
}

// The rows the roster shows, top to bottom, stand one step apart with or
// without him.
TEST_F(LockedPilotTest, TheCampaignRosterShowsNoGapWhereTheLockedPilotWaits) {
    for (const bool bUnlocked : {false, true}) {
        SetChiefUnlocked(bUnlocked);
        std::vector<const CMenuText*> rows;
        for (CMenuObject* pObject : AllObjects()) {
            const std::string& strName = pObject->m_strName;
            if (strName.rfind("CampaignRoster", 0) != 0 || strName == "CampaignRosterHeading") continue;
            if (!pObject->IsLocked()) rows.push_back(static_cast<const CMenuText*>(pObject));
        }
        std::sort(rows.begin(), rows.end(), [](const CMenuText* a, const CMenuText* b) { return a->m_fY < b->m_fY; });
        ASSERT_EQ(rows.size(), bUnlocked ? 8u : 7u);
        const bool bChiefShown = std::any_of(rows.begin(), rows.end(), [](const CMenuText* p) {
            return p->m_strName == "CampaignRosterChiefSixStrings";
        });
        EXPECT_EQ(bChiefShown, bUnlocked);
        const float fStep = rows[1]->m_fY - rows[0]->m_fY;
        EXPECT_GT(fStep, 0.0f);
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_FLOAT_EQ(rows[i]->m_fY - rows[i - 1]->m_fY, fStep) << rows[i]->m_strName << " unlocked " << bUnlocked;
    }
}

}  // namespace
