#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Support/EmptyEffect.h"
#include "Core/AssetStore.h"
#include "Core/Timer.h"
#include "Effects/Effect.h"
#include "Platform/Clock.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "Ships/Weapon.h"
#include "Ships/StandInArena.h"
#include "World/LevelObjectFixture.h"

// Ships, weapons, shields and projectiles in a stand-in level: eight ship
// slots, a projectile pool and the level's collision pass, on the cube mesh
// with a fake game clock and frames of 0.1 s.
class ShipsTest : public LevelObjectTest {
protected:
    ShipsTest() {
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        // Weapons that never fired wait their delay from the clock's start.
        m_Clock.Advance(1000);
        BuildProjectileCollisionTemplate();
        g_Game.m_u32FrameMs = 100;
        Load<CShield>("Shield TestShield Asset_Type Level Mesh Cube");
        for (const char* pszName : {"Glow", "MeterFull", "Trail", "Full", "Flash"}) AddEffect(pszName);
    }
    ~ShipsTest() override {
        g_Game.m_u32FrameMs = 0;
        g_Timer.Release();
        plat::InstallClock(nullptr);
    }

    // A ship in the slot at the position, facing -Z (its third row +Z), with
    // a full test shield, 100 hull and 100 weapon energy.
    CShip& AddShip(uint8_t u8Slot, const plat::Vec3& position, float fShield = 100.0f) {
        auto ship = std::make_unique<CShip>();
        CShield* pShield = nullptr;
        g_Assets.GetAsset("TestShield", pShield);
        ship->m_Shield = *pShield;
        ship->m_Shield.m_fMaxEnergy = ship->m_Shield.m_fEnergy = fShield;
        ship->m_fHullMax = ship->m_fHull = 100.0f;
        ship->m_fWeaponEnergyMax = ship->m_fWeaponEnergy = 100.0f;
        ship->m_pMesh = pShield->m_pMesh;
        ship->SetPosition(&position);
        ship->UpdateMatrix();
        ship->Spawn();
        ship->SetSlotIndex(u8Slot);
        m_Arena.m_pSlots[u8Slot] = ship.get();
        m_Ships.push_back(std::move(ship));
        return *m_Arena.m_pSlots[u8Slot];
    }

    // A new projectile, not one from the pool: every shot of a test stays
    // where the test can look at it.
    CProjectile* NewProjectile(const CProjectile& tmpl) {
        m_Arena.m_Projectiles.push_back(std::make_unique<CProjectile>(tmpl));
        return m_Arena.m_Projectiles.back().get();
    }

    // A loaded template launched without owner from the matrix.
    CProjectile& Launch(const std::string& script, const plat::Matrix& from, CShip* pOwner = nullptr,
                        uint8_t u8Target = 255) {
        CProjectile* pTemplate = Load<CProjectile>(script);
        EXPECT_TRUE(pTemplate);
        CProjectile* pShot = NewProjectile(*pTemplate);
        pShot->Launch(from, pOwner, u8Target);
        return *pShot;
    }

    static void AddEffect(const std::string& name) { AddEmptyEffect(name); }

    static const CEffect* FindEffect(const std::string& name) {
        CEffect* pEffect = nullptr;
        g_Assets.GetAsset(name, pEffect);
        return pEffect;
    }

    // The weapon asset from the script copied into the ship's bank.
    CWeapon& Mount(CShip& ship, uint32_t u32Bank, const std::string& script, bool bPaired = false) {
        CWeapon* pWeapon = Load<CWeapon>(script);
        EXPECT_TRUE(pWeapon);
        ship.m_Weapons[u32Bank] = *pWeapon;
        if (bPaired) ship.m_Weapons[u32Bank].Pair();
        ship.SetSlotIndex(ship.m_u8SlotIndex);
        return ship.m_Weapons[u32Bank];
    }

    plat::FakeClock m_Clock{1000};
    StandInArena m_Arena;
    std::vector<std::unique_ptr<CShip>> m_Ships;
    std::deque<std::unique_ptr<CProjectile>>& m_Projectiles = m_Arena.m_Projectiles;
};

// The damage kind the scripts call EXPLOSION_SELF.
inline constexpr int32_t kExplosionSelf = 4;

// Translation to p, looking down -Z.
inline plat::Matrix At(const plat::Vec3& p) { return plat::MatrixTranslation(p.x, p.y, p.z); }
