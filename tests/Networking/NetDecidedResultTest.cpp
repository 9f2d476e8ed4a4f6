// A decided network match keeps the result the host announced: a kill
// still on its way at the decision destroys its target on the host and
// counts for nobody, there or in what its clients are sent.
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "NetShippedGameFixture.h"
#include "Ships/LevelLookups.h"
#include "Support/KillInFlight.h"

namespace {

using NetDecidedResultTest = NetShippedGameTest;

TEST_F(NetDecidedResultTest, AKillInFlightAtTheHostsDecisionChangesNoScoreOnAnyCopy) {
    const uint16_t u16Port = Host(5, "Host", 600000);
    const int client = JoinAs(u16Port, 1, "Ann", 1);
    Inbox inbox(client);
    CShip* pAnn = LevelGetShip(1);
    ASSERT_NE(pAnn, nullptr);
    CLevel& level = *g_Game.m_pLevel;
    CShip& host = level.m_ShipSlots[0].m_Ship;
    CProjectile& missile = LaunchMissileAt(*pAnn, host);
    g_GameSettings.m_s32RoundLength = static_cast<int32_t>(g_Timer.GetElapsedMs() - level.m_u32StartTime);
    Frame(16);
    ASSERT_TRUE(level.m_bDecided);
    ASSERT_TRUE(g_Game.m_bNetMatchOver);
    ASSERT_TRUE(host.IsActive()) << "the kill is still on its way";
    ASSERT_FALSE(missile.m_bFinished);
    const ShownResult announced = ShownResult::Of(level, *g_Game.m_pHUD);
    for (int i = 0; i < 240 && host.IsActive(); ++i) Frame(16);
    ASSERT_FALSE(host.IsActive()) << "the missile destroyed the host's ship";
    for (int i = 0; i < 5; ++i) Frame(16);
    const ShownResult shown = ShownResult::Of(level, *g_Game.m_pHUD);
    EXPECT_EQ(shown.scores, announced.scores) << "a kill after the decision changed the host's scores";
    EXPECT_EQ(shown.cells, announced.cells) << "the host's score list changed after the decision";
    EXPECT_EQ(shown.bLevel, announced.bLevel);
    // The clients take their counts from the host's kill message.
    bool bKillSent = false;
    for (const Bytes& message : inbox.Take()) {
        if (message[0] != NET_MSG_KILL) continue;
        bKillSent = true;
        EXPECT_EQ(int(message[2]), 1) << "Ann's missile";
        EXPECT_EQ(int(message[4]), 0) << "the clients are sent a kill credited after the decision";
        EXPECT_EQ(int(message[5]), 0) << "the clients are sent a death counted after the decision";
    }
    EXPECT_TRUE(bKillSent);
}

}  // namespace
