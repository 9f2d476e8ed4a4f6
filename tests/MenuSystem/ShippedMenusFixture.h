#pragma once
// The shipped game folder's menus, worked by keys and clicks as a player
// works them.
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "MenuFixture.h"
#include "MenuSystem/InvisibleObjects.h"
#include "MenuSystem/MenuText.h"

// The shipped menus, with what the tests of every shipped screen look up.
class ShippedMenusTest : public ShippedMenuTest {
protected:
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
};
