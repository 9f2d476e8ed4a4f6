// The HUD components the default pack ships: every slot name has its
// component, with the frames, rows and colours the HUD draws with, and all
// of them draw on a 1024 x 768 screen without a failed draw.
#include <filesystem>

#include "Application/LoadAssetFile.h"
#include "Core/Log.h"
#include "Definitions/HUDNames.h"
#include "HUD/HUDComponentScripts.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDRadarComponent.h"
#include "HUD/HUDShipStatusComponent.h"
#include "HUD/HUDSimpleTextComponent.h"
#include "HUD/HUDStatusBarComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "HUDFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

class ShippedHUDTest : public HUDTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::copy(fs::path(QUORVEX_GAME_DIR) / "Scripts", m_Dir.Path() / "Scripts", fs::copy_options::recursive);
        fs::copy_file(fs::path(QUORVEX_GAME_DIR) / "Graphics.zip", m_Dir.Path() / "Graphics.zip");
        g_GraphicsPack.Close();
        g_GraphicsPack.Open("Graphics.zip");
        g_Log.Open("log.txt");
        ASSERT_EQ(CatchFatalError([] {
                      LoadAssetFile<CDisplayAnim>("Scripts\\DisplayAnims.txt");
                      LoadAssetFile<CDisplayObject2D>("Scripts\\DisplayObject2Ds.txt");
                      LoadHUDComponentScripts();
                  }),
                  kNoFatalError);
    }
    void TearDown() override { g_Log.Release(); }

    template <class T>
    T* Find(const char* name) {
        T* component = nullptr;
        g_Assets.GetAsset(name, component, false);
        EXPECT_TRUE(component) << name;
        if (component) {
            component->m_bVisible = 1;
            component->Rescale();
        }
        return component;
    }
    static uint32_t Frames(const CDisplayObject2D* image) { return image ? image->m_ppAnims[0]->m_u16NumFrames : 0; }
};

TEST_F(ShippedHUDTest, EverySlotHasItsComponentAndEachDrawsCleanly) {
    for (const char* name : HUD_BOX_NAMES)
        if (auto* box = Find<CHUDComponent>(name)) box->Draw();
    for (const char* name : HUD_PORTRAIT_NAMES) {
        auto* portrait = Find<CHUDComponent>(name);
        if (!portrait) continue;
        EXPECT_EQ(Frames(portrait->m_pImage), 3u) << name << " blinks";
        portrait->Draw();
    }
    for (const char* name : HUD_SIMPLE_TEXT_NAMES)
        if (auto* text = Find<CHUDSimpleTextComponent>(name)) text->Draw();
    for (const char* name : HUD_NUMBER_STRING_NAMES) {
        auto* number = Find<CHUDNumberStringComponent>(name);
        if (!number) continue;
        EXPECT_EQ(Frames(number->m_pDigits), 13u) << name;
        number->SetValue(-12.5f);
        number->Draw();
    }
    for (const char* name : HUD_STATUS_BAR_NAMES) {
        auto* bar = Find<CHUDStatusBarComponent>(name);
        if (!bar) continue;
        bar->m_fMaximum = 100.0f;
        bar->SetValueNow(60.0f);
        EXPECT_EQ(bar->m_s32FullLength, static_cast<int32_t>(bar->m_pBarImage->m_u32Width)) << name;
        bar->Draw();
    }
    HUDShipStatusView ship;
    ship.m_fShieldEnergy = 1.0f;
    ship.m_fShieldMax = 2.0f;
    for (const char* name : HUD_SHIP_STATUS_NAMES) {
        auto* status = Find<CHUDShipStatusComponent>(name);
        if (!status) continue;
        EXPECT_EQ(Frames(status->m_pImage), 6u) << name;
        status->DrawShip(&ship);
    }
    if (auto* box = Find<CHUDTextBoxComponent>(HUD_INFOBOX_NAME)) {
        for (int i = 0; i < 8; ++i) box->AddCharacterMessage(uint32_t(i), "A line long enough to need wrapping in the box");
        box->Draw();
    }
    if (auto* input = Find<CHUDTextInputComponent>(HUD_TEXTINPUT_NAME)) input->Draw();
    if (auto* weapons = Find<CHUDTextTableComponent>(HUD_WEAPONLIST_NAME)) {
        EXPECT_EQ(weapons->m_u32NumRows, 5u);
        EXPECT_GE(weapons->m_u32NumColumns, 3u);
        EXPECT_EQ(weapons->m_u32NumColors, 8u);
        EXPECT_EQ(Frames(weapons->m_pIcons), 3u);
        for (int16_t& icon : weapons->m_RowIcon) icon = 2;
        weapons->Draw();
    }
    if (auto* scores = Find<CHUDTextTableComponent>(HUD_SCORELIST_NAME)) {
        EXPECT_GE(scores->m_u32NumRows, 9u);
        EXPECT_GE(scores->m_u32NumColumns, 7u);
        EXPECT_EQ(scores->m_u32NumColors, 7u);
        scores->Draw();
    }
    if (auto* radar = Find<CHUDRadarComponent>(HUD_RADAR_NAME)) {
        HUDRadarView view;
        view.m_Ships[0].m_bPresent = view.m_Ships[1].m_bPresent = true;
        view.m_Ships[0].m_World = plat::MatrixIdentity();
        view.m_Ships[1].m_Position = {50, 0, -100};
        radar->DrawShips(view, 0, 1);
    }
    g_TextMaster.Flush();
    g_Log.Release();
    EXPECT_EQ(m_Dir.Read("log.txt").find("CDisplayObject2D::Draw"), std::string::npos) << m_Dir.Read("log.txt");
}

}  // namespace
