/*
 * Checks four text-bearing HUD components by loading each from a one-line script block, driving it
 * through its own calls and then inspecting what it left behind. Text box and table tests read the
 * requests waiting in the shared text queue, while number, caret and icon tests read the sprites
 * captured since the last take. The text input draws its text directly, so there an empty queue is
 * part of the result. The tests share global state in the text master and the full keyboard, so
 * they flush or reset it where an earlier step would otherwise show through.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Display/Font2D.h"
#include "HUD/HUDNumberStringComponent.h"
#include "HUD/HUDTextBoxComponent.h"
#include "HUD/HUDTextInputComponent.h"
#include "HUD/HUDTextTableComponent.h"
#include "Application/FullKeyboard.h"
#include "Platform/InputNull.h"
#include "HUDFixture.h"
#include "Support/FatalErrorHook.h"

namespace {

// Flattens the queue to plain strings in queue order, so one comparison checks the wording, the
// number of requests and their order together.
std::vector<std::string> QueuedTexts(const std::vector<TextRequest>& queued) {
    std::vector<std::string> texts;
    for (const TextRequest& request : queued) texts.push_back(request.m_pCachedText->m_strText);
    return texts;
}

using HUDTextBoxTest = HUDTest;

// Six lines go into four rows, so "one" and "two" fall out and "three" becomes the top row.
TEST_F(HUDTextBoxTest, FourRowsAfterSixLinesShowTheLastFourOldestFirst) {
    auto* box = Load<CHUDTextBoxComponent>(
        "HUD_Textbox Box Asset_Type Game Pos 10 20 Font Arial 13 Rows 4 Row_Width 400 Text_Offset 5 6");
    ASSERT_TRUE(box);
    for (const char* line : {"one", "two", "three", "four", "five", "six"}) box->AddLine(line);
    box->Draw();
    const auto queued = Queued();
    EXPECT_EQ(QueuedTexts(queued), (std::vector<std::string>{"three", "four", "five", "six"}));
    // Rows step by the font's line and two pixels: lines never touch.
    const uint32_t u32Line = box->m_Font.GetFont()->m_u32LineHeight;
    EXPECT_EQ(box->RowStep(), std::max(u32Line, 13u) + 2);
    for (size_t i = 0; i < queued.size(); ++i) {
        // The script's position and text offset add up: 10 + 5 = 15 across and 20 + 6 = 26 down
        // for the first row, with each later row one RowStep lower.
        EXPECT_EQ(queued[i].m_fX, 15.0f);
        EXPECT_EQ(queued[i].m_fY, 26.0f + float(box->RowStep()) * float(i));
    }

    box->Clear();
    box->AddLine("again");
    // The first Draw left four requests in the shared queue; without the flush they would be
    // compared along with "again".
    g_TextMaster.Flush();
    box->Draw();
    EXPECT_EQ(QueuedTexts(Queued()), (std::vector<std::string>{"again"})) << "empty rows are not queued";
}

// Eight rows leave room for the six lines produced here, so nothing scrolls away and the
// comparison covers wrapping and sender names alone.
TEST_F(HUDTextBoxTest, LongLinesWrapAtTheRowWidthAndMessagesNameTheirSender) {
    // Fake glyphs are alike: a row a little wider than ten of them.
    auto* box = Load<CHUDTextBoxComponent>("HUD_Textbox Box Asset_Type Game Font Arial 13 Rows 8 Row_Width 9");
    ASSERT_TRUE(box);
    // The width of a glyph is known only once the font is loaded, so the script's Row_Width 9 is a
    // placeholder replaced here. The extra pixel lets the ten characters of "alpha beta" fit, and
    // Rescale must follow for the new script width to take effect.
    box->m_u32ScriptRowWidth = box->m_Font.GetTextWidth("alpha beta") + 1;
    box->Rescale();
    box->AddLine("alpha beta gamma");
    box->AddMessage("Ray", "hi");
    // Character 10 has a name, and "The Man: boo" is twelve glyphs in a row of ten, so it breaks
    // after the colon. Index 200 yields an empty name instead of failing, which leaves ": who".
    box->AddCharacterMessage(10, "boo");
    box->AddCharacterMessage(200, "who");
    box->Draw();
    EXPECT_EQ(QueuedTexts(Queued()),
              (std::vector<std::string>{"alpha beta", "gamma", "Ray: hi", "The Man:", "boo", ": who"}));
}

// A missing Rows or Row_Width makes the load return null without a fatal error. A count too large
// to allocate takes the other path and raises one from Init, so the hook has to be in place before
// that load.
TEST_F(HUDTextBoxTest, RowsNeedAFontACountAndAWidthAndHugeCountsAreRefused) {
    EXPECT_EQ(Load<CHUDTextBoxComponent>("HUD_Textbox B Asset_Type Game Font Arial 13 Row_Width 64"), nullptr);
    EXPECT_EQ(Load<CHUDTextBoxComponent>("HUD_Textbox B Asset_Type Game Font Arial 13 Rows 2"), nullptr);
    ScopedFatalErrorHook hook;
    EXPECT_FATAL(Load<CHUDTextBoxComponent>("HUD_Textbox B Asset_Type Game Font Arial 13 Rows 4000000000 Row_Width 9"),
                 "CHUDTextBoxComponent::Init : Unable to allocate enough memory for text box");
}

class HUDNumberStringTest : public HUDTest {
protected:
    HUDNumberStringTest() { m_pDigits = Image("Digits", 10, 16, 13); }
    // Loads a number with the shared digit image plus the caller's keywords. It passes a failed
    // load on as null, which the precision test relies on.
    CHUDNumberStringComponent* Number(const std::string& keywords) {
        return Load<CHUDNumberStringComponent>("HUD_NumberString N Asset_Type Game Number_Font Digits " + keywords);
    }
    CDisplayObject2D* m_pDigits = nullptr;
};

TEST_F(HUDNumberStringTest, ValuesTakeTheTimerAndPrecisionFormats) {
    struct Case {
        const char* keywords;
        float value;
        const char* text;
    };
    // Plain values and timer seconds are cut, not rounded: 75.9 is one minute and 15 seconds, and
    // -3.7 gives -3. Timer seconds are padded to two digits, so 65.5 reads 1:05.5. NaN becomes 0,
    // and values beyond the integer range stop at 2147483520, which is 2^31 - 128, the largest
    // float below 2^31.
    const Case cases[] = {
        {"Timer", 75.9f, "1:15"},
        {"Timer Precision 1", 65.5f, "1:05.5"},
        {"Timer Precision 2", 600.25f, "10:00.25"},
        {"Precision 1", 12.5f, "12.5"},
        {"", 12.9f, "12"},
        {"", -3.7f, "-3"},
        {"", std::numeric_limits<float>::quiet_NaN(), "0"},
        {"", std::numeric_limits<float>::infinity(), "2147483520"},
        {"", -1e30f, "-2147483520"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keywords) + " " + c.text);
        auto* number = Number(c.keywords);
        ASSERT_TRUE(number);
        number->SetValue(c.value);
        EXPECT_EQ(number->m_strText, c.text);
        // The stored character count has to follow the string, sign, colon and point included.
        EXPECT_EQ(number->m_u32NumChars, std::string(c.text).size());
    }
    auto* hidden = Number("Visible 0");
    ASSERT_TRUE(hidden);
    hidden->SetValue(5.0f);
    // The 1.0 is the value held before the call, so SetValue(5) left it untouched.
    EXPECT_EQ(hidden->m_fValue, 1.0f) << "hidden numbers ignore values";
    EXPECT_EQ(Number("Precision 10"), nullptr);
    EXPECT_EQ(Load<CHUDNumberStringComponent>("HUD_NumberString N Asset_Type Game"), nullptr) << "no digit image";
}

TEST_F(HUDNumberStringTest, DigitsAreDrawnRightToLeftFromTheRightEdge) {
    auto* number = Number("Precision 1 Pos 100 50 Text_Offset 0 4 Tracking 2 Default_Color 0 255 0");
    ASSERT_TRUE(number);
    number->SetValue(12.5f);
    // Throws away sprites captured earlier, so the next take holds only what this Draw produced.
    TakeSprites();
    number->Draw();
    const auto sprites = TakeSprites();
    // Step 12 (10 + 2): "5" at the right edge less a digit, the point a
    // quarter step right of the next place and half a step wide.
    const struct {
        int frame;
        float x;
    } expected[] = {{5, 90}, {10, 81}, {2, 72}, {1, 60}};
    // Traced from the right edge at 100: "5" sits at 100 - 10 = 90 and the next place is 90 - 12 =
    // 78. The point is drawn at 78 + 3 = 81 but uses only 6, so "2" lands at 72 and "1" at 60.
    ASSERT_EQ(sprites.size(), std::size(expected));
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(FrameOf(*m_pDigits, sprites[i]), expected[i].frame);
        EXPECT_EQ(sprites[i].x, expected[i].x);
        EXPECT_EQ(sprites[i].y, 54.0f);
        // Default_Color gives red, green and blue only; the alpha comes out as fully opaque.
        EXPECT_EQ(sprites[i].color, 0xFF00FF00u);
    }
}

TEST_F(HUDNumberStringTest, CharactersWithoutADigitFrameAreSkipped) {
    Image("TenDigits", 10, 16, 10);
    auto* number = Load<CHUDNumberStringComponent>(
        "HUD_NumberString N Asset_Type Game Number_Font TenDigits Timer Pos 100 0");
    ASSERT_TRUE(number);
    number->SetValue(75.0f);  // "1:15", no colon frame
    TakeSprites();
    number->Draw();
    const auto sprites = TakeSprites();
    ASSERT_EQ(sprites.size(), 3u);
    // The last sprite is the leading "1", as drawing runs right to left. From the "5" at 90 it
    // lies two digit steps of 10 and the colon's 8 further left, at 62. Were the colon dropped
    // from the layout too, the minutes would close up against the seconds.
    EXPECT_EQ(sprites[2].x, 90.0f - 20.0f - 8.0f) << "the colon still takes its place";
}

class HUDTextInputTest : public HUDTest {
protected:
    // The keyboard is a global, and a test may leave held keys in it or a pointer to a keyboard
    // local to its body. Putting a fresh one in its place keeps both from reaching the next test.
    ~HUDTextInputTest() override { g_FullKeyboard = CFullKeyboard{}; }
};

TEST_F(HUDTextInputTest, KeysWaitFor150MsAfterOpenThenEscapeCancels) {
    Image("Caret", 2, 12);
    auto* input = Load<CHUDTextInputComponent>(
        "HUD_TextInput Chat Asset_Type Game DisplayObject2D Caret Visible 0 Max_Chars 200 Font Arial 13 Prefix Say:");
    ASSERT_TRUE(input);
    // Max_Chars 200 is cut down to 63 rather than refused.
    EXPECT_EQ(input->m_u32MaxLength, 63u);
    input->m_strText = "old";
    input->Open();
    EXPECT_TRUE(input->m_bVisible);
    EXPECT_EQ(input->m_strText, "");
    EXPECT_EQ(g_FullKeyboard.m_s32ActiveCount, 1);
    EXPECT_EQ(g_FullKeyboard.m_fHoldTime[0x2B], 1.0f);

    // Has to come after Open, which writes hold times itself. Setting the time directly spares
    // this test a real input device.
    g_FullKeyboard.m_fHoldTime[0x01] = 0.5f;  // Escape held
    // The limit is strict: at exactly 150 ms the held Escape is still ignored, and one millisecond
    // later it cancels.
    AdvanceMs(150);
    EXPECT_EQ(input->HandleKey(), CHUDTextInputComponent::KEY_NONE);
    AdvanceMs(1);
    EXPECT_EQ(input->HandleKey(), CHUDTextInputComponent::KEY_CANCELLED);
    g_FullKeyboard.m_fHoldTime[0x01] = 0.0f;
    EXPECT_EQ(input->HandleKey(), CHUDTextInputComponent::KEY_NONE) << "nothing typed";
}

// The chat opens on a key press; that key, still down past the 150 ms, is
// not typed, and types again once let go and pressed afresh.
TEST_F(HUDTextInputTest, TheKeyThatOpenedTheLineIsNotTypedIntoIt) {
    Image("Caret", 2, 12);
    auto* input = Load<CHUDTextInputComponent>(
        "HUD_TextInput Chat Asset_Type Game DisplayObject2D Caret Visible 0 Max_Chars 200 Font Arial 13");
    ASSERT_TRUE(input);
    plat::NullInputSystem devices;
    CKeyboard keys;
    ASSERT_TRUE(keys.Create(devices));
    g_FullKeyboard.m_pKeys = &keys;
    // The order matters: the full keyboard reads key states through m_pKeys, so the device state
    // has to be fetched first or it would work on the previous frame's keys.
    const auto frame = [&](float fSeconds) {
        keys.Update();
        g_FullKeyboard.Update(fSeconds);
    };
    constexpr uint8_t SCAN_B = 0x30;
    devices.SetKey(SCAN_B, true);
    // Lets the keyboard see B go down before the line opens, as it would when that press is what
    // opens the chat.
    frame(0.016f);
    input->Open();
    // At 300 ms the opening delay has long passed, so only the memory of B being down already can
    // keep it out of the text.
    AdvanceMs(300);
    frame(0.3f);
    input->HandleKey();
    EXPECT_EQ(input->m_strText, "");
    devices.SetKey(SCAN_B, false);
    // The release needs a frame of its own; if B went up and down between two updates, the
    // keyboard would see it as held throughout.
    frame(0.016f);
    devices.SetKey(SCAN_B, true);
    frame(0.016f);
    input->HandleKey();
    EXPECT_EQ(input->m_strText, "b");
}

TEST_F(HUDTextInputTest, DrawsPrefixTextAndCaretAtOnce) {
    CDisplayObject2D* caret = Image("Caret", 2, 12);
    auto* input = Load<CHUDTextInputComponent>(
        "HUD_TextInput Chat Asset_Type Game DisplayObject2D Caret Pos 10 700 Font Arial 13 Prefix \"Say: \" "
        "Prefix_Color 255 255 0");
    ASSERT_TRUE(input);
    input->m_strText = "hello";
    // The cursor counts characters, so 2 puts the caret between "he" and "llo", and only "he" adds
    // to its distance from the prefix.
    input->m_u32Cursor = 2;
    TakeSprites();
    input->Draw();
    EXPECT_TRUE(Queued().empty()) << "drawn at once, not queued";
    const auto sprites = TakeSprites();
    // The caret is the only sprite captured, so the checks below need not search for it.
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].texture, caret->m_ppAnims[0]->GetTexture(0));
    const float expectedX = 10.0f + float(input->m_Font.GetTextWidth("Say: ")) + float(input->m_Font.GetTextWidth("he"));
    // After the prefix and the text before the cursor, with a pixel or two
    // of air after the letter.
    EXPECT_GE(sprites[0].x, expectedX + 1.0f);
    EXPECT_LE(sprites[0].x, expectedX + 2.0f);
    EXPECT_EQ(sprites[0].y, 700.0f);
    // The caret image is 12 high, so its drawn height comes from the font and not from the
    // picture.
    EXPECT_EQ(sprites[0].h, float(input->m_Font.GetFont()->m_u32LineHeight)) << "the caret spans the whole line";
}

class HUDTextTableTest : public HUDTest {
protected:
    HUDTextTableTest() { m_pIcons = Image("Icons", 12, 10, 3); }
    CDisplayObject2D* m_pIcons = nullptr;
};

TEST_F(HUDTextTableTest, RowsDrawInTheirColoursWithIconsAndShownColumnsOnly) {
    auto* table = Load<CHUDTextTableComponent>(
        "HUD_TextTable T Asset_Type Game Pos 100 200 Text_Offset 4 6 Font Arial 13 Rows 3 Columns 3 "
        "Column_Width 50 Row_Padding 3 Num_Colors 2 Text_Color 0 255 0 0 Text_Color 1 0 0 255 128 Icons Icons 1");
    ASSERT_TRUE(table);
    // A fresh table holds -1 for each row, meaning no icon; below, row 1 keeps it and draws none.
    EXPECT_EQ(table->m_RowIcon, (std::vector<int16_t>(3, -1)));
    table->m_u32RowsInUse = 2;
    table->SetCell(0, 0, "a");
    table->SetCell(0, 1, "b");
    table->SetCell(0, 2, "c");
    table->SetCell(1, 0, "d");
    table->SetCell(1, 2, "f");
    // Row 2 exists but lies past the two rows in use, so its text is stored and not drawn. The two
    // cells after it lie outside the 3 by 3 table, and SetCell has to ignore them without touching
    // memory.
    table->SetCell(2, 0, "unused row");
    table->SetCell(9, 0, "outside");
    table->SetCell(0, 9, "outside");
    table->m_RowColorIndex[1] = 1;
    table->m_RowIcon[0] = 2;
    // Hides the last column, which takes "c" and "f" out of the drawing although their cells stay
    // filled.
    table->m_ShowColumn[2] = 0;
    TakeSprites();
    table->Draw();

    const auto queued = Queued();
    ASSERT_EQ(QueuedTexts(queued), (std::vector<std::string>{"a", "b", "d"}));
    // Text starts at 100 + 4 and 200 + 6, and the next row is 13 + 3 = 16 lower. In column 1 the
    // text of "b" moves 15 right of the column's start at 154 to make room for the 12 pixel icon.
    // Row 1 uses colour 1, whose fourth number 128 becomes the alpha 0x80.
    const struct {
        float x, y;
        uint32_t color;
    } expected[] = {{104, 206, 0xFFFF0000}, {104 + 50 + 15, 206, 0xFFFF0000}, {104, 206 + 16, 0x800000FF}};
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[i].m_fX, expected[i].x);
        EXPECT_EQ(queued[i].m_fY, expected[i].y);
        EXPECT_EQ(queued[i].m_u32Color, expected[i].color);
    }
    const auto sprites = TakeSprites();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(FrameOf(*m_pIcons, sprites[0]), 2);
    EXPECT_EQ(sprites[0].x, 154.0f);
    EXPECT_EQ(sprites[0].y, 208.0f);

    table->m_RowColorIndex[0] = 7;  // past the colours: colour 0
    table->Clear();
    EXPECT_EQ(table->m_RowIcon, (std::vector<int16_t>(3, 0)));
    EXPECT_EQ(table->m_RowColorIndex, (std::vector<uint32_t>(3, 0)));
    EXPECT_EQ(table->m_Cells[0][0], "");
}

// With two colours the valid indices are 0 and 1, so Text_Color 2 stops the parsing. The table
// still loads, the keyword stays behind as the next token, and Rows 5 after it is not applied.
// With no Num_Colors even index 0 is past the count, and that load returns null.
TEST_F(HUDTextTableTest, AColourPastTheCountEndsTheBlockAtItsKeyword) {
    auto* table = Load<CHUDTextTableComponent>(
        "HUD_TextTable T Asset_Type Game Font Arial 13 Rows 1 Columns 1 Column_Width 50 Num_Colors 2 "
        "Text_Color 2 1 2 3 Rows 5");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->m_u32NumRows, 1u);
    EXPECT_EQ(m_strNextToken, "Text_Color");
    EXPECT_EQ(Load<CHUDTextTableComponent>(
                  "HUD_TextTable T Asset_Type Game Font Arial 13 Rows 1 Columns 1 Column_Width 50 Text_Color 0 1 2 3"),
              nullptr)
        << "no colours declared";
}

// The three limits are met at different stages. The colour array is refused while keywords are
// still being parsed, rows and columns later in Init. In the last case 1000 rows pass the row
// check, and it is the 1000 x 1000 = 1000000 cells that are too many.
TEST_F(HUDTextTableTest, CountsTooLargeToHoldGiveTheAllocationMessages) {
    ScopedFatalErrorHook hook;
    const std::string table = "HUD_TextTable T Asset_Type Game Font Arial 13 Column_Width 50 ";
    EXPECT_FATAL(Load<CHUDTextTableComponent>(table + "Rows 1 Columns 1 Num_Colors 4294967295"),
                 "CHUDTextTableComponent::ParseKeywords : Unable to allocate array of colors for text table");
    EXPECT_FATAL(Load<CHUDTextTableComponent>(table + "Num_Colors 1 Rows 100000 Columns 1"),
                 "CHUDTextTableComponent::Init : Unable to allocate enough memory for text table rows");
    EXPECT_FATAL(Load<CHUDTextTableComponent>(table + "Num_Colors 1 Rows 1000 Columns 1000"),
                 "CHUDTextTableComponent::Init : Unable to allocate enough memory for text table columns");
}

}  // namespace
