#pragma once
#include <memory>
#include <string>

#include "Definitions/InputTables.h"
#include "Ships/AbilityFactory.h"
#include "Ships/Extra.h"
#include "Ships/ScriptedPilot.h"
#include "Ships/ShipsFixture.h"

// Ships carrying extras and specials loaded from script blocks, flown frame
// by frame in the stand-in arena by scripted pilots.
class AbilityTest : public ShipsTest {
public:
    AbilityTest() {
        EXPECT_TRUE(Load<CProjectile>(
            "Projectile Bolt Asset_Type Level NumStages 1 ProjectileType DIRECTFIRE Stage 0 HullDamage 10 "
            "ShieldDamage 10 TopSpeed 1200 Range 100000 Radius 12 HitFlags DELETE_SELF"));
        EXPECT_TRUE(Load<CWeapon>("Weapon Gun Asset_Type Level FireType SHIP RepeatDelay 0 Projectile Bolt"));
    }

    // The block "Extra <name> Asset_Type Level <keywords>" loaded as a file
    // of its kind; the ship gets a copy and owns it from now on.
    CExtra& Give(CShip& ship, const std::string& name, const std::string& keywords, bool bSpecial) {
        m_Dir.Write("abilities.txt", "Extra \"" + name + "\" Asset_Type Level " + keywords + "\n");
        LoadAbilityFile("abilities.txt", bSpecial);
        std::unique_ptr<CExtra>& slot = bSpecial ? ship.m_pSpecial : ship.m_pExtra;
        slot = bSpecial ? CopySpecialAsset(name) : CopyExtraAsset(name);
        EXPECT_TRUE(slot) << name;
        ship.SetSlotIndex(ship.m_u8SlotIndex);
        return *slot;
    }

    // A ship in the slot flown by a scripted pilot, with engines.
    CShip& Pilot(uint8_t u8Slot, const plat::Vec3& position) {
        CShip& ship = AddShip(u8Slot, position);
        ship.m_fTopSpeed = 100.0f;
        ship.m_fAcceleration = 20.0f;
        ship.m_fDeceleration = 10.0f;
        ship.m_fThrottle = ship.m_fCurSpeed = 50.0f;
        m_Pilots[u8Slot].LookFrom(position + plat::Vec3{0, 0, 10}, position);
        ship.m_pPilot = &m_Pilots[u8Slot];
        return ship;
    }

    void Press(const CShip& ship, uint32_t u32Action) { m_Pilots[ship.m_u8SlotIndex].Press(u32Action); }

    // One frame of the arena; the keys are let go after it.
    void Frame(const std::vector<CCollidableObject*>& levelObjects = {}) {
        m_Arena.Frame(levelObjects);
        for (ScriptedPilot& pilot : m_Pilots) pilot.Clear();
        m_Clock.Advance(g_Game.m_u32FrameMs);
    }
    void Frames(int n, const std::vector<CCollidableObject*>& levelObjects = {}) {
        for (int i = 0; i < n; ++i) Frame(levelObjects);
    }
    static void SetFrameMs(uint32_t u32Ms) {
        g_Game.m_u32FrameMs = u32Ms;
        g_Game.m_fFrameSeconds = static_cast<float>(u32Ms) * 0.001f;
    }

    ScriptedPilot m_Pilots[8];
};
