/*
 * Drags a slider knob with the simulated pointer and button, and checks that its position, its
 * value and the sound setting agree. The knob's place follows from the setting at the start;
 * during a drag the value follows from the place, and the setting is compared after release.
 */
#include "Core/Config.h"
#include "Display/Cursor.h"
#include "MenuFixture.h"
#include "MenuSystem/MenuSlider.h"
#include "Sound/SoundSystem.h"

namespace {

// An effects-volume knob on a 100-unit track from x 200, 0.01 per unit,
// and a knob without a resolution.
class MenuSliderTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(StartWith("menu a\n"
                            " Slider sfx\n Display_Object2D Cursor dim 10 10 Pos 200 100\n"
                            "  steps_x 100 resolution_x 0.01 action SET_SFX_VOLUME\n"
                            " Slider flat\n Display_Object2D Cursor dim 10 10 Pos 200 300\n"
                            "  steps_x 100 action SET_MUSIC_VOLUME\n"
                            "special_menu intro a\n"),
                  kNoFatalError);
        Frames(2);
    }
    void PointAt(float fX, float fY) {
        g_Cursor.SetPos(fX / 640.0f, fY / 480.0f);
        Frame(16);
    }
};

TEST_F(MenuSliderTest, TheKnobStartsAtTheSettingAndADragPastTheTrackStopsAtItsEnd) {
    auto* pSfx = Object<CMenuSlider>("sfx");
    // The setting is divided by the resolution to get units along the track: a volume of 0.5 would
    // put the knob at 250.
    EXPECT_FLOAT_EQ(pSfx->m_fX, 200.0f + g_Config.m_fSoundVolume / 0.01f);
    EXPECT_FLOAT_EQ(Object<CMenuSlider>("flat")->m_fX, 200.0f) << "no resolution: the left end";
    // Five units in from the corner is the middle of the 10 by 10 knob.
    PointAt(pSfx->m_fX + 5.0f, 105);
    Keys().SetButton(0, true);
    Frame(16);
    for (float fX : {400.0f, 600.0f}) PointAt(fX, 105);
    EXPECT_FLOAT_EQ(pSfx->m_fX, 300.0f);
    EXPECT_NEAR(pSfx->DataFloat(), 1.0f, 1e-4f);
    // Left of the track and far below it.
    PointAt(100, 400);
    EXPECT_FLOAT_EQ(pSfx->m_fX, 200.0f) << "the knob stays held when the pointer leaves it";
    EXPECT_NEAR(pSfx->DataFloat(), 0.0f, 1e-4f);
    // 50 units at 0.01 each make 0.5.
    PointAt(250, 105);
    Keys().SetButton(0, false);
    Frames(2);
    EXPECT_NEAR(g_Sound.m_fMasterVolume, pSfx->DataFloat(), 1e-4f) << "released, the setting follows";
}

}  // namespace
