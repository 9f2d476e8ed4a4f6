/*
 * Feeds small markup sources to a rich text and checks the pieces it is cut into: their words,
 * place, colour and boldness. Lay writes the source to a file and starts a menu that names it, so
 * a test sees the layout as loading a menu leaves it. Cases that shut the game down or end in a
 * fatal error run in a child process, which keeps the test's own globals intact.
 */
#include "MenuFixture.h"
#include "MenuSystem/ComplexText.h"

namespace {

class ComplexTextTest : public MenuTest {
protected:
    // Lays the source out in a rich text at (100, 50); its pieces.
    std::vector<CMenuText> Lay(const std::string& strSource) {
        m_Dir.Write("Scripts/Menus/Rich.txt", strSource);
        // EXPECT_, not ASSERT_: an ASSERT_ returns without a value, which a helper returning a
        // vector cannot do.
        EXPECT_EQ(StartWith("menu a\n Complex_Text rich Src Scripts\\Menus\\Rich.txt Pos 100 50 Reset true\n"
                            "special_menu intro a\n"),
                  kNoFatalError);
        return Object<CComplexText>("rich")->m_Pieces;
    }
};

TEST_F(ComplexTextTest, WordsWrapAtTheRightEdgeAndStartAgainAtTheLeft) {
    const auto pieces = Lay("<left_ext 10 right_ext 120> one two three four five six seven eight");
    ASSERT_GT(pieces.size(), 1u);
    // The left edge is Pos 100 plus left_ext 10, so the wrapped piece starts at 110.
    EXPECT_FLOAT_EQ(pieces[1].m_fX, 110.0f);
    EXPECT_GT(pieces[1].m_fY, pieces[0].m_fY);
    std::string strAll;
    for (const CMenuText& piece : pieces) strAll += piece.m_strText;
    // Joined again, the pieces show that wrapping neither loses nor doubles a word; the last word
    // keeps its space too.
    EXPECT_EQ(strAll, "one two three four five six seven eight ");
}

TEST_F(ComplexTextTest, TagsStyleTheTextAndClosingTagsTakeEitherSlash) {
    const auto pieces = Lay("plain <color 0xFFFF0000> red <\\color> back <b color 0xFF00FF00> green </b color> word * , ");
    // Each tag ends a piece, so four tags give five. One tag may set bold and a colour together,
    // and its closing tag ends both.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].m_CurrentColor, MenuColorFromArgb(0)) << "outside a colour tag the colour is 0";
    EXPECT_EQ(pieces[1].m_strText, "red ");
    EXPECT_EQ(pieces[1].m_CurrentColor, MenuColorFromArgb(0xFFFF0000));
    EXPECT_EQ(pieces[2].m_CurrentColor, MenuColorFromArgb(0));
    EXPECT_TRUE(pieces[3].m_Font.m_bBold);
    EXPECT_EQ(pieces[3].m_CurrentColor, MenuColorFromArgb(0xFF00FF00));
    EXPECT_FALSE(pieces[4].m_Font.m_bBold);
    EXPECT_EQ(pieces[4].m_strText, "word, ") << "the star joins the comma to the word";
    EXPECT_GT(pieces[1].m_fX, pieces[0].m_fX);
    EXPECT_FLOAT_EQ(pieces[0].m_fY, 50.0f);
}

TEST_F(ComplexTextTest, OddSourcesGiveWhatTheyCanAndNothingBreaks) {
    struct Case {
        const char* what;
        const char* source;
        size_t pieces;
    };
    const Case cases[] = {
        {"a star on an empty line", "* <p> * hello", 1},
        {"a closing tag with nothing open", "</b color face height i alias> x", 1},
        {"an empty file", "", 0},
    };
    for (const Case& c : cases) {
        // The child reports by its exit code, so a crash fails the case just as a wrong count
        // does. _exit skips the exit handlers and static destructors.
        EXPECT_EXIT(
            {
                const size_t uPieces = Lay(c.source).size();
                g_Game.Shutdown();
                _exit(uPieces == c.pieces ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

TEST_F(ComplexTextTest, AMissingSourceIsAnEmptyTextAndAnUnknownTagIsFatal) {
    // One source does not exist and the other climbs out with two dots; neither stops the menus
    // from starting.
    EXPECT_EQ(StartWith("menu a\n Complex_Text gone Src Scripts\\Menus\\Gone.txt\n Complex_Text out Src ..\\x.txt\n"),
              kNoFatalError);
    EXPECT_TRUE(Object<CComplexText>("gone")->m_Pieces.empty());
    EXPECT_TRUE(Object<CComplexText>("out")->m_Pieces.empty());
    EXPECT_EXIT(
        {
            m_Dir.Write("Scripts/Menus/Bad.txt", "<blink> x");
            CComplexText text;
            text.m_strName = "bad";
            text.m_strSource = "Scripts\\Menus\\Bad.txt";
            _exit(CatchFatalError([&] { text.Layout(); }) ==
                          "Unknown tag <blink> in complex text <bad>. FILE: <Scripts\\Menus\\Bad.txt>"
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ComplexTextTest, EnteringARestartingTextLaysItOutAgainInPlaceOfTheOld) {
    const size_t uPieces = Lay("alpha <p> beta").size();
    auto* pRich = Object<CComplexText>("rich");
    Frames(3);
    pRich->OnEnter();
    // Lay's script sets Reset true. Had OnEnter added to the old pieces, the count would have
    // doubled.
    EXPECT_EQ(pRich->m_Pieces.size(), uPieces);
    EXPECT_FLOAT_EQ(pRich->m_Pieces[0].m_fX, 100.0f);
}

}  // namespace
