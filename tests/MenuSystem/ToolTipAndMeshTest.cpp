/*
 * Loads a one-page menu from script text and inspects what its objects build and draw: wrapped
 * tooltips with their boxes, a ship's equipment list, and meshes shown on the page. The page is
 * assembled from shared templates plus each case's own lines, then two frames run before anything
 * is checked. The equipment case instead fills a link by hand and asks it to build, borrowing only
 * the loaded templates and ship. Sub-object order matters throughout: the tooltip checks index
 * into it, and the equipment checks read it from back to front.
 */
#include <string>
#include <vector>

#include "Application/GameSetup.h"
#include "Definitions/Combat.h"
#include "Display/DisplayObject2D.h"
#include "MenuFixture.h"
#include "MenuSystem/ComplexText.h"
#include "MenuSystem/MenuImage.h"
#include "MenuSystem/MenuMesh.h"
#include "MenuSystem/MenuText.h"
#include "MenuSystem/ToolTipLinks.h"
#include "Ships/Ship.h"
#include "World/LevelObject.h"

namespace {

// Templates and tooltips every case shares; the level object "Rock" on
// the harness's cube is loaded before the menus.
const std::string kTemplates =
    " Text HeadT string x Height 12 visible false\n"
    " Text ItemT string x Height 10 visible false\n"
    " Text TipT string x Height 10 visible false\n"
    " Image BoxT Display_Object2D Cursor Visible false\n"
    " tool_tip ATS Title \"Auto targeting\" Desc \"Locks on by itself.\"\n"
    " tool_tip SNIPER Title Sniper Desc \"Hits harder from far away.\"\n"
    " tool_tip Laser Title Laser Desc \"A quick red beam.\"\n"
    " tool_tip \"Mass Driver\" Title \"Mass driver\" Desc Slugs.\n";

class ToolTipAndMeshTest : public MenuTest {
protected:
    // The asset scripts are written before StartWith so that the page can name Rock when it loads.
    // strObjects lands between the templates and the special_menu line, so its entries belong to
    // page "a", after the templates they refer to.
    void Start(const std::string& strObjects) {
        m_Dir.Write("Meshes/cube.x", CubeMeshText());
        m_Dir.Write("Scripts/Meshes.txt", "Mesh Block Asset_Type Game Src cube.x");
        m_Dir.Write("Scripts/LevelObjects.txt", "Level_Object Rock Asset_Type Game Mesh Block Scale 3");
        ASSERT_EQ(StartWith("menu a\n" + kTemplates + strObjects + "special_menu intro a\n"), kNoFatalError);
        AddBareArena();
        Frames(2);
    }
    // The texts a link shows, in the order it built them.
    static std::vector<std::string> BuiltTexts(const std::vector<CMenuObject*>& parts) {
        std::vector<std::string> texts;
        // An equipment link's list holds the last built part first, so walking it backwards gives
        // build order. Parts that are neither a tooltip link nor a text are left out.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            if (auto* pTip = dynamic_cast<CToolTipLink*>(*it)) texts.push_back(pTip->m_strItemText);
            else if (auto* pText = dynamic_cast<CMenuText*>(*it)) texts.push_back(pText->m_strText);
        }
        return texts;
    }
};

