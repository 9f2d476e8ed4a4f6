/*
 * Exercises the record that describes one hit, without a fixture or a ship: first the state it has
 * after clearing, then the push derived from a direction and the strength already stored in it.
 */
#include "Ships/DamageInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr plat::Vec3 kZero{0.0f, 0.0f, 0.0f};

TEST(DamageInfoTest, ClearNamesNobodyAndZeroesEverythingElse) {
    DamageInfo info;
    // Garbage in the whole record beforehand makes a field that Clear leaves out show up, which a
    // freshly zeroed record would hide.
    std::memset(&info, 0xAB, sizeof(info));
    info.Clear();
    EXPECT_EQ(info.m_u8AttackerSlot, DAMAGE_ATTACKER_NONE);
    EXPECT_EQ(info.m_s32WeaponId, 0);
    EXPECT_EQ(info.m_s32DamageType, DAMAGE_TYPE_NORMAL);
    EXPECT_EQ(info.m_s32SpecialDamageType, SPECIAL_DAMAGE_NONE);
    EXPECT_EQ(info.m_u8Properties, 0);
    EXPECT_EQ(info.m_fHullDamage, 0.0f);
    EXPECT_EQ(info.m_fShieldDamage, 0.0f);
    EXPECT_EQ(info.m_fSpecialDamage, 0.0f);
    EXPECT_EQ(info.m_VecPushVelocity, kZero);
    EXPECT_EQ(info.m_VecStrikerVelocity, kZero);
    EXPECT_EQ(info.m_VecImpulse, kZero);
    EXPECT_EQ(info.m_pSource, nullptr);
    EXPECT_EQ(info.m_fPushDuration, 0.0f);
    EXPECT_EQ(info.m_bReflect, 0);
}

TEST(DamageInfoTest, ForcePushRunsAlongTheUnitDirectionAtTheSpecialStrengthForOneSecond) {
    struct Case {
        plat::Vec3 direction;
        plat::Vec3 push;
    };
    // The second direction has length 5, so its unit vector is (0.6, -0.8, 0), and strength 3
    // gives (1.8, -2.4, 0). The distance itself does not count.
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 3.0f}},
        {{3.0f, -4.0f, 0.0f}, {1.8f, -2.4f, 0.0f}},
        // Coincident striker and target: no direction, no push, no NaN.
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        DamageInfo info;
        info.Clear();
        // The strength has to be in place before SetForcePush, which multiplies it into the
        // velocity.
        info.m_fSpecialDamage = 3.0f;
        info.SetForcePush(c.direction);
        EXPECT_EQ(info.m_s32SpecialDamageType, SPECIAL_DAMAGE_FORCE);
        EXPECT_FLOAT_EQ(info.m_VecPushVelocity.x, c.push.x);
        EXPECT_FLOAT_EQ(info.m_VecPushVelocity.y, c.push.y);
        EXPECT_FLOAT_EQ(info.m_VecPushVelocity.z, c.push.z);
        EXPECT_EQ(info.m_fPushDuration, FORCE_PUSH_SECONDS);
    }
}

}  // namespace
