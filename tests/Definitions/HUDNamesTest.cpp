/*
 * Checks that FindNameIndex turns a HUD element's name into its row in the table for that kind of
 * element. Names must match exactly, letter case included, and a name that is not in the given
 * table gives -1.
 */
#include <gtest/gtest.h>

#include "Definitions/HUDNames.h"

namespace {

TEST(HUDNames, SlotsByExactName) {
    struct Case {
        int found;
        int expected;
        const char* what;
    };
    // The lookups run while this array is built, so the loop below only compares finished numbers.
    // Tables of different types can then share one list of cases.
    const Case cases[] = {
        {FindNameIndex("HUD_METER_BOX", HUD_BOX_NAMES), 0, "first box"},
        {FindNameIndex("HUD_PAUSEMSG", HUD_BOX_NAMES), 10, "last box"},
        {FindNameIndex("HUD_EMPWARNING", HUD_BOX_NAMES), 8, "box"},
        {FindNameIndex("hud_pausemsg", HUD_BOX_NAMES), -1, "letter case"},
        {FindNameIndex("HUD_PORTRAIT_FLINT", HUD_PORTRAIT_NAMES), 15, "portrait"},
        {FindNameIndex("HUD_TIMER", HUD_NUMBER_STRING_NAMES), 5, "number string"},
        {FindNameIndex("HUD_TARGETDIST", HUD_NUMBER_STRING_NAMES), 2, "number string"},
        {FindNameIndex("HUD_METER_TARGETHULL", HUD_STATUS_BAR_NAMES), 4, "status bar"},
        {FindNameIndex("HUD_METER_VOLUME", HUD_STATUS_BAR_NAMES), 2, "status bar"},
        {FindNameIndex("HUD_SHIPSTATUS_TARGET", HUD_SHIP_STATUS_NAMES), 1, "ship status"},
        {FindNameIndex("HUD_BLUETEAMSCORE", HUD_SIMPLE_TEXT_NAMES), 16, "simple text"},
        {FindNameIndex("HUD_ABSORBED_MSG", HUD_SIMPLE_TEXT_NAMES), 9, "simple text"},
        {FindNameIndex("HUD_TARGDIST_LABEL", HUD_SIMPLE_TEXT_NAMES), 8, "simple text"},
        {FindNameIndex("HUD_RADAR", HUD_SIMPLE_TEXT_NAMES), -1, "single element"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.found, c.expected) << c.what;
    }
    // The counts tie the last slots down: HUD_PAUSEMSG at 10 is the last of 11 boxes, and
    // HUD_BLUETEAMSCORE at 16 the last of 17 texts.
    EXPECT_EQ(HUD_BOX_NAMES.size(), 11u);
    EXPECT_EQ(HUD_PORTRAIT_NAMES.size(), 16u);
    EXPECT_EQ(HUD_NUMBER_STRING_NAMES.size(), 6u);
    EXPECT_EQ(HUD_STATUS_BAR_NAMES.size(), 5u);
    EXPECT_EQ(HUD_SHIP_STATUS_NAMES.size(), 2u);
    EXPECT_EQ(HUD_SIMPLE_TEXT_NAMES.size(), 17u);
}

}  // namespace