TEST_F(ToolTipAndMeshTest, ATipWrapsTitleAndDescriptionAndItsBoxFitsThem) {
    Start(" Tool_Tip_Link Name tip Pos 100 100 Src SNIPER BG BoxT Item_Text ItemT Tip_Text TipT\n"
          "  Tip_Width 90 Tip_Padding 4\n"
          " Tool_Tip_Link Name bare Title x Desc y\n");
    auto* pTip = Object<CToolTipLink>("tip");
    // The casts below rely on this layout: 0 is the item text, 1 the box, and 2 onwards the
    // wrapped lines. Four entries therefore mean at least two lines, and the assertion stops the
    // test before a short list is indexed.
    ASSERT_GE(pTip->m_SubObjects.size(), 4u) << "item, box and more than one line";
    auto* pItem = static_cast<CMenuText*>(pTip->m_SubObjects[0]);
    EXPECT_EQ(pItem->m_strText, "Sniper");
    // The link's x of 100 plus the padding of 4.
    EXPECT_FLOAT_EQ(pItem->m_fX, 104.0f) << "inside the padding, relative to the link";
    std::string strJoined;
    uint32_t u32Widest = 0;
    for (size_t i = 2; i < pTip->m_SubObjects.size(); ++i) {
        auto* pLine = static_cast<CMenuText*>(pTip->m_SubObjects[i]);
        // Tip_Width 90 less the padding of 4 on both sides leaves 82 for a line.
        EXPECT_LE(pLine->NominalWidth(), 90u - 8u) << pLine->m_strText;
        u32Widest = std::max(u32Widest, pLine->NominalWidth());
        strJoined += (strJoined.empty() ? "" : " ") + pLine->m_strText;
    }
    // Joining the lines with single spaces must give back the title, a dash and the description,
    // which shows that wrapping lost or repeated no word.
    EXPECT_EQ(strJoined, "Sniper - Hits harder from far away.");
    auto* pBox = static_cast<CMenuImage*>(pTip->m_SubObjects[1]);
    EXPECT_FLOAT_EQ(pBox->m_fScaleY * static_cast<float>(pBox->m_pImage->m_u32Height),
                    static_cast<float>(pTip->m_u32Height));
    // On the screen the box follows the texts' drawn width.
    int32_t s32Drawn = 0;
    for (size_t i = 2; i < pTip->m_SubObjects.size(); ++i)
        s32Drawn = std::max(s32Drawn, static_cast<CMenuText*>(pTip->m_SubObjects[i])->ScaledWidth());
    EXPECT_EQ(pTip->m_Style.u32Width, static_cast<uint32_t>(s32Drawn) + 16u);
    EXPECT_FLOAT_EQ(pBox->m_fScaleX * static_cast<float>(pBox->m_pImage->m_u32Width), static_cast<float>(pTip->m_Style.u32Width));
    // Lines of zero width would meet the limit of 82 without proving anything.
    EXPECT_NE(u32Widest, 0u);

    auto* pBare = Object<CToolTipLink>("bare");
    EXPECT_TRUE(pBare->m_SubObjects.empty()) << "no templates: nothing is built";
    EXPECT_FALSE(pBare->m_bCreated);
}

TEST_F(ToolTipAndMeshTest, EquipmentListsHeadingsTipsAndDoubledWeaponsBottomUp) {
    Start("");
    CShip* pShip = nullptr;
    g_Assets.GetAsset("Beth", pShip);
    // The flags are named in a different order from the expected list, where ATS precedes SNIPER,
    // so the order cannot come from this expression. GUTS has no tooltip in the templates and must
    // leave no entry.
    pShip->m_u32Abilities = static_cast<uint32_t>(ABILITY_SNIPER | ABILITY_GUTS | ABILITY_ATS);
    pShip->m_Weapons[0].m_bCreated = 1;
    pShip->m_Weapons[0].m_s32WeaponId = LookupNameValue("Laser", WEAPON_NAMES);
    // A paired bank is one entry with "x2" after its title, not two entries.
    pShip->m_Weapons[0].m_bPaired = 1;
    pShip->m_Weapons[2].m_bCreated = 1;
    pShip->m_Weapons[2].m_s32WeaponId = LookupNameValue("Pulse Wave", WEAPON_NAMES);  // no tooltip
    pShip->m_Weapons[3].m_bCreated = 1;
    pShip->m_Weapons[3].m_s32WeaponId = LookupNameValue("Mass Driver", WEAPON_NAMES);

    CEquipmentLink link;
    link.m_pShip = pShip;
    g_Assets.GetAsset("HeadT", link.m_pHeadingTemplate);
    g_Assets.GetAsset("ItemT", link.m_TipStyle.pItemTemplate);
    g_Assets.GetAsset("TipT", link.m_TipStyle.pTipTemplate);
    link.m_TipStyle.u32Inset = 10;
    link.m_TipStyle.u32Width = 200;
    // The link is not read from a script, so its place and its starting place are both set by hand
    // before BuildAndPlace.
    link.m_fX = link.m_fStartX = 50.0f;
    link.m_fY = link.m_fStartY = 60.0f;
    link.BuildAndPlace();
    EXPECT_EQ(BuiltTexts(link.m_SubObjects),
              (std::vector<std::string>{"Abilities:", "Auto targeting", "Sniper", "Weapons:", "Laser x2", "Mass driver"}))
        << "table order; a flag or bank without a tooltip is skipped; no extra or special yet";
    // The back of the list is the first part built, the "Abilities:" heading, which sits at the
    // link's own position; the entry before it is the first tip.
    auto* pHeading = static_cast<CMenuText*>(link.m_SubObjects.back());
    EXPECT_FLOAT_EQ(pHeading->m_fX, 50.0f);
    EXPECT_FLOAT_EQ(pHeading->m_fY, 60.0f);
    auto* pFirstTip = static_cast<CToolTipLink*>(link.m_SubObjects[link.m_SubObjects.size() - 2]);
    // The link's x of 50 plus the inset of 10.
    EXPECT_FLOAT_EQ(pFirstTip->m_fX, 60.0f) << "tips stand in by the inset";
    EXPECT_FLOAT_EQ(pFirstTip->m_fY, 60.0f + static_cast<float>(link.m_pHeadingTemplate->NominalLineHeight()));
    float fLastY = 0.0f;
    // Goes through the parts in build order; the heading at 60 passes against the starting 0, and
    // each later part is measured against its predecessor.
    for (auto it = link.m_SubObjects.rbegin(); it != link.m_SubObjects.rend(); ++it) {
        EXPECT_GT((*it)->m_fY, fLastY - 0.5f) << "each part below the one before";
        fLastY = (*it)->m_fY;
    }

    CEquipmentLink noShip;
    // With a heading template but no ship, not even the headings may be built.
    noShip.m_pHeadingTemplate = link.m_pHeadingTemplate;
    noShip.BuildAndPlace();
    EXPECT_TRUE(noShip.m_SubObjects.empty());
    EXPECT_FALSE(noShip.m_bCreated);
}

