#pragma once
#include <cstdlib>
#include <istream>
#include <string>

#include "Application/Emcee.h"
#include "Application/HudMessageBox.h"
#include "Ships/DamageInfo.h"
#include "World/PhysicEffectObject.h"

// What a match's deaths came from, by what the announcer is told killed
// each ship.
struct DeathTally {
    int weapons = 0;      // a ship's shot, missile, bomb or special
    int shipContact = 0;  // two ships' shields touching
    int well = 0;         // the black hole
    int scenery = 0;      // rocks, planets and the field's mines, nobody's
    int unannounced = 0;  // hull run out outside the arena (the caller counts these)
    int Total() const { return weapons + shipContact + well + scenery + unannounced; }
    // The counts as text and back, for a tally kept in another process.
    std::string Numbers() const {
        return std::to_string(weapons) + ' ' + std::to_string(shipContact) + ' ' + std::to_string(well) + ' ' +
               std::to_string(scenery) + ' ' + std::to_string(unannounced);
    }
    static DeathTally FromNumbers(std::istream& in) {
        DeathTally tally;
        in >> tally.weapons >> tally.shipContact >> tally.well >> tally.scenery >> tally.unannounced;
        return tally;
    }
    DeathTally& operator+=(const DeathTally& other) {
        weapons += other.weapons;
        shipContact += other.shipContact;
        well += other.well;
        scenery += other.scenery;
        unannounced += other.unannounced;
        return *this;
    }
    std::string Figures() const {
        return std::to_string(Total()) + " deaths, weapons " + std::to_string(weapons) + ", ship contact " +
               std::to_string(shipContact) + ", well " + std::to_string(well) + ", scenery " +
               std::to_string(scenery) + ", unannounced " + std::to_string(unannounced);
    }
};

// While it lives, every kill line the announcer puts in the message box is
// counted into the tally. Call ReadKillLines after each start of the game
// (which loads the announcer's lines afresh).
class ScopedDeathTally {
public:
    explicit ScopedDeathTally(DeathTally& tally) {
        Tally() = &tally;
        g_pfnHudMessageBox = CountKillLine;
    }
    ~ScopedDeathTally() {
        g_pfnHudMessageBox = nullptr;
        Tally() = nullptr;
    }
    ScopedDeathTally(const ScopedDeathTally&) = delete;
    ScopedDeathTally& operator=(const ScopedDeathTally&) = delete;

    // Every kill line becomes "actor|category": an actor left as "%actor"
    // means no ship struck the blow.
    static void ReadKillLines() {
        for (size_t i = 0; i < g_Emcee.m_WeaponKillLines.size(); ++i)
            g_Emcee.m_WeaponKillLines[i] = {"%actor|" + std::to_string(i)};
    }

private:
    static DeathTally*& Tally() {
        static DeathTally* s_pTally = nullptr;
        return s_pTally;
    }
    static void CountKillLine(const std::string&, const std::string& text, int32_t) {
        const size_t bar = text.rfind('|');
        DeathTally* pTally = Tally();
        if (!pTally || bar == std::string::npos) return;
        const bool bByShip = text.compare(0, bar, "%actor") != 0;
        const int category = std::atoi(text.c_str() + bar + 1);
        if (category == WEAPON_ID_COLLISION_BLACK_HOLE) {
            ++pTally->well;
        } else if (category == WEAPON_ID_COLLISION_GENERIC && bByShip) {
            ++pTally->shipContact;
        } else if (bByShip) {
            ++pTally->weapons;
        } else {
            ++pTally->scenery;
        }
    }
};
