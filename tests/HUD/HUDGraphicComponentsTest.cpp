/*
 * Checks the status bar, the ship status picture and the radar against positions, sizes and
 * colours worked out by hand. Each fixture stores small images first and then loads a component
 * whose script names them; a test sets a value or a view, moves the fake clock where time matters,
 * and draws. The device keeps adding to its list of sprites, so the list is emptied before a draw
 * and taken after it. The scale factors are shared by all components, and HUDTest's destructor
 * puts them back to 1.
 */
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDShipStatusComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUDFixture.h"

namespace {

class HUDStatusBarTest : public HUDTest {
protected:
    HUDStatusBarTest() {
        Image("Frame", 110, 20);
        m_pBar = Image("Bar", 100, 10);
    }
    // The script gives no maximum, so it is set here. With 100 for both the maximum and the image
    // width, one unit of value is one pixel, unless a test passes its own Length.
    CHUDStatusBarComponent* Bar(const std::string& keywords = "") {
        auto* bar = Load<CHUDStatusBarComponent>(
            "HUD_StatusBar M Asset_Type Game DisplayObject2D Frame Bar_Image Bar Pos 10 20 Offset 5 5 " + keywords);
        if (bar) bar->m_fMaximum = 100.0f;
        return bar;
    }
    CDisplayObject2D* m_pBar = nullptr;
};

// SetValue only moves the target, and holds it a pixel back below the maximum: 50 of 100 gives 49,
// while 100 gives the full 100. Values outside the range are clamped. SetValueNow sets shown and
// target length at once, without the missing pixel.
TEST_F(HUDStatusBarTest, TargetsStopAPixelShortOfFullUntilTheMaximum) {
    CHUDStatusBarComponent* bar = Bar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->m_s32FullLength, 100) << "the bar image's width";
    EXPECT_EQ(bar->m_s32BarX, 15);
    struct Case {
        float value;
        int32_t target;
    };
    for (const Case c : {Case{50, 49}, Case{100, 100}, Case{250, 100}, Case{0, 0}, Case{-30, 0}}) {
        SCOPED_TRACE(c.value);
        bar->SetValue(c.value);
        EXPECT_EQ(bar->m_s32TargetLength, c.target);
    }
    bar->SetValueNow(50);
    EXPECT_EQ(bar->m_s32ShownLength, 50);
    EXPECT_EQ(bar->m_s32TargetLength, 50);
    bar->SetValueNow(400);
    EXPECT_EQ(bar->m_fValue, 100.0f);

    // A maximum of 0 leaves no share to work out, so both setters have to show an empty bar
    // instead of dividing by it.
    bar->m_fMaximum = 0.0f;
    bar->SetValueNow(10);
    EXPECT_EQ(bar->m_s32ShownLength, 0);
    bar->SetValue(10);
    EXPECT_EQ(bar->m_s32ShownLength, 0);
}

// Each SetValue call moves the shown length by the time passed since the last step: 4 ms gives
// nothing, 495 ms gives 495 / 5 = 99 pixels and 500 ms the last one. Time too short for a pixel is
// carried over, or the 4 ms would be lost.
TEST_F(HUDStatusBarTest, EmptyToFullTakesFiveMsPerPixel) {
    CHUDStatusBarComponent* bar = Bar();
    ASSERT_TRUE(bar);
    bar->ResetAnimation();
    bar->SetValue(100);
    EXPECT_EQ(bar->m_s32Direction, 1);
    AdvanceMs(4);
    bar->SetValue(100);
    EXPECT_EQ(bar->m_s32ShownLength, 0);
    AdvanceMs(491);
    bar->SetValue(100);
    EXPECT_EQ(bar->m_s32ShownLength, 99);
    AdvanceMs(5);
    bar->SetValue(100);
    EXPECT_EQ(bar->m_s32ShownLength, 100);
    EXPECT_EQ(bar->m_s32Direction, 0);
    AdvanceMs(50);
    // The bar was at rest for 50 ms. Counted as movement, that would be 10 pixels at once, so the
    // first call only starts the clock; the next 10 ms then move it 2 pixels.
    bar->SetValue(90);
    EXPECT_EQ(bar->m_s32ShownLength, 100) << "the clock restarts from rest";
    AdvanceMs(10);
    bar->SetValue(90);
    EXPECT_EQ(bar->m_s32ShownLength, 98);
    EXPECT_EQ(bar->m_s32Direction, -1);
}

