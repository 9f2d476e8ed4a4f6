// The shipped HUD over a small arena, drawn through the OpenGL device at
// 1024 x 768: the picture holds the meters, the portrait, the speed digits,
// a tag over an opponent and the locked cursor where the layout puts them.
// The picture is kept as HUD_gl.bmp beside the test for a look. Every name
// the game accepts keeps to the room the HUD gives it at the smallest and a
// large screen, measured in the real fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Application/Game.h"
#include "ContentBuilder/ImageGenerator.h"
#include "Core/AssetStore.h"
#include "Core/PackedFile.h"
#include "Core/Timer.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "Display/TextMaster.h"
#include "DrawnHUDTexts.h"
#include "HUD/HUD.h"
#include "HUD/HUDConstants.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "LoadShippedHUD.h"
#include "Platform/Bmp.h"
#include "Platform/WindowSdl.h"
#include "Ships/StandInArena.h"
#include "Support/TempDir.h"

namespace {

constexpr uint16_t W = 1024, H = 768;

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

class HUDPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_Window.Create("hud", W, H)) GTEST_SKIP() << "no display";
        namespace fs = std::filesystem;
        fs::copy((fs::path(__FILE__).parent_path() / "../../content/Scripts").lexically_normal(), m_Dir.Path() / "Scripts",
                 fs::copy_options::recursive);
        fs::create_directories(m_Dir.Path() / "Graphics");
        GenerateImages(m_Dir.Path() / "Graphics");
        g_GraphicsPack.Open("Graphics.zip");
        g_Display.SetWindow(&m_Window);
        ASSERT_TRUE(g_Display.Create());
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{W, H, 0, 0, 32, 0}));
        ASSERT_TRUE(g_TextMaster.Create());
        ASSERT_TRUE(g_Timer.Start());
        m_pHUD = LoadShippedHUD();
        ASSERT_TRUE(m_pHUD);
        SetDefaultViewAndProjection();
        g_ChaseCamera.m_ViewMatrix = plat::MatrixIdentity();
        g_Cursor.m_fX = g_Cursor.m_fY = 0.5f;
    }
    void TearDown() override {
        g_Assets.FreeAll();
        g_Timer.Release();
        g_TextMaster.Release();
        g_Display.Release();
        g_GraphicsPack.Close();
    }

    CShip& Place(uint8_t slot, uint8_t team, const plat::Vec3& at) {
        CShip& ship = m_Ships[slot];
        ship.m_strDisplayName = "Pilot" + std::to_string(slot);
        ship.m_u8SlotIndex = slot;
        ship.m_u8Team = team;
        ship.m_u8Flags = 0;
        ship.m_fHull = ship.m_fHullMax = 100.0f;
        ship.m_Shield.m_fEnergy = ship.m_Shield.m_fMaxEnergy = 50.0f;
        ship.m_WorldMatrix = plat::MatrixIdentity();
        ship.m_VecPosition = at;
        g_Assets.GetAsset("FighterIcon", ship.m_pIcon);
        m_Arena.m_pSlots[slot] = &ship;
        return ship;
    }
    // Some pixel of the rectangle is lit (or, when asked, clearly red).
    bool Lit(int32_t x, int32_t y, int32_t w, int32_t h, bool bRed = false) const {
        for (int32_t j = std::max(y, 0); j < std::min(y + h, int32_t(H)); ++j) {
            for (int32_t i = std::max(x, 0); i < std::min(x + w, int32_t(W)); ++i) {
                const uint32_t c = m_Pixels[size_t(j) * W + size_t(i)];
                if (bRed ? Red(c) > 150 && Blue(c) < 90 : (c & 0xFFFFFF) > 0x101010) return true;
            }
        }
        return false;
    }

    // Where the test started, for the kept picture.
    std::filesystem::path m_StartDir = std::filesystem::current_path();
    TempDir m_Dir;
    ScopedWorkingDir m_WorkingDir{m_Dir.Path()};
    plat::SdlWindow m_Window;
    StandInArena m_Arena;
    CShip m_Ships[8];
    CHUD* m_pHUD = nullptr;
    std::vector<uint32_t> m_Pixels;
};

