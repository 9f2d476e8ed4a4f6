/*
 * Plays small effect scripts on a clock advanced by hand and checks what their events do to
 * sprites, meshes, lasers and particle emitters. A script is compiled into a local effect, copied
 * into the fixture's m_Effect, tied to a fixed owner matrix, then reset and activated, in that
 * order. Steps of a 60 Hz frame drive it from there, and the checks read the parts' fields or the
 * draw calls recorded on the device.
 */
#include "Effects/EffectFixture.h"

#include "Application/Game.h"
#include "Display/DisplayMesh.h"
#include "Display/LaserStraightBeam.h"
#include "Effects/AnimSequence.h"
#include "Effects/Effect.h"
#include "World/LevelObjectFixture.h"

namespace {

// A played copy of a compiled effect, over a cube mesh "Cube" and a
// particle system "Puff" whose particles live half a second.
class EffectRunTest : public EffectTest {
protected:
    EffectRunTest() {
        WriteMesh("cube.x", CubeMeshText());
        Load<CDisplayMesh>("Mesh Cube Asset_Type Game Src cube.x");
        Load<C3DAnimSequence>("3DAnimSeq Book Asset_Type Game AnimFrame Spark Time 1");
        // At 120 births a second and half a second of life about 60 particles live at once, well
        // below the pool of 200, so the pool does not hold emission back.
        AddParticleTemplate("Puff", OneSequence("EmitRate = 120 Lifetime = 0.5 NumParticles = 200"));
    }

    // Each call overwrites m_Effect, so take references to its parts after the call, not before.
    // The compiled effect is gone when this returns; what plays is the copy.
    CEffect& Play(const std::string& body) {
        CEffect effect;
        const std::string script = "EffectSystem \"Fx\" 1 { " + body + " }";
        EXPECT_TRUE(effect.Compile(script.c_str())) << effect.m_strStatus;
        m_Effect = effect;
        // The parts keep this address, so the matrix has to live as long as the effect does; both
        // are members here.
        m_Effect.SetOwnerMatrix(&m_Owner);
        m_Effect.Reset();
        m_Effect.Activate();
        return m_Effect;
    }
    // Goes in whole frames and may overshoot: 0.3 makes 18 steps, or 19 if the rounded sum of t
    // falls just short. Checks on moving values leave room for that.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += FRAME) m_Effect.Update(FRAME);
    }
    // Counts births, where Live counts survivors: after a stop this one has to stand still while
    // the other falls to zero.
    int64_t Emitted() const { return m_Effect.m_Emitters.at(0).m_Sequences.at(0).m_s64EmittedTotal; }
    int32_t Live() const { return m_Effect.m_Emitters.at(0).m_Sequences.at(0).m_s32LiveCount; }

    // Ten units along z, so that a particle's z of 10 or 0 tells world space from the owner's.
    plat::Matrix m_Owner = plat::MatrixTranslation(0, 0, 10);
    CEffect m_Effect;
};

const char* const kEmitter =
    "ParticleNum = 1 Particle 1 Asset = Puff Particle 1 MatrixType = Follow "
    "EventSequence { at 0 Particle 1 Start }";

// Particles live 0.5 s, so those born just before the stop outlast the 0.4 s run but not the 0.6 s
// of both runs together. The effect stays active for them and resets once none is left.
TEST_F(EffectRunTest, StopEndsEmissionAndResetsAfterTheLastParticle) {
    Play(kEmitter);
    Run(0.3f);
    ASSERT_GT(Live(), 0);
    m_Effect.Stop();
    const int64_t s64Emitted = Emitted();
    Run(0.4f);
    EXPECT_EQ(Emitted(), s64Emitted);  // no birth after the stop
    EXPECT_TRUE(m_Effect.m_bActive);   // particles still live
    Run(0.2f);
    EXPECT_FALSE(m_Effect.m_bActive);
    EXPECT_EQ(Live(), 0);
}

