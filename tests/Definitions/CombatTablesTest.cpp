/*
 * Pins the rows and values of the combat and ability tables, which turn keywords into numbers. The
 * tables come in two kinds: in the flag tables each row after the first is a single bit, while in
 * the weapon and extra name tables the value is the row itself. Lookups need the exact spelling
 * and letter case, and give 0 for an unknown word.
 */
#include <gtest/gtest.h>

#include "Definitions/Abilities.h"
#include "Definitions/Combat.h"

namespace {

TEST(CombatTables, RowCountsAndLookups) {
    // The counts catch an added or dropped row that the sampled lookups below would miss.
    EXPECT_EQ(DAMAGE_TYPES.size(), 7u);
    EXPECT_EQ(SPECIAL_DAMAGE_TYPES.size(), 5u);
    EXPECT_EQ(DAMAGE_PROPERTIES.size(), 4u);
    EXPECT_EQ(STAGE_FLAGS.size(), 3u);
    EXPECT_EQ(PROJECTILE_TYPES.size(), 7u);
    EXPECT_EQ(SPREAD_TYPES.size(), 2u);
    EXPECT_EQ(MOVEMENT_TYPES.size(), 2u);
    EXPECT_EQ(FIRE_TYPES.size(), 3u);
    EXPECT_EQ(WEAPON_NAMES.size(), 33u);

    EXPECT_EQ(LookupNameValue("SCANLINEPROBE", DAMAGE_TYPES), 6);
    EXPECT_EQ(LookupNameValue("EXPLOSION_SELF", DAMAGE_TYPES), 4);
    EXPECT_EQ(LookupNameValue("EMP", SPECIAL_DAMAGE_TYPES), 4);
    EXPECT_EQ(LookupNameValue("BOOTY_GET", SPECIAL_DAMAGE_TYPES), 3);
    EXPECT_EQ(LookupNameValue("DAMAGE_SELF", DAMAGE_PROPERTIES), 4);
    EXPECT_EQ(LookupNameValue("NO_NULLIFY", DAMAGE_PROPERTIES), 2);
    EXPECT_EQ(LookupNameValue("NEXT_STAGE", STAGE_FLAGS), 2);
    // Zero is also the value of the NONE row in the flag tables, so a word in the wrong case acts
    // as if no flag had been given.
    EXPECT_EQ(LookupNameValue("next_stage", STAGE_FLAGS), 0);
    EXPECT_EQ(LookupNameValue("none", STAGE_FLAGS), 0);
    EXPECT_EQ(LookupNameValue("SCANLINE", PROJECTILE_TYPES), 6);
    EXPECT_EQ(LookupNameValue("CMEASURE", PROJECTILE_TYPES), 5);
    EXPECT_EQ(LookupNameValue("SPHERICAL", SPREAD_TYPES), 1);
    EXPECT_EQ(LookupNameValue("IR", MOVEMENT_TYPES), 1);
    EXPECT_EQ(LookupNameValue("FOCUS", FIRE_TYPES), 2);
    EXPECT_EQ(LookupNameValue("Laser", WEAPON_NAMES), 7);
    // Kind 0 is the row named "Invalid", so an unknown weapon name can't be told from that one by
    // its number.
    EXPECT_EQ(LookupNameValue("Plasma Torpedo", WEAPON_NAMES), 0);
}

// The flag tables hold one distinct bit per row after "NONE", so repeated
// keywords can OR them together without losing one.
TEST(CombatTables, FlagRowsAreDistinctBits) {
    // The tables differ in length and so may differ in type; the generic lambda takes any of them.
    auto checkBits = [](const auto& table) {
        unsigned seen = 0;
        EXPECT_EQ(table[0].value, 0);
        EXPECT_STREQ(table[0].name, "NONE");
        for (size_t i = 1; i < table.size(); ++i) {
            const unsigned bit = static_cast<unsigned>(table[i].value);
            // Row 1 must hold 1, row 2 must hold 2 and row 3 must hold 4, so a new flag belongs at
            // the end with the next bit. Inserting one in the middle would shift the rows behind
            // it off their bits.
            EXPECT_EQ(bit, 1u << (i - 1)) << table[i].name;
            EXPECT_EQ(seen & bit, 0u) << table[i].name;
            seen |= bit;
        }
    };
    checkBits(DAMAGE_PROPERTIES);
    checkBits(STAGE_FLAGS);
    checkBits(ABILITY_FLAGS);
    checkBits(EXTRA_FLAGS);
    // NO_REFLECT is 1 and DAMAGE_SELF is 4, and neither bit covers the other, so both can be read
    // back from 5.
    EXPECT_EQ(LookupNameValue("NO_REFLECT", DAMAGE_PROPERTIES) |
                  LookupNameValue("DAMAGE_SELF", DAMAGE_PROPERTIES),
              5);
}

TEST(CombatTables, WeaponKindIsItsRow) {
    struct Case {
        int32_t kind;
        const char* name;
    };
    const Case cases[] = {
        {0, "Invalid"},          {1, "Mass Driver"},          {4, "G. Plasma Cannon"},
        {13, "Sidewinder Mk V"}, {16, "Phase Torpedo"},       {17, "EMP Missile"},
        {23, "Proximity Mine"},  {28, "Steppin' Razor"},      {30, "Space Mine"},
        {31, "Collision - Generic"}, {32, "Collision - Black Hole"},
    };
    // Code can index WEAPON_NAMES by kind only while this holds, as the loop below does; a row
    // moved without its value, or a value changed alone, fails here.
    for (size_t row = 0; row < WEAPON_NAMES.size(); ++row) {
        EXPECT_EQ(WEAPON_NAMES[row].value, static_cast<int32_t>(row));
    }
    for (const Case& c : cases) {
        EXPECT_STREQ(WEAPON_NAMES[c.kind].name, c.name);
    }
}

TEST(CombatTables, CollisionSpeedFactorsByMassType) {
    // The mass type is the index, so the four rows must exist before they are read. The factors
    // are small whole numbers that a float holds exactly, which allows comparing them with
    // EXPECT_EQ.
    ASSERT_EQ(COLLISION_SPEED_FACTORS.size(), 4u);
    EXPECT_EQ(COLLISION_SPEED_FACTORS[0], 9.0f);
    EXPECT_EQ(COLLISION_SPEED_FACTORS[1], 12.0f);
    EXPECT_EQ(COLLISION_SPEED_FACTORS[2], 24.0f);
    EXPECT_EQ(COLLISION_SPEED_FACTORS[3], 36.0f);
}

TEST(AbilityTables, FlagsAndNames) {
    ASSERT_EQ(ABILITY_FLAGS.size(), 14u);
    ASSERT_EQ(EXTRA_FLAGS.size(), 11u);
    ASSERT_EQ(EXTRA_SPECIAL_NAMES.size(), 20u);
    // 514 is 512 + 2, two separate bits joined.
    EXPECT_EQ(LookupNameValue("BERSERKER", ABILITY_FLAGS) | LookupNameValue("GUTS", ABILITY_FLAGS),
              514);
    // The table has 14 rows, so its last flag, row 13, is 1 << 12 = 4096. In the same way 512 is
    // the last of the 11 rows in EXTRA_FLAGS.
    EXPECT_EQ(LookupNameValue("CUSTOM_WEAPONS", ABILITY_FLAGS), 4096);
    EXPECT_EQ(LookupNameValue("OPTIMIZES_TURNING", EXTRA_FLAGS), 512);
    EXPECT_EQ(LookupNameValue("CONTROLS_WEAP_CHARGE", EXTRA_FLAGS), 32);
    EXPECT_EQ(LookupNameValue("Riptide", EXTRA_SPECIAL_NAMES), 6);
    EXPECT_EQ(LookupNameValue("Null Field", EXTRA_SPECIAL_NAMES), 9);
    EXPECT_EQ(LookupNameValue("Booty Get", EXTRA_SPECIAL_NAMES), 10);
    EXPECT_EQ(LookupNameValue("Unknown Extra", EXTRA_SPECIAL_NAMES), 0);
    for (size_t row = 0; row < EXTRA_SPECIAL_NAMES.size(); ++row) {
        EXPECT_EQ(EXTRA_SPECIAL_NAMES[row].value, static_cast<int32_t>(row));
    }
    EXPECT_STREQ(EXTRA_SPECIAL_NAMES[19].name, "Def Con One");
    EXPECT_STREQ(EXTRA_SPECIAL_NAMES[18].name, "Devil's Rain");
    EXPECT_STREQ(EXTRA_SPECIAL_NAMES[17].name, "Steppin' Razor");
}

}  // namespace
