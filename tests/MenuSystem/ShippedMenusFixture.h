#pragma once
// The whole game started on the shipped game folder, worked by keys and
// clicks as a player works it.
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/MenuText.h"

// The whole game on a copy of the shipped game folder.
class ShippedMenusTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StartShippedGame();
    }

    static std::vector<CMenuObject*> AllObjects() {
        std::vector<CMenuObject*> objects;
        for (const char* pszType :
             {CClickThrough::TYPE_NAME, CSetSetting::TYPE_NAME, CMenuTimer::TYPE_NAME, CMenuText::TYPE_NAME}) {
            if (const CAssetGroup* pGroup = g_Assets.FindTypeGroup(pszType))
                for (CAsset* pAsset : *pGroup) objects.push_back(static_cast<CMenuObject*>(pAsset));
        }
        return objects;
    }

    // The block names of one kind in a shipped script.
    std::set<std::string> BlockNames(const char* pszFile, const char* pszKeyword) {
        std::set<std::string> names;
        std::ifstream in(m_Dir.Path() / pszFile);
        std::string strLine;
        while (std::getline(in, strLine)) {
            std::istringstream words(strLine);
            std::string strWord, strName;
            if (words >> strWord >> std::quoted(strName) && EqualsNoCase(strWord, pszKeyword)) names.insert(strName);
        }
        return names;
    }

    void Tap(uint8_t u8Scan) {
        MenuTest::Tap(u8Scan);
        // Past any fade the key started.
        Frames(45);
    }

    // A left click a little inside the object, then past any fade.
    void ClickOn(const CMenuObject& object, float fDx = 3.0f) {
        g_Cursor.SetPos((object.m_fX + fDx) / 640.0f, (object.m_fY + 4.0f) / 480.0f);
        Frame(16);
        Keys().SetButton(0, true);
        Frame(16);
        Keys().SetButton(0, false);
        Frames(45);
    }
};
