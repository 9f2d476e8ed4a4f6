// Every shipped ship as its pilot sees it from the chase camera: the model
// stays in the lower part of the screen and leaves the middle free.
#include <algorithm>
#include <string>
#include <vector>

#include "Application/Game.h"
#include "Application/GameSetup.h"
#include "Core/AssetStore.h"
#include "Display/ChaseCamera.h"
#include "Display/Display.h"
#include "Display/DisplayMesh.h"
#include "Display/RenderStates.h"
#include "Ships/Ship.h"
#include "Support/ShippedGameFixture.h"
#include "World/Level.h"

namespace {

using ChaseViewTest = ShippedGameTest;

// The share of the screen's height the model takes and its top edge, both
// from the bottom of the screen (0) to its top (1).
struct ScreenSpan {
    float fHeight = 0.0f;
    float fTop = 0.0f;
};

ScreenSpan ProjectedSpan(const CShip& ship) {
    const plat::MeshData& mesh = ship.m_pMesh->m_pD3DXMesh->Data();
    const plat::Matrix toScreen = ship.m_FinalMatrix * g_ChaseCamera.m_ViewMatrix * g_ProjectionMat;
    float fLow = 1.0f, fHigh = -1.0f;
    for (const plat::MeshVertex& vertex : mesh.vertices) {
        const float y = plat::Vec3TransformCoord(vertex.position, toScreen).y;
        fLow = std::min(fLow, y);
        fHigh = std::max(fHigh, y);
    }
    fLow = std::max(fLow, -1.0f);
    return {(fHigh - fLow) * 0.5f, (fHigh + 1.0f) * 0.5f};
}

std::vector<std::string> ShippedShipNames() {
    std::vector<std::string> names;
    if (const CAssetGroup* pShips = g_Assets.FindTypeGroup(CShip::TYPE_NAME))
        for (const CAsset* pShip : *pShips) names.push_back(pShip->m_strName);
    return names;
}

TEST_F(ChaseViewTest, EveryShipLeavesTheMiddleOfTheScreenFree) {
    const std::vector<std::string> ships = ShippedShipNames();
    ASSERT_GE(ships.size(), 9u);
    for (const std::string& strShip : ships) {
        SCOPED_TRACE(strShip);
        g_GameSettings.m_s32GameMode = 2;
        g_GameSettings.m_strLevel = "End of Space";
        g_GameSettings.m_strPlayerShip = strShip;
        for (std::string& strRival : g_GameSettings.m_strOpponentShips) strRival = "NONE";
        g_Game.StartGame();
        ASSERT_TRUE(g_Game.m_pStateFunction == &CGame::FastActionState);
        // Steering centred; the camera's lag settles within a second.
        for (int frame = 0; frame < 90; ++frame) {
            m_Clock.Advance(16);
            g_Game.RunFrame();
        }
        const ScreenSpan span = ProjectedSpan(*g_Game.GetPlayerShip());
        // A quarter of the screen's height at most, its top below the middle.
        EXPECT_LE(span.fHeight, 0.25f) << "top " << span.fTop;
        EXPECT_LT(span.fTop, 0.45f) << "the middle of the screen is free";
        g_Game.EndGame();
    }
}

}  // namespace
