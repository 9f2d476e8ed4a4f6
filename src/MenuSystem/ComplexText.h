#pragma once
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/Config.h"
#include "Core/StdInterface.h"
#include "MenuSystem/MenuText.h"

// Rich text: a tagged text file laid out into plain texts, placed relative
// to the object.
class CComplexText : public CMenuObject {
public:
    ASSET_TYPE_NAME(CComplexText)

    CComplexText();
    bool Release() override;
    void Render() override;
    bool OnEnter() override;
    void Update() override;
    void PostUpdate() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    void MoveBy(float fDx, float fDy) override;

    // Builds the pieces from the source file; a file that cannot be read
    // gives no pieces (logged once per file).
    void Layout();
    void OnBaseCopied() {
        m_fX = m_fStartX;
        m_fY = m_fStartY;
    }

    std::vector<CMenuText> m_Pieces;
    std::string m_strSource;
    // The back buffer the pieces were measured for.
    uint16_t m_u16LayoutWidth = 0;
    uint16_t m_u16LayoutHeight = 0;
    // The bindings its key names were written with.
    KeyBindings m_LayoutBindings{};

private:
    // Lays the pieces out again, where the object stands, once the back
    // buffer has another size than the one they were measured for, or a
    // key it names is bound otherwise.
    void KeepLayoutCurrent();
};

// A title and a description that tooltip links show.
class CToolTip : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CToolTip)

    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    std::string m_strTitle;
    std::string m_strDescription;
};
