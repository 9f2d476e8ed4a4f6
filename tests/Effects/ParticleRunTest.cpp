/*
 * Plays one-sequence particle scripts and checks the emitter's counts, particle fields and
 * recorded draws after a chosen number of updates. Each test starts with Play, which compiles,
 * activates and keeps the emitter; time then passes through Run, and the first update already
 * gives birth to particles. Drawing tests call Render and look at what the headless device
 * recorded or at the vertices left in the buffer. Render also depends on globals that outlive the
 * emitter: the level's draw blend and the particle vertex buffer.
 */
#include "Display/DrawBlend.h"
#include "Effects/EffectFixture.h"

namespace {

// An active copy of the compiled script, as an effect would play it.
class ParticleRunTest : public EffectTest {
protected:
    CParticleEventSequence& Play(const std::string& items) {
        m_Emitter = Particles(OneSequence(items));
        m_Emitter.Activate();
        // The reference points into m_Emitter, so the next Play, which assigns a new emitter, ends
        // its use.
        return m_Emitter.m_Sequences.at(0);
    }
    void Run(int frames, float dt = FRAME) {
        for (int i = 0; i < frames; ++i) m_Emitter.Update(dt);
    }
    std::vector<uint32_t> DrawnPointCounts() {
        std::vector<uint32_t> counts;
        // Counts come in draw order, so a test can check how the particles were split into
        // batches.
        for (const plat::NullCall& call : Draws()) {
            EXPECT_EQ(call.primitive, plat::PrimitiveType::PointList);
            counts.push_back(call.vertexCount);
        }
        return counts;
    }

