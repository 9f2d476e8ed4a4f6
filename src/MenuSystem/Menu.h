#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"

class CDataBuffer;
class CMenuObject;

// One screen: its objects in script order, which is the update and drawing
// order. The asset store owns the objects; a menu made with "base" shows
// the very objects of its base.
class CMenu : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CMenu)

    CMenu();
    ~CMenu() override;
    CMenu(const CMenu&) = default;
    CMenu& operator=(const CMenu&) = default;

    bool Reset() override;
    bool Release() override { return Reset(); }

    bool Init(CDataBuffer& buffer) override;
    // An object type keyword makes an object; then the menu keywords.
    bool ParseKeywords(CDataBuffer& buffer) override;

    // Makes the object a type keyword names, registers it and appends it
    // (to a menu or a link); false when the token is no type keyword.
    static bool CreateObject(std::vector<CMenuObject*>& objects, CDataBuffer& buffer);

    // The passes over the objects.
    void ApplySettings();
    void RefreshFromSettings();
    void Render();
    void Update();
    void PostUpdate();
    void OnEnter();

    std::vector<CMenuObject*> m_Objects;
    std::string m_strNextMenu;
    uint8_t m_bForceUpdate;
    uint8_t m_bUseSounds;
};
