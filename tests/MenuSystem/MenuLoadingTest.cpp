/*
 * Checks how menu scripts are read: which mistakes end the program and with what message, which
 * are let through, and what the keywords leave in the objects. The fatal cases run in child
 * processes, while the remaining tests load one script in the test process and inspect the
 * resulting menus and objects by name. Further script files are written to the fixture's folder
 * before the script that names them is started.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"

namespace {

// Messages are compared in full, so rewording an error in the parser means changing its row here.
// The kNoFatalError row shows that action names are matched without regard to case.
TEST_F(MenuTest, ScriptsThatEndTheProgramAndScriptsThatLoad) {
    struct Case {
        const char* what;
        const char* main;
        const char* fatal;
    };
    const Case cases[] = {
        {"a type no parser knows", "menu a\n Widget x\n", "Unknown Keyword found when parsing menus: <Widget>"},
        {"an image size without an image", "menu a\n Image i\n width 5\n",
         "CMenuImage::Parse.width - No Display Object has been assigned to image i"},
        {"an unknown action", "menu a\n Setting s\n action DUMMY\n", "CMenuObject::ParseKeywords - Unknown Button Action"},
        {"an action in lower case", "menu a\n Setting s\n action roll_over\n", kNoFatalError},
        {"a missing import", "import Scripts\\Menus\\Nope.txt\n", "Unable to import file: Scripts\\Menus\\Nope.txt"},
        {"a missing use", "menu a\n use Nope.txt\n", "Unalble to open external file: Nope.txt"},
        {"a file importing itself", "import Scripts\\Menus\\Main.txt\n", "Unable to import file: Scripts\\Menus\\Main.txt"},
        {"an import leaving the folder", "import ..\\Main.txt\n", "Unable to import file: ..\\Main.txt"},
        {"an absolute import", "import /etc/passwd\n", "Unable to import file: /etc/passwd"},
        {"a data byte index of 4", "menu a\n Setting s\n u8_data 4 1\n", "Menu object s: data byte index 4 is above 3"},
        {"a data half index of 2", "menu a\n Setting s\n u16_data 2 1\n", "Menu object s: data half index 2 is above 1"},
        {"a list link that is not there", "menu a\n Setting s\n data_list_link l\n",
         "No assets of type <class CListLink> are currently stored"},
        {"a link left open", "menu a\n Simple_Link { Setting s\n bogus }\n",
         "Links must end with a '}' after listing sub-objects. <bogus>, <s>"},
        {"a link with a base", "menu a\n Simple_Link base x\n", "Sorry 'base' keyword is not defined for CMenuObjectLink"},
        {"a button file of another link", "menu a\n Input_Config_Link keys button_template Scripts\\Menus\\Button.txt\n",
         "CConfigurationLink::AddButton - Only All_Active_Links may be used in Configuration Links"},
        {"a missing base menu", "menu c\nmenu a\n base b\n", "Unable to find asset \"b\" of type <class CMenu>"},
        {"a missing sound", "sound_click Nope\n", "Unable to find asset \"Nope\" of type <class CSound2D>"},
    };
    // Written before the children start, as they all read the same folder. Its outermost object is
    // a Simple_Link on purpose: the button file row expects that type to be refused.
    m_Dir.Write("Scripts/Menus/Button.txt", "Simple_Link { }\n");
    for (const Case& c : cases) {
        // Loading fills global menu state, so each script gets a child process and can't affect
        // the next. The child exits with 0 only if the message matches; otherwise it prints what
        // it got and exits with 1. _exit leaves without running static destructors or exit
        // handlers.
        EXPECT_EXIT(
            {
                const std::string strFatal = StartWith(c.main);
                _exit(strFatal == c.fatal ? 0 : (std::fprintf(stderr, "%s\n", strFatal.c_str()), 1));
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

TEST_F(MenuTest, AMissingMainFileIsFatal) {
    // Init is called directly here, since StartWith takes the text of a main script and this test
    // needs that file to be absent.
    std::filesystem::remove(m_Dir.Path() / "Scripts/Menus/Main.txt");
    EXPECT_EQ(CatchFatalError([] { g_Game.Init(); }), "Unable to find main menu file");
}

TEST_F(MenuTest, AnUnknownTokenEndsAnImportedFileQuietly) {
    // The stray word makes the parser leave this file: b already exists, c is never read, and the
    // importing script carries on with menu d. In the main file an unknown word is fatal, as the
    // table above shows.
    m_Dir.Write("Scripts/Menus/Part.txt", "menu b\n bogus\n menu c\n");
    ASSERT_EQ(StartWith("import Scripts\\Menus\\Part.txt\nmenu d\nspecial_menu intro d\n"), kNoFatalError);
    EXPECT_NE(Menu("b"), nullptr);
    EXPECT_EQ(Menu("c"), nullptr);
    EXPECT_EQ(Current(), "d");
}

TEST_F(MenuTest, UsedFilesAddToTheMenuAndBaseMenusShareTheirObjects) {
    m_Dir.Write("Scripts/Menus/More.txt", "Setting t\n");
    ASSERT_EQ(StartWith("menu a\n Setting s\n use Scripts\\Menus\\More.txt\n use_sounds False\n"
                        "menu b\n base a\n"),
              kNoFatalError);
    CMenu* pA = Menu("a");
    CMenu* pB = Menu("b");
    ASSERT_NE(pB, nullptr);
    // One object comes from the menu's own text and one from the used file. The count is asserted
    // because element 0 is used below.
    ASSERT_EQ(pA->m_Objects.size(), 2u);
    // Compares pointers, so equality means that b refers to the very same objects and not to equal
    // copies.
    EXPECT_EQ(pB->m_Objects, pA->m_Objects);
    EXPECT_FALSE(pB->m_bUseSounds);
    // Moving the object through b must show through a, which has consequences for any code that
    // moves or changes an object of a menu with a base.
    pB->m_Objects[0]->MoveBy(5.0f, 0.0f);
    EXPECT_EQ(pA->m_Objects[0]->m_fX, 5.0f);
}

TEST_F(MenuTest, DataAndPositionKeywords) {
    // Keywords apply in order and later ones overwrite: u8_data puts 7 into byte 2, then u16_data
    // 1 replaces bytes 2 and 3 with 0x1234.
    ASSERT_EQ(StartWith("menu a\n"
                        " Setting bytes\n c8_data 0 A\n u8_data 2 7\n u16_data 1 0x1234\n"
                        " Setting other\n base bytes\n u8_data 3 9\n f32_data 1.5 data_link x data_link y\n"
                        " Setting moved\n Pos 10 20\n Inc_Pos_X 5\n Final_Pos center 30\n Movement_Speed 100\n"
                        "   static False loop True tween_delay -1 Pos_Type absolute relative\n"),
              kNoFatalError);
    auto* pBytes = Object<CSetSetting>("bytes");
    ASSERT_NE(pBytes, nullptr);
    // Byte 0 holds the letter A, 0x41, byte 1 stays 0, and the upper half is 0x1234.
    EXPECT_EQ(pBytes->m_u32Data, 0x12340041u);
    auto* pOther = Object<CSetSetting>("other");
    // Symbols are numbered from 0 as they first appear, so x is 0 and y is 1. The last data_link
    // replaces the whole value, including the bytes taken from the base and the float before it.
    EXPECT_EQ(pOther->m_u32Data, 1u) << "the second symbol of the file";
    auto* pMoved = Object<CSetSetting>("moved");
    // Inc_Pos_X adds to the position already given, 10 + 5, and moves both the start and the
    // current x.
    EXPECT_EQ(pMoved->m_fStartX, 15.0f);
    EXPECT_EQ(pMoved->m_fX, 15.0f);
    EXPECT_EQ(pMoved->m_fFinalX, MENU_POS_CENTER);
    EXPECT_EQ(pMoved->m_fFinalY, 30.0f);
    EXPECT_EQ(pMoved->m_fInitialSpeed, 100.0f);
    EXPECT_FALSE(pMoved->m_bStatic);
    EXPECT_TRUE(pMoved->m_bLoop);
    // A delay of -1 in the script is stored as the value for waiting on a notification, not as a
    // time.
    EXPECT_EQ(pMoved->m_u32TweenDelay, MENU_TWEEN_WAIT_FOR_NOTIFICATION);
    // Pos_Type takes one word per axis, x first: absolute is stored as 1 and relative as 0.
    EXPECT_EQ(pMoved->m_s32XMode, 1);
    EXPECT_EQ(pMoved->m_s32YMode, 0);
}

TEST_F(MenuTest, ClickThroughKeysAndObjectsWithoutAName) {
    ASSERT_EQ(StartWith("menu a\n Click_Through c\n key menu_show\n eat_input False\n Click_Through d\n key NOPE\n"),
              kNoFatalError);
    auto* pC = Object<CClickThrough>("c");
    // The key is given in lower case and still found. An unknown name such as NOPE is not fatal
    // and leaves 0.
    EXPECT_EQ(pC->m_u32Key, 22u);
    EXPECT_FALSE(pC->m_bEatInput);
    EXPECT_EQ(Object<CClickThrough>("d")->m_u32Key, 0u);
    CMenuObject fresh;
    // Compares raw bytes: the 14 letters and underscores of the readable part and the 8 bytes
    // after it, without the terminating zero.
    EXPECT_EQ(std::memcmp(fresh.m_strName.c_str(), "NOT_VALID_NAME\x82\xF0\x90\x4B\x82\xBD\x82\xA2", 22), 0);
}

}  // namespace
