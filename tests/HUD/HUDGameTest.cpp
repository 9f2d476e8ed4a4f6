// The HUD inside the running game: start-up binds "Game_HUD", the playing
// frames feed and draw it for slot 0's ship, and pause, resume and the end
// of a game reach it.
#include "../Application/GameHarness.h"
#include "../Ships/StandInArena.h"

#include <optional>

#include "Application/GameSetup.h"
#include "Display/Display.h"
#include "HUD/HUD.h"
#include "HUD/HUDComponent.h"
#include "Ships/DamageInfo.h"
#include "Ships/Ship.h"

namespace {

class HUDGameTest : public GameHarness {
protected:
    // The game mode is set before the match starts, and the arena is built after it, because slot
    // 0 takes the player ship that the started game provides.
    void StartMatch() {
        StartGame();
        ASSERT_TRUE(g_Game.m_pHUD);
        EXPECT_EQ(g_Game.m_pHUD->m_strName, "Game_HUD");
        m_Ship.m_u8Flags = 0;
        m_Ship.m_fHull = m_Ship.m_fHullMax = 100.0f;
        g_GameSettings.m_s32GameMode = 2;
        g_Game.StartGame();
        // Ships beside the level's own player ship come from a stand-in.
        m_Arena.emplace();
        m_Arena->m_pSlots[0] = g_Game.GetPlayerShip();
    }
    CHUDComponent& PauseMessage() { return *g_Game.m_pHUD->m_pBoxes[10]; }

    std::optional<StandInArena> m_Arena;
    CShip m_Ship;
};

TEST_F(HUDGameTest, PlayingFramesFeedTheHUDAndPausingShowsItsMessageUntilTheLastReasonIsGone) {
    StartMatch();
    CShip target;
    target.m_u8Flags = 0;
    target.m_fHull = target.m_fHullMax = 50.0f;
    m_Arena->m_pSlots[1] = &target;
    g_Game.GetPlayerShip()->m_u8TargetSlot = 1;
    Frame(16);
    EXPECT_EQ(g_Game.m_pHUD->m_pTarget, &target);
    EXPECT_FALSE(PauseMessage().m_bVisible);
    // Two reasons are held at once. Resuming one leaves the other, so the message has to stay
    // until both are taken back.
    g_Game.Pause(PAUSE_KEY);
    g_Game.Pause(PAUSE_WINDOW);
    Frame(16);
    EXPECT_TRUE(PauseMessage().m_bVisible);
    g_Game.Resume(PAUSE_KEY);
    EXPECT_TRUE(PauseMessage().m_bVisible);
    g_Game.Resume(PAUSE_WINDOW);
    EXPECT_FALSE(PauseMessage().m_bVisible);
    // The target is a local and dies before the arena, so its slot is emptied first.
    m_Arena->m_pSlots[1] = nullptr;
}

TEST_F(HUDGameTest, TheFightReachesTheHUDThroughTheGame) {
    StartMatch();
    // Slot index 0 makes this the local ship for the HUD, and an empty shield lets the hit through
    // to the hull.
    m_Ship.m_u8SlotIndex = 0;
    m_Ship.m_Shield.m_fEnergy = 0.0f;
    DamageInfo hit;
    hit.m_u8AttackerSlot = 3;
    hit.m_fHullDamage = 5.0f;
    m_Ship.TakeDamage(hit);
    EXPECT_TRUE(g_Game.m_pHUD->m_FlashFade.m_bReady) << "the local ship's hit flash";
    // This fade never runs out by itself, so only the end of the game can clear it.
    g_Game.m_pHUD->m_SecondFade.Start(0x32FF0000, 0.2f, FADE_HOLD_UNTIL_STOPPED, FADE_TIME_AS_FADE_IN);
    g_Game.EndGame();
    EXPECT_FALSE(g_Game.m_pHUD->m_SecondFade.m_bReady) << "a game's end stops the held tint";
}

TEST_F(HUDGameTest, AModeChangeLaysTheHUDOutForTheNewSize) {
    StartGame();
    DisplayModeRecord mode = g_Display.GetDisplayMode();
    mode.m_u16Width = 800;
    mode.m_u16Height = 600;
    // The layout is not called here: changing the mode has to bring it about.
    ASSERT_TRUE(g_Display.SetDisplayMode(mode));
    EXPECT_FLOAT_EQ(CHUDComponent::m_fScaleX, 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(CHUDComponent::m_fScaleY, 600.0f / 768.0f);
}

}  // namespace