// Even with no particles to wait for, the effect does not end inside Stop; the next Update does
// the reset and puts the clock back to 0.
TEST_F(EffectRunTest, StopWithoutEmittersResetsOnTheNextUpdate) {
    Play("SpriteNum = 1 Sprite 1 Asset = Book EventSequence { at 0 Sprite 1 Start }");
    Run(0.1f);
    m_Effect.Stop();
    EXPECT_TRUE(m_Effect.m_bActive);
    m_Effect.Update(FRAME);
    EXPECT_FALSE(m_Effect.m_bActive);
    EXPECT_EQ(m_Effect.m_f32Clock, 0.0f);
}

TEST_F(EffectRunTest, AnEffectStopEventEndsTheEffect) {
    // Met while the reset applies the first tenth of a second, it does
    // nothing, so the reset itself ends.
    Play("EventSequence { initial Effect 1 Stop }");
    EXPECT_TRUE(m_Effect.m_bActive);
    m_Effect.Update(FRAME);
    EXPECT_FALSE(m_Effect.m_bActive);

    // The first step brings the clock to about 0.017, short of the event; the second to about
    // 0.067, past it, and the effect ends within that same Update.
    Play("EventSequence { at 0.05 Effect 1 Stop }");
    m_Effect.Update(FRAME);
    EXPECT_TRUE(m_Effect.m_bActive);
    m_Effect.Update(0.05f);
    EXPECT_FALSE(m_Effect.m_bActive);
    EXPECT_EQ(m_Effect.m_f32Clock, 0.0f);
}

TEST_F(EffectRunTest, AnEventTimerRepeatsTheEventsBeforeIt) {
    // The runs bring the clock to about 0.5, then 1.5, then over the jump at 2 back to about 0.5,
    // where the start at 0 has been met again.
    Play("SpriteNum = 1 Sprite 1 Asset = Book EventSequence {"
         " at 0 Sprite 1 Start at 1 Sprite 1 Stop at 2 EventTimer = 0 }");
    const C3DSprite& sprite = m_Effect.m_Sprites[0];
    Run(0.5f);
    EXPECT_TRUE(sprite.m_bActive);
    Run(1.0f);
    EXPECT_FALSE(sprite.m_bActive);
    Run(1.0f);  // past 2 seconds: round again
    EXPECT_TRUE(sprite.m_bActive);
    EXPECT_LT(m_Effect.m_f32Clock, 1.0f);
}

TEST_F(EffectRunTest, TimersThatJumpOntoEachOtherApplyOnceACall) {
    // Following each jump at once would send the clock from 0 to 1 and back without end, so the
    // main check is that Update returns at all. Either target is accepted as the final clock.
    Play("EventSequence { at 0 EventTimer = 1 at 1 EventTimer = 0 }");
    m_Effect.Update(FRAME);  // returns
    EXPECT_TRUE(m_Effect.m_f32Clock == 0.0f || m_Effect.m_f32Clock == 1.0f);
}

TEST_F(EffectRunTest, AnAlphaFadesToTheFadeEventAndDrawsClamped) {
    // Mesh 1 loses half its alpha a second, so one second leaves 0.5; the margin of 0.02 covers
    // two frames of 1/120 each. Mesh 2 has no fade after it, so its rate is 0, and its 1.5 is cut
    // to 1 when it is drawn.
    Play("MeshNum = 2 Mesh 1 Asset = Cube Mesh 2 Asset = Cube EventSequence {"
         " at 0 Mesh 1 Alpha = 1 fade so at 2 Mesh 1 Alpha = 0"
         " at 0 Mesh 2 Alpha = 1.5 at 0 Mesh 2 Size = 3 }");
    Run(1.0f);
    EXPECT_NEAR(m_Effect.m_Meshes[0].m_fAlpha, 0.5f, 0.02f);
    EXPECT_EQ(m_Effect.m_Meshes[1].m_fAlphaRate, 0.0f);  // mesh 1's fade is not mesh 2's
    EXPECT_EQ(m_Effect.m_Meshes[1].m_DisplayObject.m_fScale, 3.0f);
    m_Effect.RenderMeshes();
    EXPECT_EQ(m_Effect.m_Meshes[1].m_fAlpha, 1.0f);  // the clamped value stays
    EXPECT_EQ(m_Effect.m_Meshes[1].m_DisplayObject.m_fAlpha, 1.0f);
    EXPECT_FALSE(Draws().empty());
    // The parts follow the owner.
    EXPECT_EQ(m_Effect.m_Meshes[0].m_DisplayObject.m_WorldMatrix.m[3][2], 10.0f);

    m_Effect.Stop();  // meshes vanish at once
    EXPECT_EQ(m_Effect.m_Meshes[0].m_fAlpha, 0.0f);
}

