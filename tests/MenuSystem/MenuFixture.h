#pragma once
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../Application/GameHarness.h"
#include "Core/AssetStore.h"
#include "Core/StringUtils.h"
#include "Definitions/InputTables.h"
#include "Definitions/MenuTables.h"
#include "Display/ChaseCamera.h"
#include "Display/Cursor.h"
#include "Input/Input.h"
#include "MenuSystem/Menu.h"
#include "MenuSystem/MenuObject.h"
#include "MenuSystem/MenuSeams.h"
#include "MenuSystem/MenuSystem.h"
#include "Platform/InputNull.h"
#include "Support/FatalErrorHook.h"

// The whole game headless with a main menu file of the test's own.
class MenuTest : public GameHarness {
protected:
    void TearDown() override {
        g_MenuSeams = DefaultMenuSeams();
        GameHarness::TearDown();
    }

    void WriteMain(const std::string& strText) { m_Dir.Write("Scripts/Menus/Main.txt", strText); }

    // The whole game started on a copy of the shipped game folder, as a
    // first run: progress a local play left in the folder is not copied.
    void StartShippedGame() {
        m_Cwd.reset();
        std::filesystem::copy(QUORVEX_GAME_DIR, m_Dir.Path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(m_Dir.Path() / "Quorvex.dat");
        m_Cwd.emplace(m_Dir.Path());
        ASSERT_EQ(CatchFatalError([] { g_Game.Init(); }), kNoFatalError);
    }

    // Starts the game on this main menu file; the fatal message, if any.
    std::string StartWith(const std::string& strMain) {
        WriteMain(strMain);
        return CatchFatalError([] { g_Game.Init(); });
    }

    static CMenu* Menu(const std::string& strName) {
        CMenu* pMenu = nullptr;
        g_Assets.GetAsset(strName, pMenu, false);
        return pMenu;
    }

    template <class T>
    static T* Object(const std::string& strName) {
        T* pObject = nullptr;
        g_Assets.GetAsset(strName, pObject, false);
        return pObject;
    }

    static std::string Current() {
        return g_MenuSystem.m_pCurrentMenu ? g_MenuSystem.m_pCurrentMenu->m_strName : std::string("(none)");
    }

    plat::NullInputSystem& Keys() { return *dynamic_cast<plat::NullInputSystem*>(g_Input.GetInterface()); }

    // A key held for one frame, then released for one.
    void Tap(uint8_t u8Scan) {
        Keys().SetKey(u8Scan, true);
        Frame(16);
        Keys().SetKey(u8Scan, false);
        Frame(16);
    }

    void Frames(int n, uint32_t u32Ms = 16) {
        for (int i = 0; i < n; ++i) Frame(u32Ms);
    }
};

// The whole game on a copy of the shipped game folder, walked as a player
// does: each key tap and each click is followed by frames past any fade
// it started.
class ShippedMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartShippedGame();
    }

    void Tap(uint8_t u8Scan) {
        MenuTest::Tap(u8Scan);
        Frames(45);
    }

    // A left click a little inside the object.
    void ClickOn(const CMenuObject& object, float fDx = 3.0f) {
        g_Cursor.SetPos((object.m_fX + fDx) / 640.0f, (object.m_fY + 4.0f) / 480.0f);
        Frame(16);
        Keys().SetButton(0, true);
        Frame(16);
        Keys().SetButton(0, false);
        Frames(45);
    }
};

// A menu of the test's own, driven by the pointer on the 640 x 480 screen.
class MenuPointerTest : public MenuTest {
protected:
    // Starts on the main file and lets its first menu settle.
    void StartMenus(const std::string& strMain) {
        ASSERT_EQ(StartWith(strMain), kNoFatalError);
        Frames(2);
    }
    // Points the cursor at virtual (x, y), then clicks for one frame.
    void ClickAt(float fX, float fY) {
        g_Cursor.SetPos(fX / 640.0f, fY / 480.0f);
        Frame(16);
        Keys().SetButton(0, true);
        Frame(16);
        Keys().SetButton(0, false);
        Frame(16);
    }
};

// Scan codes of the default keys the menus use.
inline constexpr uint8_t SCAN_ESC = 1;
inline constexpr uint8_t SCAN_1 = 2;
inline constexpr uint8_t SCAN_2 = 3;
inline constexpr uint8_t SCAN_W = 0x11;
inline constexpr uint8_t SCAN_E = 0x12;
inline constexpr uint8_t SCAN_TAB = 0x0F;
inline constexpr uint8_t SCAN_BACKSPACE = 0x0E;
inline constexpr uint8_t SCAN_SPACE = 0x39;
inline constexpr uint8_t SCAN_3 = 0x04;
inline constexpr uint8_t SCAN_Q = 0x10;
inline constexpr uint8_t SCAN_R = 0x13;
inline constexpr uint8_t SCAN_S = 0x1F;
inline constexpr uint8_t SCAN_H = 0x23;
inline constexpr uint8_t SCAN_J = 0x24;
inline constexpr uint8_t SCAN_K = 0x25;
inline constexpr uint8_t SCAN_C = 0x2E;
inline constexpr uint8_t SCAN_N = 0x31;
inline constexpr uint8_t SCAN_M = 0x32;
inline constexpr uint8_t SCAN_Z = 0x2C;
inline constexpr uint8_t SCAN_X = 0x2D;
inline constexpr uint8_t SCAN_LEFT_ALT = 0x38;
