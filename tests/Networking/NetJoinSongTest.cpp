// A client that joins a LAN match starts one song, so the announcer names
// one song, in one line.
#include <string>
#include <utility>
#include <vector>

#include "Application/HudMessageBox.h"
#include "Application/Emcee.h"
#include "NetShippedGameFixture.h"

namespace {

// Filled by the message box hook and read by the test; it sits at namespace scope because the
// hook's lambda captures nothing.
std::vector<std::string> s_JoinSongLines;

class NetJoinSongTest : public NetShippedGameTest {
protected:
    void SetUp() override {
        NetShippedGameTest::SetUp();
        g_pfnHudMessageBox = [](const std::string&, const std::string& text, int32_t s32Portrait) {
            // Boxes with another portrait are ignored, so other HUD messages don't count.
            if (s32Portrait == EMCEE_CHARACTER) s_JoinSongLines.push_back(text);
        };
    }
    void TearDown() override {
        // Unhooked before the base teardown, so nothing said during it is recorded.
        g_pfnHudMessageBox = nullptr;
        s_JoinSongLines.clear();
        NetShippedGameTest::TearDown();
    }
};

TEST_F(NetJoinSongTest, AJoiningClientStartsOneSongAndTheAnnouncerNamesItOnce) {
    s_JoinSongLines.clear();
    JoinScriptedHost(5, "Ann", {"Host"});
    // 60 frames of 16 ms make 960 ms, the "first second" of the failure text.
    for (int i = 0; i < 60; ++i) Frame(16);
    std::string strSaid;
    for (const std::string& line : s_JoinSongLines) strSaid += "\n  " + line;
    // Silence fails too, not just a second line.
    EXPECT_EQ(s_JoinSongLines.size(), 1u) << "the announcer said, in the join's first second:" << strSaid;
}

}  // namespace