TEST_F(EffectRunTest, ColourEventsColourTheSharedMesh) {
    Play("MeshNum = 1 Mesh 1 Asset = Cube EventSequence {"
         " at 0 Mesh 1 Color = RGBA(1, 0, 0, 1) fade so at 1 Mesh 1 Color = RGBA(0, 0, 1, 1) }");
    // The colour goes into the materials of the mesh asset itself, so it is read there, and other
    // users of Cube share it. Halfway from red to blue both channels are 0.5.
    CDisplayMesh* pMesh = nullptr;
    g_Assets.GetAsset("Cube", pMesh);
    Run(0.5f);
    EXPECT_NEAR(pMesh->m_pD3DMaterials[0].ambient.r, 0.5f, 0.03f);
    EXPECT_NEAR(pMesh->m_pD3DMaterials[0].diffuse.b, 0.5f, 0.03f);
}

TEST_F(EffectRunTest, FollowModesPickTheEmitterMatrix) {
    // Particle 3 names no MatrixType and gets neither matrix. Sprite 1 has no asset but is tied to
    // the owner all the same.
    Play("ParticleNum = 3 Particle 1 Asset = Puff Particle 2 Asset = Puff Particle 3 Asset = Puff"
         " Particle 1 MatrixType = JustEmitter Particle 2 MatrixType = Follow SpriteNum = 1"
         " EventSequence { at 0 Particle 1 Start at 0 Particle 2 Start at 0 Particle 3 Start }");
    const std::vector<CParticleEmitter>& emitters = m_Effect.m_Emitters;
    EXPECT_EQ(emitters[0].m_pSpawnMatrix, &m_Owner);
    EXPECT_EQ(emitters[0].m_pRenderMatrix, nullptr);
    EXPECT_EQ(emitters[1].m_pRenderMatrix, &m_Owner);
    EXPECT_EQ(emitters[1].m_pSpawnMatrix, nullptr);
    EXPECT_EQ(emitters[2].m_pRenderMatrix, nullptr);
    EXPECT_EQ(emitters[2].m_pSpawnMatrix, nullptr);
    EXPECT_EQ(m_Effect.m_Sprites[0].m_pOwnerMatrix, &m_Owner);

    Run(0.2f);
    // Born where the owner is, living in the world.
    EXPECT_EQ(emitters[0].m_Sequences[0].m_Particles[0].m_VecPos.z, 10.0f);
    // Living in the owner's space.
    EXPECT_EQ(emitters[1].m_Sequences[0].m_Particles[0].m_VecPos.z, 0.0f);
    RenderFollowEmitters(m_Effect);
    // Recorded calls add up, so the second pass is judged by the growth of the count.
    const size_t followDraws = Draws().size();
    EXPECT_GT(followDraws, 0u);
    RenderJustEmitters(m_Effect);
    EXPECT_GT(Draws().size(), followDraws);
}

