#pragma once
#include <memory>
#include <vector>

#include "Ships/Ship.h"
#include "Ships/StandInArena.h"
#include "Support/ShippedGameFixture.h"

// The shipped pack in the whole game, headless, on a fake clock; ships fly
// in a stand-in arena.
class PackGameTest : public ShippedGameTest {
protected:
    void TearDown() override {
        // Ships first: a ship's hammer lets go of its beam in the pool.
        m_Ships.clear();
        m_Arena.reset();
        ShippedGameTest::TearDown();
    }

    std::unique_ptr<StandInArena> m_Arena = std::make_unique<StandInArena>();
    std::vector<std::unique_ptr<CShip>> m_Ships;
};
