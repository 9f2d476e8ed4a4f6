#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "Application/Game.h"
#include "Ships/LevelLookups.h"
#include "Ships/Projectile.h"
#include "Ships/Ship.h"

// What the level will be to ships, weapons and projectiles, kept small: eight
// ship slots, a projectile pool that grows, the level's lookups, and one
// frame in the level's order (aim candidates, ships' controls and updates
// with their shields, projectiles, the pair pass over level
// objects, shields and live projectiles, then the scan rays). While it
// lives, its lookups are installed.
class StandInArena {
public:
    StandInArena() {
        s_pArena = this;
        g_LevelLookups.pfnGetShip = [](uint32_t u32Slot) -> CShip* {
            return u32Slot < 8 ? s_pArena->m_pSlots[u32Slot] : nullptr;
        };
        g_LevelLookups.pfnIsShip = [](const CCollidableObject* pObject) {
            for (CShip* pShip : s_pArena->m_pSlots) {
                if (pShip && pShip == pObject) return true;
            }
            return false;
        };
        g_LevelLookups.pfnIsTeamGame = [] { return s_pArena->m_bTeamGame; };
        g_LevelLookups.pfnGetFreeProjectile = [](const CProjectile& tmpl) { return s_pArena->GetFreeProjectile(tmpl); };
        g_LevelLookups.pfnForEachLiveProjectile = [](const std::function<void(CProjectile&)>& visit) {
            for (auto& shot : s_pArena->m_Projectiles) {
                if (!shot->m_bFinished) visit(*shot);
            }
        };
    }
    ~StandInArena() {
        g_LevelLookups = {};
        s_pArena = nullptr;
    }
    StandInArena(const StandInArena&) = delete;
    StandInArena& operator=(const StandInArena&) = delete;

    // A finished projectile goes back to the pool; the pool grows when it
    // runs dry.
    CProjectile* GetFreeProjectile(const CProjectile& tmpl) {
        for (auto& shot : m_Projectiles) {
            if (shot->m_bFinished) {
                *shot = tmpl;
                return shot.get();
            }
        }
        m_Projectiles.push_back(std::make_unique<CProjectile>(tmpl));
        return m_Projectiles.back().get();
    }

    void Frame(const std::vector<CCollidableObject*>& levelObjects = {}) {
        m_Collidables = levelObjects;
        for (CShip* pShip : m_pSlots) {
            if (!pShip) continue;
            for (CCollidableObject* pObject : levelObjects) pShip->UpdateAimTarget(*pObject);
        }
        for (CShip* pShip : m_pSlots) {
            if (!pShip) continue;
            pShip->ProcessControls();
            pShip->Update();
            if (!pShip->IsActive()) continue;
            pShip->m_pAimedObject = nullptr;
            for (CShip* pOther : m_pSlots) {
                if (pOther && pOther != pShip) pShip->UpdateAimTarget(*pOther);
            }
            m_Collidables.push_back(&pShip->m_Shield);
        }
        m_Rays.clear();
        for (auto& shot : m_Projectiles) {
            if (shot->m_bFinished) continue;
            shot->Update();
            if (!shot->IsActive()) continue;
            m_Collidables.push_back(shot.get());
            if (shot->m_u8ProjectileType == PROJECTILE_TYPE_SCANLINE) m_Rays.push_back(shot.get());
        }
        for (size_t i = 0; i < m_Collidables.size(); ++i) {
            for (size_t j = i + 1; j < m_Collidables.size(); ++j) {
                CCollidableObject& a = *m_Collidables[i];
                CCollidableObject& b = *m_Collidables[j];
                if ((a.m_u8CollisionKind & b.m_u8CollidesWith) && (a.m_u8CollidesWith & b.m_u8CollisionKind)) {
                    a.CheckCollision(b);
                }
            }
        }
        for (CProjectile* pRay : m_Rays) pRay->ResolveScanLineHit();
    }

    CShip* m_pSlots[8] = {};
    bool m_bTeamGame = false;
    std::deque<std::unique_ptr<CProjectile>> m_Projectiles;

private:
    static inline StandInArena* s_pArena = nullptr;
    std::vector<CCollidableObject*> m_Collidables;
    std::vector<CProjectile*> m_Rays;
};