// The shown part is stretched over the image: 100 x 10 / 40 = 25 pixels wide. A vertical bar is
// anchored at its bottom, so it starts lower by the 40 - 10 = 30 pixels not shown and is 10 x 10 /
// 40 = 2.5 high.
TEST_F(HUDStatusBarTest, BarsDrawTheirShownPartAndVerticalBarsGrowUp) {
    struct Case {
        const char* keywords;
        float x, y, w, h;
    };
    // 25 of a 40-pixel length: 10 shown.
    const Case cases[] = {{"Length 40", 15, 25, 100 * 10 / 40.0f, 10}, {"Vertical Length 40", 15, 25 + 30, 100, 10 * 10 / 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywords);
        CHUDStatusBarComponent* bar = Bar(c.keywords);
        ASSERT_TRUE(bar);
        bar->SetValueNow(25);
        TakeSprites();
        bar->Draw();
        const auto sprites = TakeSprites();
        ASSERT_EQ(sprites.size(), 2u) << "frame, then bar";
        EXPECT_EQ(sprites[1].x, c.x);
        EXPECT_EQ(sprites[1].y, c.y);
        EXPECT_FLOAT_EQ(sprites[1].w, c.w);
        EXPECT_FLOAT_EQ(sprites[1].h, c.h);
    }
}

// At scale 2 the length doubles and half of it stays shown; the bar's y becomes (20 + 5) x 2 = 50.
// SetPos then replaces the script's offset of 5 by 1: (100 + 1) x 2 = 202.
TEST_F(HUDStatusBarTest, RescaleKeepsTheShownShareAndMovesTheBarWithItsMeter) {
    CHUDStatusBarComponent* bar = Bar();
    ASSERT_TRUE(bar);
    bar->SetValueNow(50);
    CHUDComponent::m_fScaleX = 2.0f;
    CHUDComponent::m_fScaleY = 2.0f;
    bar->Rescale();
    EXPECT_EQ(bar->m_s32FullLength, 200);
    EXPECT_EQ(bar->m_s32ShownLength, 100);
    EXPECT_EQ(bar->m_s32BarY, 50);
    bar->SetPos(100, 100);
    EXPECT_EQ(bar->m_s32ScreenX, 200);
    EXPECT_EQ(bar->m_s32BarX, 202) << "one unit inside the meter";

    bar->m_s32ScriptFullLength = 0;
    // The first call brings the full length to 0; the second has to work out the shown share from
    // that 0.
    bar->Rescale();
    bar->Rescale();
    bar->Draw();  // a bar of no length divides nothing
    EXPECT_EQ(bar->m_s32ShownLength, 0);
}

class HUDShipStatusTest : public HUDTest {
protected:
    // Six frames go with six ShieldPos pairs, 10 pixels apart, so a part's x tells which frame it
    // should show.
    HUDShipStatusTest() {
        m_pParts = Image("Parts", 8, 8, 6);
        m_pIcon = Image("ShipIcon", 20, 10);
        m_pStatus = Load<CHUDShipStatusComponent>(
            "HUD_ShipStatus S Asset_Type Game DisplayObject2D Parts Pos 100 200 "
            "ShieldPos 0 0 10 0 20 0 30 0 40 0 50 0 ShipPos 30 20 BaseColor 255 255 255 MaxColor 1 2 3 4");
        m_Ship.m_fShieldMax = 200.0f;
        m_Ship.m_pIcon = m_pIcon;
    }
    std::vector<SpriteDraw> Draw() {
        TakeSprites();
        m_pStatus->DrawShip(&m_Ship);
        return TakeSprites();
    }
    CDisplayObject2D* m_pParts = nullptr;
    CDisplayObject2D* m_pIcon = nullptr;
    CHUDShipStatusComponent* m_pStatus = nullptr;
    HUDShipStatusView m_Ship;
};