TEST_F(ToolTipAndMeshTest, MeshesDrawTheirOwnCopyAndNothingWithoutAStoredShip) {
    Start(" mesh rock Display_Object3D Rock Scale 0.5 Pos 1 0\n"
          " mesh player Mesh_Type player Pos -1 0\n"
          " mesh rival Mesh_Type opponent\n");
    CLevelObject* pRock = nullptr;
    g_Assets.GetAsset("Rock", pRock);
    CShip* pBeth = nullptr;
    g_Assets.GetAsset("Beth", pBeth);
    // Copied by value, because pRock and pBeth point at the stored assets themselves and would
    // show any change made while drawing.
    const plat::Matrix rockBefore = pRock->m_WorldMatrix;
    const plat::Matrix bethBefore = pBeth->m_WorldMatrix;
    const float fBethScale = pBeth->m_fScale;
    // Set before the frames run, so the opponent mesh looks for a ship of this name and finds
    // none.
    g_GameSettings.m_strOpponentShips[1] = "RANDOM";
    Frames(30);
    auto* pMesh = Object<CMenuMesh>("rock");
    EXPECT_EQ(pMesh->m_pCopiedFrom, pRock);
    EXPECT_EQ(pMesh->m_Display.m_pMesh, pRock->m_pMesh) << "the copy shares the mesh";
    EXPECT_FLOAT_EQ(pMesh->m_Display.m_VecPosition.z, 6.7f);
    // The page's scale replaces Rock's own 3 in the copy; multiplying the two would give 1.5.
    EXPECT_FLOAT_EQ(pMesh->m_Display.m_fScale, 0.5f);
    EXPECT_EQ(Object<CMenuMesh>("player")->m_pCopiedFrom, pBeth);
    EXPECT_EQ(Object<CMenuMesh>("rival")->m_pCopiedFrom, nullptr) << "RANDOM names no stored ship";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(pRock->m_WorldMatrix.m[r][c], rockBefore.m[r][c]);
            EXPECT_FLOAT_EQ(pBeth->m_WorldMatrix.m[r][c], bethBefore.m[r][c]);
        }
    EXPECT_FLOAT_EQ(pBeth->m_fScale, fBethScale) << "the assets levels copy stay as loaded";
    EXPECT_FLOAT_EQ(pRock->m_fScale, 3.0f);
    // Activation is requested explicitly, so the check below covers a mesh that was told to light
    // up, not merely one left alone.
    pMesh->SetActivated(true);
    EXPECT_FALSE(pMesh->IsActivated()) << "a mesh never counts as lit";
}

}  // namespace
