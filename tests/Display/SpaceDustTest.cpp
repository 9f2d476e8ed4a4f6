/*
 * Drives the global g_SpaceDust and checks that its emission follows the owner's speed divided by
 * a top speed. The fixture compiles a template effect and sets the frame time, then a test calls
 * Start with the template, a speed and a matrix, and Update once per frame. Results are read from
 * the emitter inside g_SpaceDust, not from the template. The destructor replaces the global
 * because its emitter still points at a matrix that dies with the test.
 */
#include "Display/SpaceDust.h"

#include "Application/Game.h"
#include "Effects/EffectFixture.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// A dust effect that emits 600 motes a second at full speed, living in the
// owner's space.
class SpaceDustTest : public EffectTest {
protected:
    SpaceDustTest() {
        // At 600 motes a second living 5 seconds, about 3000 are alive at once, so the pool of
        // 4000 does not limit the rate.
        AddParticleTemplate("Motes", OneSequence("EmitRate = 600 Lifetime = 5 NumParticles = 4000"));
        EXPECT_TRUE(m_Template.Compile("EffectSystem \"Dust\" 1 { ParticleNum = 1 Particle 1 Asset = Motes "
                                       "Particle 1 MatrixType = Follow EventSequence { initial Particle 1 Start } }"))
            << m_Template.m_strStatus;
        g_Game.m_fFrameSeconds = FRAME;
    }
    ~SpaceDustTest() override {
        g_Game.m_fFrameSeconds = 0.0f;
        g_SpaceDust = CSpaceDust{};
    }

    int64_t EmittedInOneSecond() {
        // The running total is compared, not the number alive, so motes that expire do not lower
        // the count.
        const int64_t s64Before = Emitted();
        for (int i = 0; i < 60; ++i) g_SpaceDust.Update();
        return Emitted() - s64Before;
    }
    int64_t Emitted() const { return g_SpaceDust.m_Effect.m_Emitters.at(0).m_Sequences.at(0).m_s64EmittedTotal; }

    CEffect m_Template;
    plat::Matrix m_Ship = plat::MatrixTranslation(0, 0, 50);
};

struct SpeedCase {
    const char* name;
    float fTopSpeed;
    float fSpeed;
    int64_t s64PerSecond;
};

class SpaceDustRateTest : public SpaceDustTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpaceDustRateTest, EmitsInProportionToTheShipsSpeed) {
    const float fSpeed = GetParam().fSpeed;
    g_SpaceDust.Start(GetParam().fTopSpeed, &fSpeed, &m_Ship, m_Template);
    // Adding up 1/60 second steps in floats can move a mote across the end of the second, hence
    // the slack of 2.
    EXPECT_NEAR(double(EmittedInOneSecond()), double(GetParam().s64PerSecond), 2.0);
}

// The count is 600 times speed over top speed: 40 / 80 gives 300. A top speed of 0 is replaced by
// 1, so 0.5 / 1 gives 300 too.
INSTANTIATE_TEST_SUITE_P(Table, SpaceDustRateTest,
                         ::testing::Values(SpeedCase{"TopSpeed", 80.0f, 80.0f, 600},
                                           SpeedCase{"HalfSpeed", 80.0f, 40.0f, 300},
                                           SpeedCase{"Standstill", 80.0f, 0.0f, 0},
                                           SpeedCase{"NoTopSpeedCountsAsOne", 0.0f, 0.5f, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpaceDustTest, StartsACopyInTheShipsSpaceAndAttachFollowsTheNextShip) {
    g_SpaceDust.Update();  // before a start: nothing to run
    EXPECT_FALSE(g_SpaceDust.m_Effect.IsActive());

    float fSpeed = 20.0f;
    g_SpaceDust.Start(40.0f, &fSpeed, &m_Ship, m_Template);
    EXPECT_TRUE(g_SpaceDust.m_bReady);
    EXPECT_TRUE(g_SpaceDust.m_Effect.IsActive());
    EXPECT_EQ(g_SpaceDust.m_Effect.m_Emitters.at(0).m_pRenderMatrix, &m_Ship);
    EXPECT_EQ(m_Template.m_Emitters.at(0).m_pRenderMatrix, nullptr);  // the template is left alone
    g_SpaceDust.Update();
    EXPECT_EQ(g_SpaceDust.m_Effect.m_Emitters[0].m_Sequences[0].m_f32EmitRateMultiplier, 0.5f);
    // Drawn in the following pass only.
    RenderFollowEmitters(g_SpaceDust.m_Effect);
    EXPECT_FALSE(Draws().empty());

    const plat::Matrix respawned = plat::MatrixTranslation(0, 0, -50);
    float fNewSpeed = 10.0f;
    g_SpaceDust.Attach(0.0f, &fNewSpeed, &respawned);
    EXPECT_EQ(g_SpaceDust.m_fTopSpeed, 1.0f);
    EXPECT_EQ(g_SpaceDust.m_Effect.m_Emitters[0].m_pRenderMatrix, &respawned);
    g_SpaceDust.Update();
    // 10 / 1 is 10: the ratio is not capped at full speed.
    EXPECT_EQ(g_SpaceDust.m_Effect.m_Emitters[0].m_Sequences[0].m_f32EmitRateMultiplier, 10.0f);
}

}  // namespace