// The ship picture is drawn fifth, after parts 0 to 3 and before parts 4 and 5. At half shield the
// base colour is halved, 255 to 128 in each channel; at full shield MaxColor 1 2 3 4 takes over,
// with the 4 as alpha.
TEST_F(HUDShipStatusTest, ShieldPartsFadeWithTheShieldAroundTheShipPicture) {
    ASSERT_TRUE(m_pStatus);
    m_Ship.m_fShieldEnergy = 100.0f;
    auto sprites = Draw();
    ASSERT_EQ(sprites.size(), 7u);
    const int frames[] = {0, 1, 2, 3, -1, 4, 5};
    for (size_t i = 0; i < sprites.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FrameOf(*m_pParts, sprites[i]), frames[i]);
        if (frames[i] < 0) continue;
        EXPECT_EQ(sprites[i].color, 0x80808080u);
        EXPECT_EQ(sprites[i].x, 100.0f + 10.0f * float(frames[i]));
        EXPECT_EQ(sprites[i].y, 200.0f);
    }
    EXPECT_EQ(sprites[4].texture, m_pIcon->m_ppAnims[0]->GetTexture(0));
    // The ship position is 100 + 30 = 130 and 200 + 20 = 220; half of the 20 x 10 icon is taken
    // off to get its corner.
    EXPECT_EQ(sprites[4].x, 120.0f) << "centred on the ship position";
    EXPECT_EQ(sprites[4].y, 215.0f);

    m_Ship.m_fShieldEnergy = 200.0f;
    EXPECT_EQ(Draw()[0].color, 0x04010203u) << "the full-shield colour";
    m_Ship.m_fShieldMax = 0.0f;
    EXPECT_EQ(Draw()[0].color, 0x00000000u);
    m_pStatus->DrawShip(nullptr);
    m_pStatus->m_bVisible = 0;
    EXPECT_TRUE(Draw().empty());
}

// Index 4 is the ship picture. The hit flag has to be cleared for the fade to run; halfway, at 100
// of 200 ms, green and blue are back at 127 (7F).
TEST_F(HUDShipStatusTest, AHitFlashesThePictureRedThenFadesToWhiteIn200Ms) {
    ASSERT_TRUE(m_pStatus);
    EXPECT_EQ(Draw()[4].color, 0xFFFFFFFFu);
    m_Ship.m_bHitThisFrame = true;
    EXPECT_EQ(Draw()[4].color, 0xFFFF0000u);
    m_Ship.m_bHitThisFrame = false;
    AdvanceMs(100);
    EXPECT_EQ(Draw()[4].color, 0xFFFF7F7Fu);
    AdvanceMs(100);
    EXPECT_EQ(Draw()[4].color, 0xFFFFFFFFu);
}

class HUDRadarTest : public HUDTest {
protected:
    HUDRadarTest() {
        Image("RadarBack", 200, 100);
        m_pBlip = Image("Blip", 10, 10);
        m_pRadar = Load<CHUDRadarComponent>(
            "HUD_Radar R Asset_Type Game DisplayObject2D RadarBack Pos 400 600 Icons Blip Radius 1000");
        if (m_pRadar) m_pRadar->Rescale();
        m_View.m_Ships[0].m_bPresent = true;
        m_View.m_Ships[0].m_World = plat::MatrixIdentity();
    }
    // Puts a ship in slot 1 at the position; the own ship sits at the origin
    // with an identity matrix.
    std::vector<SpriteDraw> DrawWith(plat::Vec3 position, uint8_t target = HUD_NO_SLOT) {
        // Slot 1 keeps its status, team and other fields from call to call; only its presence and
        // position are set here.
        m_View.m_Ships[1].m_bPresent = true;
        m_View.m_Ships[1].m_Position = position;
        TakeSprites();
        m_pRadar->DrawShips(m_View, 0, target);
        return TakeSprites();
    }
    CDisplayObject2D* m_pBlip = nullptr;
    CHUDRadarComponent* m_pRadar = nullptr;
    HUDRadarView m_View;
};

