#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Core/Timer.h"
#include "Platform/Clock.h"
#include "Ships/LevelLookups.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"
#include "Ships/Weapon.h"
#include "World/LevelObjectFixture.h"

// Ships, weapons, shields and projectiles in a stand-in level: eight ship
// slots, a projectile pool and the level's collision pass, on the cube mesh
// with a fake game clock and frames of 0.1 s.
class ShipsTest : public LevelObjectTest {
protected:
    ShipsTest() {
        plat::InstallClock(&m_Clock);
        g_Timer.Start();
        BuildProjectileCollisionTemplate();
        s_pLevel = this;
        g_LevelLookups.pfnGetShip = [](uint32_t u32Slot) -> CShip* {
            return u32Slot < 8 ? s_pLevel->m_pSlots[u32Slot] : nullptr;
        };
        g_LevelLookups.pfnIsTeamGame = [] { return s_pLevel->m_bTeamGame; };
        g_LevelLookups.pfnGetFreeProjectile = [](const CProjectile& tmpl) { return s_pLevel->NewProjectile(tmpl); };
        g_Game.m_u32FrameMs = 100;
        Load<CShield>("Shield TestShield Asset_Type Level Mesh Cube");
    }
    ~ShipsTest() override {
        g_LevelLookups = {};
        LevelObjectEffect::s_bPlaysForTests = false;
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
        ship->m_Shield.AttachTo(*ship);
        ship->SetSlotIndex(u8Slot);
        m_pSlots[u8Slot] = ship.get();
        m_Ships.push_back(std::move(ship));
        return *m_pSlots[u8Slot];
    }

    CProjectile* NewProjectile(const CProjectile& tmpl) {
        m_Projectiles.push_back(std::make_unique<CProjectile>(tmpl));
        return m_Projectiles.back().get();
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

    // The weapon asset from the script copied into the ship's bank.
    CWeapon& Mount(CShip& ship, uint32_t u32Bank, const std::string& script, bool bPaired = false) {
        CWeapon* pWeapon = Load<CWeapon>(script);
        EXPECT_TRUE(pWeapon);
        ship.m_Weapons[u32Bank] = *pWeapon;
        if (bPaired) ship.m_Weapons[u32Bank].Pair();
        ship.SetSlotIndex(ship.m_u8SlotIndex);
        return ship.m_Weapons[u32Bank];
    }

    // One frame of the level's order: ships, projectiles, the pair pass over
    // the level objects, the ships' shields and the live projectiles, then
    // the scan rays.
    void Frame(const std::vector<CCollidableObject*>& levelObjects = {}) {
        m_Clock.Advance(g_Game.m_u32FrameMs);
        std::vector<CCollidableObject*> collidables = levelObjects;
        for (CShip* pShip : m_pSlots) {
            if (!pShip) continue;
            pShip->Update();
            pShip->m_Shield.Update();
            if (pShip->IsActive()) collidables.push_back(&pShip->m_Shield);
        }
        std::vector<CProjectile*> rays;
        for (auto& shot : m_Projectiles) {
            if (shot->m_bFinished) continue;
            shot->Update();
            if (!shot->IsActive()) continue;
            collidables.push_back(shot.get());
            if (shot->m_u8ProjectileType == PROJECTILE_TYPE_SCANLINE) rays.push_back(shot.get());
        }
        for (size_t i = 0; i < collidables.size(); ++i) {
            for (size_t j = i + 1; j < collidables.size(); ++j) {
                CCollidableObject& a = *collidables[i];
                CCollidableObject& b = *collidables[j];
                if ((a.m_u8CollisionKind & b.m_u8CollidesWith) && (a.m_u8CollidesWith & b.m_u8CollisionKind)) {
                    a.CheckCollision(b);
                }
            }
        }
        for (CProjectile* pRay : rays) pRay->ResolveScanLineHit();
    }

    static inline ShipsTest* s_pLevel = nullptr;
    plat::FakeClock m_Clock{1000};
    CShip* m_pSlots[8] = {};
    bool m_bTeamGame = false;
    std::vector<std::unique_ptr<CShip>> m_Ships;
    std::deque<std::unique_ptr<CProjectile>> m_Projectiles;
};

// Translation to p, looking down -Z.
inline plat::Matrix At(const plat::Vec3& p) { return plat::MatrixTranslation(p.x, p.y, p.z); }