    CParticleEmitter m_Emitter;
};

// At 10 a second each update of 1/60 s owes a sixth of a particle, so the remainder must carry
// over: five updates emit none, sixty owe ten. Float sums may end just under ten, so nine passes
// too. Nothing reaches the lifetime of 100, so live and emitted agree.
TEST_F(ParticleRunTest, EmitRateTenAtSixtyFramesCarriesTheFractions) {
    CParticleEventSequence& sequence = Play("EmitRate = 10 Lifetime = 100");
    Run(5);
    EXPECT_EQ(sequence.m_s64EmittedTotal, 0);  // five sixths so far
    Run(55);
    EXPECT_GE(sequence.m_s64EmittedTotal, 9);
    EXPECT_LE(sequence.m_s64EmittedTotal, 10);
    EXPECT_EQ(sequence.m_s32LiveCount, sequence.m_s64EmittedTotal);
}

// The total allowed is NumParticles x Loops, 10 x 2 = 20. The rate owes about 16 particles an
// update and a lifetime of 0.05 s frees slots after about three, so within two seconds only the
// cap stops emission and all twenty have died.
TEST_F(ParticleRunTest, LoopsCapTheParticlesEverEmitted) {
    CParticleEventSequence& sequence = Play("EmitRate = 1000 Lifetime = 0.05 NumParticles = 10 Loops = 2");
    Run(120);
    EXPECT_EQ(sequence.m_s64EmittedTotal, 20);
    EXPECT_EQ(sequence.m_s32LiveCount, 0);
}

TEST_F(ParticleRunTest, EmissionsBeyondThePoolAreDropped) {
    CParticleEventSequence& sequence = Play("EmitRate = 150 Lifetime = 100 NumParticles = 100");
    // One update of a whole second owes 150 particles for 100 slots. The other 50 are dropped and
    // do not count as emitted.
    Run(1, 1.0f);
    EXPECT_EQ(sequence.m_s32LiveCount, 100);
    EXPECT_EQ(sequence.m_s64EmittedTotal, 100);
    Run(1, 1.0f);  // no slot is dead or expiring
    EXPECT_EQ(sequence.m_s64EmittedTotal, 100);

    // A rate too large for any count still fills only the pool.
    CParticleEventSequence& flood = Play("EmitRate = 3e38 Lifetime = 100 NumParticles = 50");
    // 3e38 x 1e10 is beyond a float's range, so the number due has to be held to the pool instead
    // of being used as a count.
    flood.m_f32EmitRateMultiplier = 1e10f;
    Run(1, 1.0f);
    EXPECT_EQ(flood.m_s32LiveCount, 50);
}

TEST_F(ParticleRunTest, LifetimeZeroIsRebornInPlaceWhileEmissionsAreDue) {
    // No Lifetime is given, which leaves it zero, so a particle expires at the update after its
    // birth. One emission is due per update and takes the expiring slot 0 again: two emitted, one
    // alive.
    CParticleEventSequence& sequence = Play("EmitRate = 60 NumParticles = 4");
    Run(1);
    Run(1);
    EXPECT_EQ(sequence.m_s32LiveCount, 1);
    EXPECT_EQ(sequence.m_s64EmittedTotal, 2);
    EXPECT_EQ(sequence.m_Alive[0], 1);
    // With no emission due, the expired particle is not replaced and its slot stays dead.
    sequence.m_EmitRate = {0.0f, 0.0f};
    Run(1);
    EXPECT_EQ(sequence.m_s32LiveCount, 0);
}

TEST_F(ParticleRunTest, AColourFadesLinearlyToItsFadeTarget) {
    CParticleEventSequence& sequence =
        Play("EmitRate = 60 Lifetime = 10 NumParticles = 1 "
             "at 0 Color = RGBA(1, 0, 0, 1) fade so at 2 Color = RGBA(0, 0, 1, 1)");
    // Birth aims the rate at the fade target: red goes from 1 to 0 in 2 s, so -0.5 a second.
    Run(1);
    const CParticle& particle = sequence.m_Particles[0];
    EXPECT_FLOAT_EQ(particle.m_Color.r, 1.0f);
    EXPECT_FLOAT_EQ(particle.m_ColorRate.r, -0.5f);
    Run(60);
    EXPECT_NEAR(particle.m_Color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(particle.m_Color.b, 0.5f, 1e-3f);
    // Now 130 updates, about 2.17 s, have passed since birth. Had the rate of 0.5 run on, blue
    // would stand near 1.08, outside the tolerance.
    Run(70);
    // At the fade event the rate is aimed at the next fade: there is none.
    EXPECT_NEAR(particle.m_Color.b, 1.0f, 0.02f);
    EXPECT_EQ(particle.m_ColorRate.b, 0.0f);
}

TEST_F(ParticleRunTest, APositionEventWithoutAFadeStopsTheParticle) {
    CParticleEventSequence& sequence = Play(
        "EmitRate = 60 Lifetime = 10 NumParticles = 1 at 0 Velocity = XYZ(5, 0, 0) at 1 ParticlePos = XYZ(0, 7, 0)");
    Run(72);  // past the first event tick after one second
    const CParticle& particle = sequence.m_Particles[0];
    // Exact comparison works because the event sets both vectors outright; any velocity left over
    // would have moved x in the updates since.
    EXPECT_EQ(particle.m_VecVelocity, (plat::Vec3{0, 0, 0}));
    EXPECT_EQ(particle.m_VecPos, (plat::Vec3{0, 7, 0}));
}

TEST_F(ParticleRunTest, ATimerEventRepeatsTheEventsBeforeIt) {
    CParticleEventSequence& sequence = Play(
        "EmitRate = 60 Lifetime = 100 NumParticles = 1 at 0 Size = 1 at 0.5 Size = 5 at 1.0 EventTimer = 0");
    Run(1);
    const CParticle& particle = sequence.m_Particles[0];
    float fMaxClock = 0.0f;
    bool bSawSmallAgain = false;
    // Three seconds cover about three rounds. The event clock goes back to 0 at 1.0 while the age
    // runs on, so size 1 at an age past 1.2 can only come from the event at 0 applying again after
    // the one at 0.5 had set 5.
    for (int i = 0; i < 180; ++i) {
        Run(1);
        fMaxClock = std::max(fMaxClock, particle.m_fEventClock);
        if (particle.m_fAge > 1.2f && particle.m_fEventClock < 0.4f && particle.m_fSize == 1.0f) bSawSmallAgain = true;
    }
    EXPECT_LT(fMaxClock, 1.1f);
    EXPECT_TRUE(bSawSmallAgain);
}

TEST_F(ParticleRunTest, TimersThatJumpOntoEachOtherApplyOnceACall) {
    // Each timer sets the clock to the other's time, so applying events until none is due would
    // never end.
    CParticleEventSequence& sequence =
        Play("EmitRate = 60 Lifetime = 100 NumParticles = 1 at 0 EventTimer = 1 at 1 EventTimer = 0");
    Run(1);
    CParticle& particle = sequence.m_Particles[0];
    EXPECT_EQ(particle.m_fEventClock, 1.0f);  // the timer at 0 applied at birth
    sequence.ApplyDueEvents(particle);        // returns: each timer applies at most once
    EXPECT_TRUE(particle.m_fEventClock == 0.0f || particle.m_fEventClock == 1.0f);
}

TEST_F(ParticleRunTest, AThousandLiveParticlesDrawInBatchesOf480) {
    // 60000 a second owes 1000 particles in one update, which fills the pool, and 480 + 480 + 40 =
    // 1000.
    Play("Texture = \"Spark\" EmitRate = 60000 Lifetime = 10 NumParticles = 1000");
    m_Emitter.m_VecPosition = {0, 0, 5};
    Run(1);
    Device().StartRecording();
    m_Emitter.Render();
    EXPECT_EQ(DrawnPointCounts(), (std::vector<uint32_t>{480, 480, 40}));
    EXPECT_NE(Draws().at(0).texture, nullptr);
}

// While the level draws between its last two steps, a particle is drawn
// where it stood that far between its last two updates, as the ships are;
// at any other time where the last update left it.
TEST_F(ParticleRunTest, AParticleIsDrawnWhereTheLevelsBlendPutsItBetweenItsLastTwoUpdates) {
    CParticleEventSequence& sequence =
        Play("EmitRate = 60 Lifetime = 10 NumParticles = 1 at 0 Velocity = XYZ(60, 0, 0)");
    m_Emitter.m_VecPosition = {0, 0, 5};
    // The first update gives birth at x = 0 and the second moves it by 60/60 = 1, so a blend of
    // 0.25 between the two gives 0.25.
    Run(2);
    const CParticle& particle = sequence.m_Particles[0];
    ASSERT_FLOAT_EQ(particle.m_VecPos.x, 1.0f) << "one update of 1/60 s at 60 a second";
    // Reads x from the first vertex in the buffer, which is the one particle's. The blend is
    // global, so it goes back to 1 straight after the draw.
    const auto drawnX = [&](float fBlend) {
        g_fLevelDrawBlend = fBlend;
        m_Emitter.Render();
        g_fLevelDrawBlend = 1.0f;
        return reinterpret_cast<const VERTEX_PARTICLE*>(g_vbParticles->Data())[0].x;
    };
    EXPECT_FLOAT_EQ(drawnX(0.25f), 0.25f) << "drawn as the last update left it, not between the last two";
    EXPECT_FLOAT_EQ(drawnX(1.0f), 1.0f);
}

TEST_F(ParticleRunTest, ParticlesBehindTheEyeAreSkippedUnlessTheyFollowAnOwner) {
    Play("EmitRate = 600 Lifetime = 10 NumParticles = 10");
    m_Emitter.m_VecPosition = {0, 0, -5};
    Run(1);
    Device().StartRecording();
    m_Emitter.Render();
    EXPECT_TRUE(Draws().empty());

    // Render reads the matrix through a pointer, so it must outlive the call. With it set, the
    // same ten particles at z = -5 are no longer skipped.
    const plat::Matrix owner = plat::MatrixTranslation(0, 0, 20);
    m_Emitter.m_pRenderMatrix = &owner;
    m_Emitter.Render();
    EXPECT_EQ(DrawnPointCounts(), (std::vector<uint32_t>{10}));
    // Drawn in the owner's space.
    EXPECT_EQ(Draws().at(0).world.m[3][2], 20.0f);
}

TEST_F(ParticleRunTest, NoBufferOrAFailedLockDrawsNothing) {
    Play("EmitRate = 600 Lifetime = 10 NumParticles = 10");
    m_Emitter.m_VecPosition = {0, 0, 5};
    Run(1);
    Device().StartRecording();
    m_Settings.failLocks = true;
    m_Emitter.Render();
    EXPECT_TRUE(Draws().empty());
    // Locks work again from here, so the missing buffer alone has to stop the draw.
    m_Settings.failLocks = false;
    g_vbParticles.reset();
    m_Emitter.Render();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ParticleRunTest, ACopySharesTheEventListsAndHasAPoolOfItsOwn) {
    Play("EmitRate = 600 Lifetime = 10 NumParticles = 10 at 0 Size = 2");
    Run(1);
    auto copy = std::make_unique<CParticleEmitter>(m_Emitter);
    EXPECT_EQ(copy->m_Sequences[0].m_pEvents, m_Emitter.m_Sequences[0].m_pEvents);
    EXPECT_EQ(copy->m_Sequences[0].m_s32LiveCount, 0);
    EXPECT_EQ(copy->m_Sequences[0].m_s64EmittedTotal, m_Emitter.m_Sequences[0].m_s64EmittedTotal);
    // The lists outlive the template.
    m_Emitter = CParticleEmitter{};
    copy->KillParticles();
    // The original is gone by now, so size 2 on a newborn particle shows that the copy still holds
    // the event list.
    copy->Update(FRAME);
    EXPECT_EQ(copy->m_Sequences[0].m_Particles[0].m_fSize, 2.0f);
}

}  // namespace