TEST_F(HUDPicture, AMatchFrameShowsMetersPortraitDigitsTagsAndTheLockedCursor) {
    CShip& own = Place(0, 0, {0, 0, 0});
    Place(1, 1, {0, 0, 100});  // straight ahead, under the cursor
    Place(2, 1, {40, 10, 100});
    own.m_fCurSpeed = own.m_fThrottle = 20.0f;
    own.m_fWeaponEnergy = 50.0f;
    own.m_u8TargetSlot = own.m_u8AimedShipSlot = 1;
    own.m_fLockProgress = 1.0f;
    m_Arena.m_bTeamGame = true;
    m_pHUD->SetTeamGame(true);
    m_pHUD->SetMeterMaximums(100.0f, 100.0f, 100.0f, 100.0f);
    m_pHUD->UpdatePilotSlots();
    m_pHUD->ShowPortrait(0);
    m_pHUD->m_pMessageBox->AddLine("Pilot2 joined the match");

    plat::GraphicsDevice& device = *g_Display.GetD3DDevice();
    for (int frame = 0; frame < 3; ++frame) {
        device.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(g_Display.BeginScene());
        m_pHUD->Update(&own);
        m_pHUD->Draw(&own);
        ASSERT_TRUE(g_Display.EndScene());
        ASSERT_TRUE(device.Present());
    }
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device.ReadFrontBuffer(m_Pixels, w, h));
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    plat::WriteBmp((m_StartDir / "HUD_gl.bmp").string(), W, H, m_Pixels.data(),
                   W * 4);

    const CHUDStatusBarComponent& weapon = *m_pHUD->m_pStatusBars[0];
    const uint32_t bar = m_Pixels[size_t(weapon.m_s32BarY + 2) * W + size_t(weapon.m_s32BarX + 2)];
    EXPECT_NEAR(Blue(bar), 255, 30) << std::hex << bar << " weapon meter colour 2";
    EXPECT_LT(Red(bar), Blue(bar)) << std::hex << bar;

    const CHUDComponent& portrait = *m_pHUD->m_pPortraits[0];
    EXPECT_TRUE(Lit(portrait.m_s32ScreenX, portrait.m_s32ScreenY, 32, 32)) << "portrait";
    const CHUDNumberStringComponent& speed = *m_pHUD->m_pNumberStrings[1];
    EXPECT_TRUE(Lit(speed.m_s32ScreenX, speed.m_s32ScreenY, 64, 24)) << "speed digits";
    // The lock-on cursor sits on the mouse cursor, over the target's tag.
    EXPECT_TRUE(Lit(W / 2 - 20, H / 2 - 20, 40, 40, true)) << "locked cursor";
    // The other opponent's tag, where the projection puts it.
    const plat::Vec3 p = plat::Vec3TransformCoord({40, 10, 100}, g_ProjectionMat);
    const int32_t tx = int32_t((p.x + 1.0f) * (W / 2));
    const int32_t ty = int32_t((1.0f - p.y) * (H / 2));
    EXPECT_TRUE(Lit(tx - 12, ty - 12, 24, 24)) << "tag at " << tx << "," << ty;
    EXPECT_EQ(m_pHUD->m_pTarget, &m_Ships[1]);
}

// The names: an ordinary long one, and the longest the game accepts in its
// widest letters.
const char* const LONG_NAMES[] = {"Alexander Thompson", "WWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMM"};

TEST_F(HUDPicture, EveryAcceptedNameKeepsToItsRoom) {
    for (const auto& [w, h] : {std::pair<uint16_t, uint16_t>{640, 480}, std::pair<uint16_t, uint16_t>{1280, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ASSERT_TRUE(g_Display.SetDisplayMode(DisplayModeRecord{w, h, 0, 0, 32, 0}));
        m_pHUD->LayoutForScreen();
        const float sx = CHUDComponent::m_fScaleX;
        // The player's name on the message box's tab (220 wide), the
        // target's in the target box.
        const float tabRight = float(m_pHUD->m_pMessageBox->m_s32ScreenX) + 220.0f * sx;
        const CHUDComponent& targetBox = *m_pHUD->m_pBoxes[2];
        const float targetRight = float(targetBox.m_s32ScreenX) + float(targetBox.m_pImage->m_u32Width) * sx;
        for (const char* name : LONG_NAMES) {
            SCOPED_TRACE(name);
            for (const auto& [pText, fRight] : {std::pair{m_pHUD->m_pSimpleTexts[0], tabRight},
                                                std::pair{m_pHUD->m_pSimpleTexts[1], targetRight}}) {
                pText->SetString(name);
                pText->m_bVisible = 1;
                const std::vector<DrawnText> drawn = DrawnHUDTexts([&] { pText->Draw(); });
                ASSERT_EQ(drawn.size(), 1u);
                EXPECT_LE(drawn[0].rect.right, fRight) << drawn[0].rect;
            }
        }

        // A LAN score list of eight with every column shown: each row's
        // cells stay apart and on the list's background, Ping included.
        CHUDTextTableComponent& list = *m_pHUD->m_pScoreList;
        list.Clear();
        m_pHUD->SetScoreColumns(3);
        for (uint32_t column = 0; column < HUD_SCORE_COLUMN_TITLES.size(); ++column)
            list.SetCell(0, column, HUD_SCORE_COLUMN_TITLES[column]);
        for (uint32_t row = 1; row < 9; ++row) {
            const char* cells[] = {"7", "7", LONG_NAMES[row % 3], "Maelcum", "Blue", "-10", "0.1234"};
            for (uint32_t column = 0; column < std::size(cells); ++column) list.SetCell(row, column, cells[column]);
        }
        list.m_bVisible = 1;
        const float panelLeft = float(list.m_s32ScreenX);
        const float panelRight = panelLeft + HUD_SCORE_PANEL_WIDTH * sx;
        // A smaller name stands lower, on its row's baseline.
        const float rowStep = list.m_fRowPadding + float(list.m_Font.m_Spec.m_u32PointSize);
        std::map<int, std::vector<DrawnText>> rows;
        for (const DrawnText& cell : DrawnHUDTexts([&] { list.Draw(); }))
            rows[int((cell.rect.top - list.m_fTextY) / rowStep + 0.5f)].push_back(cell);
        size_t pings = 0;
        for (auto& [top, cells] : rows) {
            std::sort(cells.begin(), cells.end(), [](const DrawnText& a, const DrawnText& b) { return a.rect.left < b.rect.left; });
            for (size_t i = 1; i < cells.size(); ++i)
                EXPECT_LT(cells[i - 1].rect.right, cells[i].rect.left) << cells[i - 1].text << " runs into " << cells[i].text;
            for (const DrawnText& cell : cells) {
                EXPECT_GE(cell.rect.left, panelLeft) << cell.text;
                EXPECT_LE(cell.rect.right, panelRight) << cell.text << " " << cell.rect;
            }
            pings += cells.back().text == "0.1234" || cells.back().text == "Ping";
        }
        EXPECT_EQ(pings, 9u) << "the Ping column ends every row";
    }
}

}  // namespace