TEST_F(EffectRunTest, CopiesShareTheEventListAndOutliveTheTemplate) {
    auto tmpl = std::make_unique<CEffect>();
    ASSERT_TRUE(tmpl->Compile("EffectSystem \"Fx\" 1 { SpriteNum = 1 Sprite 1 Asset = Book "
                              "EventSequence { at 0.5 Sprite 1 Start } }"));
    tmpl->m_strName = "Template";
    // A copy points at the same events and follow modes, which must stay alive after the template
    // is destroyed below: the copy still has to reach the event at 0.5.
    CEffect copy(*tmpl);
    EXPECT_EQ(copy.m_pEvents, tmpl->m_pEvents);
    EXPECT_EQ(copy.m_pFollowModes, tmpl->m_pFollowModes);
    EXPECT_TRUE(copy.m_strName.empty());
    tmpl.reset();

    copy.SetOwnerMatrix(&m_Owner);
    copy = copy;  // changes nothing
    EXPECT_EQ(copy.m_Sprites.size(), 1u);
    EXPECT_EQ(copy.GetOwnerMatrix(), &m_Owner);
    copy.Activate();
    for (int i = 0; i < 40; ++i) copy.Update(FRAME);
    EXPECT_TRUE(copy.m_Sprites[0].m_bActive);
    copy.Reset();
    EXPECT_FALSE(copy.m_bActive);
    EXPECT_EQ(copy.m_EventCursor, 0u);
}

TEST_F(EffectRunTest, LaserPartsCopyTheirTemplateAndTheEventsSwitchThem) {
    Load<CLaserStraightBeam>("Laser Beam Asset_Type Game Texture Spark");
    g_Game.m_fFrameSeconds = FRAME;  // lasers run on the game's frame time
    Play("LaserNum = 1 Laser 1 Asset = Beam Laser 1 StartSVel = 0 "
         "EventSequence { at 0.1 Laser 1 Start  at 0.5 Laser 1 Stop }");
    CLaserStraightBeam& laser = m_Effect.m_Lasers.at(0);
    CDisplayAnim* pSpark = nullptr;
    g_Assets.GetAsset("Spark", pSpark);
    EXPECT_EQ(laser.m_pTexture, pSpark->GetTexture(0));
    EXPECT_EQ(laser.m_pOwnerMatrix, &m_Owner);
    EXPECT_FALSE(laser.m_bActive);

    Run(0.3f);
    ASSERT_TRUE(laser.m_bActive);
    // 500 units a second for 0.2 s gives -100; the margin of one and a half frames is 12.5.
    EXPECT_NEAR(laser.m_fEndOffset, -100.0f, 500.0f * FRAME * 1.5f);  // 0.2 s at the template's speed
    BeginSpritePass();
    Device().StartRecording();
    m_Effect.RenderSpritesAndLasers();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].primitive, plat::PrimitiveType::TriangleStrip);
    EXPECT_EQ(draws[0].texture, laser.m_pTexture);
    EXPECT_EQ(draws[0].world.m[3][2], 10.0f);

    // This brings the clock to 0.6, 0.1 s into a one-second fade begun at 0.5; the next run ends
    // at 1.6, after the fade.
    Run(0.3f);
    EXPECT_TRUE(laser.m_bFading);
    EXPECT_EQ(laser.m_fFadeDuration, 1.0f);
    Run(1.0f);
    EXPECT_FALSE(laser.m_bActive);

    // A start leaves the near end where it is and shows the beam at its
    // full colour whatever the fade left; a reset puts both ends back.
    ASSERT_LT(laser.m_Vertices[0].color >> 24, 0x10u);
    // StartSVel = 0 has kept the near end at 0, so a planted 7 is what tells a start that leaves
    // it alone from one that clears it.
    laser.m_fStartOffset = 7.0f;
    (*m_Effect.m_pEvents)[0]->Apply(m_Effect);
    EXPECT_TRUE(laser.m_bActive);
    for (const TexturedColorVertex& v : laser.m_Vertices) EXPECT_EQ(v.color, 0xFFFFFFFFu);
    EXPECT_EQ(laser.m_fEndOffset, 0.0f);
    EXPECT_EQ(laser.m_fStartOffset, 7.0f);
    m_Effect.Reset();
    EXPECT_FALSE(laser.m_bActive);
    EXPECT_EQ(laser.m_fStartOffset, 0.0f);
    // The game object is global and outlasts this test, so its frame time goes back to zero.
    g_Game.m_fFrameSeconds = 0.0f;
}

}  // namespace