// The background's middle is at 400 + 100 = 500 and 600 + 50 = 650, and half a 10-pixel blip less
// gives the own blip's corner. At 0.8 the level brightness 191 drops to 152. Two sprites mean that
// the other ship was left out.
TEST_F(HUDRadarTest, LowerShipsAreSmallerAndDarkerAndLeaveTheRadar) {
    ASSERT_TRUE(m_pRadar);
    auto sprites = DrawWith({0, -100, 0});
    ASSERT_EQ(sprites.size(), 3u) << "background, own blip, the other ship";
    EXPECT_EQ(sprites[1].x, 495.0f) << "the middle less half a blip";
    EXPECT_EQ(sprites[1].y, 645.0f);
    EXPECT_EQ(sprites[1].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(sprites[2].w, 8.0f) << "scale 0.8";
    EXPECT_EQ(sprites[2].color, plat::ColorArgb(255, 152, 76, 76));

    EXPECT_EQ(DrawWith({0, -500, 0}).size(), 2u);
    EXPECT_EQ(DrawWith({0, 0, 999}).size(), 2u) << "on the circle";
    EXPECT_EQ(DrawWith({0, 0, 998}).size(), 3u);
    m_View.m_Ships[1].m_u16Status = HUD_SHIP_RADAR_HIDDEN;
    EXPECT_EQ(DrawWith({0, 0, 10}).size(), 2u);
    // The hidden status is cleared first, so that the destroyed flag alone keeps the ship off.
    m_View.m_Ships[1].m_u16Status = 0;
    m_View.m_Ships[1].m_bDestroyed = true;
    EXPECT_EQ(DrawWith({0, 0, 10}).size(), 2u);
}

TEST_F(HUDRadarTest, AheadIsUpAndTheShipsRightIsRight) {
    ASSERT_TRUE(m_pRadar);
    // Ships fly along their negated look row; their right is the negated
    // first row.
    const auto ahead = DrawWith({0, 0, -500});
    ASSERT_EQ(ahead.size(), 3u);
    // Screen y grows downwards, so ahead means a smaller y.
    EXPECT_LT(ahead[2].y, ahead[1].y);
    const auto right = DrawWith({-500, 0, 0});
    ASSERT_EQ(right.size(), 3u);
    EXPECT_GT(right[2].x, right[1].x);
}

TEST_F(HUDRadarTest, BlipColoursFollowTheTeamAndTheTarget) {
    ASSERT_TRUE(m_pRadar);
    // Level with the own ship: brightness 191.
    struct Case {
        bool teamGame, target;
        uint8_t team;
        uint32_t color;
    };
    // A target takes its team's tint in a team game, and yellow if its team is neither 0 nor 1.
    // Outside team games the team is ignored: yellow for the target, red for the rest.
    const Case cases[] = {
        {true, true, 0, plat::ColorArgb(255, 191, 168, 95)},   {true, true, 1, plat::ColorArgb(255, 95, 168, 191)},
        {true, true, 7, plat::ColorArgb(255, 191, 191, 95)},   {false, true, 0, plat::ColorArgb(255, 191, 191, 95)},
        {true, false, 1, plat::ColorArgb(255, 95, 95, 191)},   {true, false, 0, plat::ColorArgb(255, 191, 95, 95)},
        {false, false, 1, plat::ColorArgb(255, 191, 95, 95)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.teamGame << c.target << int(c.team));
        m_View.m_bTeamGame = c.teamGame;
        m_View.m_Ships[1].m_u8Team = c.team;
        const auto sprites = DrawWith({0, 0, 10}, c.target ? 1 : HUD_NO_SLOT);
        ASSERT_EQ(sprites.size(), 3u);
        EXPECT_EQ(sprites[2].color, c.color);
    }
    // The last case left the team game off, so the own blip is tinted by its team even then.
    m_View.m_Ships[0].m_u8Team = 1;
    EXPECT_EQ(DrawWith({0, 0, 10})[1].color, 0xFFBFBFFFu) << "own blip by its team";
}

}  // namespace
