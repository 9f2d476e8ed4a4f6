/*
 * Compiles effect scripts and checks either the error left in m_strStatus or the parts and events
 * that result. A script first declares how many meshes, sprites, particles and lasers it has, then
 * sets their properties by number, then lists timed events that act on them. The fixture loads the
 * assets first, because scripts refer to them by name. Compile returns false at the first problem;
 * on success the events are sorted by time and fades are linked to earlier events. The last test
 * goes through the asset loader, which reads the script from a file.
 */
#include "Effects/EffectFixture.h"

#include "Display/DisplayMesh.h"
#include "Effects/AnimSequence.h"
#include "Effects/Effect.h"
#include "World/LevelObjectFixture.h"

namespace {

// A complete particle script, built once and shared by the fixtures through AddParticleTemplate.
const std::string kPuff = EffectTest::OneSequence("EmitRate = 10 Lifetime = 1");

// Effects over a cube mesh "Cube", a flipbook "Book" and a particle system
// "Puff".
class EffectCompileTest : public EffectTest {
protected:
    EffectCompileTest() {
        // The mesh file has to exist before the next line loads it.
        WriteMesh("cube.x", CubeMeshText());
        Load<CDisplayMesh>("Mesh Cube Asset_Type Game Src cube.x");
        Load<C3DAnimSequence>("3DAnimSeq Book Asset_Type Game AnimFrame Spark Time 1");
        AddParticleTemplate("Puff", kPuff);
    }
};

struct MessageCase {
    const char* name;
    std::string script;
    std::string message;
};

// Wraps a body as a complete system named Fx, closing brace included, so a test about a missing
// brace must write its script in full.
std::string Fx(const std::string& body) { return "EffectSystem \"Fx\" 1 { " + body + " }"; }

class EffectMessageTest : public EffectCompileTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(EffectMessageTest, FailsWithTheMessage) {
    CEffect effect;
    EXPECT_FALSE(effect.Compile(GetParam().script.c_str()));
    // The whole message is compared, so any change of wording or punctuation in the compiler shows
    // up here.
    EXPECT_EQ(effect.m_strStatus, GetParam().message);
}

// Each script is meant to be valid up to one fault, whose message is expected. Part numbers start
// at 1 and are checked against the declared count, so Mesh 0, Mesh 2 of 1, and a mesh named before
// MeshNum fail alike. Counts of 0 and 257 are refused, as is 1e10, which would not fit a 32-bit
// integer. Unexpected words are echoed in capitals, so Banana is reported as BANANA. In the last
// case the one closing brace ends the event block and not the system, so the compiler runs out of
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, EffectMessageTest,
    ::testing::Values(
        MessageCase{"Empty", "  // nothing\n", "This script is too small to be valid."},
        MessageCase{"FirstWord", "ParticleSystem \"Fx\" 1 { }", "First word must be EffectSystem"},
        MessageCase{"NoName", "EffectSystem Fx 1 { }", "Must name effect system"},
        MessageCase{"NoVersion", "EffectSystem \"Fx\" { }", "Must have version number"},
        MessageCase{"NoBrace", "EffectSystem \"Fx\" 1 MeshNum", "Missing opening brace for EffectSystem block"},
        MessageCase{"EndOfFile", "EffectSystem \"Fx\" 1 { MeshNum = 1", "Unexpected end-of-file."},
        MessageCase{"SystemItem", Fx("Banana"), "Unexpected \"BANANA\" in Effect System Block!"},
        MessageCase{"CountEquals", Fx("MeshNum 1"), "Expected equals sign!"},
        MessageCase{"CountNumber", Fx("MeshNum = Random(1, 2)"), "Expecting a number value."},
        MessageCase{"NoMeshes", Fx("MeshNum = 0"), "Illegal number of Meshes"},
        MessageCase{"TooManyMeshes", Fx("MeshNum = 257"), "Illegal number of Meshes"},
        MessageCase{"NoLasers", Fx("LaserNum = 0"), "Illegal number of Lasers"},
        MessageCase{"NoSprites", Fx("SpriteNum = 0"), "Illegal number of Sprites"},
        MessageCase{"TooManySprites", Fx("SpriteNum = 1e10"), "Illegal number of Sprites"},
        MessageCase{"NoParticles", Fx("ParticleNum = -3"), "Illegal number of Particles"},
        MessageCase{"MeshOperation", Fx("MeshNum = 1 Mesh 1 Alpha = 1"), "Illegal Mesh operation"},
        MessageCase{"MeshEquals", Fx("MeshNum = 1 Mesh 1 Pos XYZ(0,0,0)"), "Expected equals sign!"},
        MessageCase{"ZOrder", Fx("MeshNum = 1 Mesh 1 ZOrderMode = Maybe"), "Expected Write or NoWrite"},
        MessageCase{"SpriteOperation", Fx("SpriteNum = 1 Sprite 1 Size = 1"), "Illegal Sprite operation"},
        MessageCase{"MatrixType", Fx("ParticleNum = 1 Particle 1 MatrixType = World"),
                    "Expecting valid matrix type"},
        MessageCase{"ParticleOperation", Fx("ParticleNum = 1 Particle 1 Start"), "Illegal Particle operation"},
        MessageCase{"LaserOperation", Fx("LaserNum = 1 Laser 1 Pos = XYZ(0,0,0)"), "Illegal Laser operation"},
        MessageCase{"MeshBeforeCount", Fx("Mesh 1 Pos = XYZ(0,0,0)"), "Illegal Mesh number"},
        MessageCase{"MeshNumber", Fx("MeshNum = 1 Mesh 2 Pos = XYZ(0,0,0)"), "Illegal Mesh number"},
        MessageCase{"MeshZero", Fx("MeshNum = 1 Mesh 0 Pos = XYZ(0,0,0)"), "Illegal Mesh number"},
        MessageCase{"SpriteNumber", Fx("SpriteNum = 2 Sprite 3 Pos = XYZ(0,0,0)"), "Illegal Sprite number"},
        MessageCase{"ParticleNumber", Fx("Particle 1 Asset = Puff"), "Illegal Particle number"},
        MessageCase{"LaserNumber", Fx("LaserNum = 1 Laser -1 Lifetime = 1"), "Illegal Laser number"},
        MessageCase{"EventMesh", Fx("MeshNum = 1 EventSequence { at 0 Mesh 2 Alpha = 1 }"), "Illegal Mesh number"},
        MessageCase{"EventSprite", Fx("EventSequence { at 0 Sprite 1 Start }"), "Illegal Sprite number"},
        MessageCase{"EventParticle", Fx("ParticleNum = 1 EventSequence { at 0 Particle 9 Stop }"),
                    "Illegal Particle number"},
        MessageCase{"EventLaser", Fx("EventSequence { at 0 Laser 1 Stop }"), "Illegal Laser number"},
        MessageCase{"SequenceBrace", Fx("EventSequence \"Named\" { }"),
                    "Expected opening brace for effect sequence block!"},
        MessageCase{"SequenceItem", Fx("MeshNum = 1 EventSequence { Mesh 1 Alpha = 1 }"),
                    "Unexpected \"MESH\" in Sequence Block!"},
        MessageCase{"UnknownEvent", Fx("MeshNum = 1 EventSequence { at 0 Mesh 1 Start }"),
                    "Unknown event type, or there was an error creating this event."},
        MessageCase{"NoFade", Fx("LaserNum = 1 EventSequence { fade so at 1 Laser 1 Start }"),
                    "Fading is not supported on this event."},
        MessageCase{"NoFadeStop", Fx("EventSequence { fade so final Effect 1 Stop }"),
                    "Fading is not supported on this event."},
        MessageCase{"EventEquals", Fx("MeshNum = 1 EventSequence { at 0 Mesh 1 Alpha 1 }"),
                    "Expecting = after property."},
        MessageCase{"EventNumber", Fx("MeshNum = 1 EventSequence { at 0 Mesh one Alpha = 1 }"),
                    "Expecting a number value."},
        MessageCase{"NothingAfterEvents", "EffectSystem \"Fx\" 1 { EventSequence { }", "Unexpected end-of-file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectCompileTest, AGoodCompileFillsThePartsAndTheEventList) {
    // One script mixes quoted and bare asset names, events written out of time order, an
    // unfinished event and text after the final brace, none of which may fail the compile.
    const std::string script = Fx(
        "MeshNum = 2 SpriteNum = 1 ParticleNum = 2 LaserNum = 1\n"
        "Mesh 1 Asset = \"Cube\" Mesh 1 ZOrderMode = Write Mesh 1 Pos = XYZ(1, 2, 3)\n"
        "Mesh 2 Asset = cube Mesh 2 ZOrderMode = NoWrite\n"
        "Mesh 2 MatrixOrientation = Matrix(1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1)\n"
        "Sprite 1 Asset = \"Book\" Sprite 1 Pos = XYZ(0, 1, 0)\n"
        "Particle 1 Asset = \"Puff\" Particle 1 Pos = XYZ(4, 0, 0) Particle 1 MatrixType = Follow\n"
        "Laser 1 Asset = \"Beam\" Laser 1 EndSVel = 3 Laser 1 StartSVel = 2 Laser 1 Lifetime = 0.5\n"
        "EventSequence {\n"
        "  final Mesh 1 Alpha = 0  at 1 Mesh 1 TextureSet = Random(1, 3)  initial Sprite 1 Start\n"
        "  at 1 }\n"
        "} Banana the rest is not read");
    CEffect effect;
    ASSERT_TRUE(effect.Compile(script.c_str())) << effect.m_strStatus;
    EXPECT_EQ(effect.m_strSystemName, "Fx");
    ASSERT_EQ(effect.m_Meshes.size(), 2u);
    EXPECT_TRUE(effect.m_Meshes[0].m_bZWrite);
    EXPECT_FALSE(effect.m_Meshes[1].m_bZWrite);
    EXPECT_NE(effect.m_Meshes[1].m_DisplayObject.m_pMesh, nullptr);  // a bare word names it too
    EXPECT_EQ(effect.m_Meshes[0].m_DisplayObject.m_VecOffset, (plat::Vec3{1, 2, 3}));
    // The translation is in the fourth row, so the 5 in the script's last row is the z offset.
    EXPECT_EQ(effect.m_Meshes[1].m_DisplayObject.m_LocalMatrix.m[3][2], 5.0f);
    EXPECT_NE(effect.m_Sprites[0].m_pAnimSequence, nullptr);
    EXPECT_EQ(effect.m_Sprites[0].m_VecPosition.y, 1.0f);
    EXPECT_EQ(effect.m_Emitters[0].m_Sequences.size(), 1u);
    EXPECT_EQ(effect.m_Emitters[0].m_VecPosition.x, 4.0f);
    // Script numbers start at 1 and the lists at 0, so entry 0 is Particle 1.
    EXPECT_EQ((*effect.m_pFollowModes)[0], EFFECT_FOLLOW_FOLLOW);
    // Particle 2 is declared but never described, so it keeps the default.
    EXPECT_EQ((*effect.m_pFollowModes)[1], EFFECT_FOLLOW_NONE);
    EXPECT_EQ(effect.m_Lasers[0].m_strName, "Beam");
    // The script gives the end speed before the start speed; each must reach its own field.
    EXPECT_EQ(effect.m_Lasers[0].m_fEndSpeed, 3.0f);
    EXPECT_EQ(effect.m_Lasers[0].m_fStartSpeed, 2.0f);
    EXPECT_EQ(effect.m_Lasers[0].m_fLifetime, 0.5f);

    // Sorted by time; "final" is 3 seconds; the dangling "at 1" is dropped.
    const CEffect::EventList& events = *effect.m_pEvents;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->m_s32Kind, EFFECT_EVENT_SPRITE_START);
    EXPECT_EQ(events[1]->m_s32Kind, EFFECT_EVENT_MESH_TEXTURE_SET);
    // This is the event written first in the script, moved to the end by the sort.
    EXPECT_EQ(events[2]->m_fTime, 3.0f);
    // The test does not start the effect, so it sets the flag itself before applying an event by
    // hand.
    effect.m_bActive = true;
    events[1]->Apply(effect);
    EXPECT_EQ(effect.m_Meshes[0].m_DisplayObject.m_u32TextureSet, 1u);  // the range's min
}

TEST_F(EffectCompileTest, OnlyTheFirstEventBlockIsRead) {
    CEffect effect;
    ASSERT_TRUE(effect.Compile(Fx("SpriteNum = 1 EventSequence { at 0 Sprite 1 Start } "
                                  "EventSequence { at 0 Sprite 1 Stop } }")
                                   .c_str()))
        << effect.m_strStatus;
    // Had the second block been read, there would be a stop event too. It is passed over without
    // failing the compile.
    ASSERT_EQ(effect.m_pEvents->size(), 1u);
    EXPECT_EQ((*effect.m_pEvents)[0]->m_s32Kind, EFFECT_EVENT_SPRITE_START);
}

TEST_F(EffectCompileTest, FadesLinkToTheSameKindAndObjectOnly) {
    CEffect effect;
    // Sorted, the events are mesh 1 alpha at 0, mesh 2 alpha and the particle start at 1, mesh 1
    // size at 1.5 and mesh 1 alpha at 2. The two at time 1 keep their script order, which the
    // indices below rely on.
    ASSERT_TRUE(effect.Compile(Fx("MeshNum = 2 SpriteNum = 1 ParticleNum = 1 EventSequence {"
                                  " at 0 Mesh 1 Alpha = 1  fade so at 1 Mesh 2 Alpha = 0"
                                  " fade so at 1.5 Mesh 1 Size = 2  fade so at 2 Mesh 1 Alpha = 0"
                                  " fade so at 1 Particle 1 Start }")
                                   .c_str()))
        << effect.m_strStatus;
    const CEffect::EventList& events = *effect.m_pEvents;
    ASSERT_EQ(events.size(), 5u);
    // The link goes from the earlier event to the fade that ends it, passing over another mesh and
    // another property. The first event need not be a fade itself. The link does not own its
    // target; the event list does, so the two must live together.
    EXPECT_EQ(events[0]->m_pLink, events[4].get());  // mesh 1 alpha at 2
    EXPECT_EQ(events[1]->m_pLink, nullptr);           // mesh 2 has no later fade
    EXPECT_EQ(events[2]->m_s32Kind, EFFECT_EVENT_PARTICLE_START);
    EXPECT_TRUE(events[2]->m_bFade);  // fade so on a start event is accepted
    // The size fade is followed by a fade of the same mesh, but of its alpha, so it gets no link.
    EXPECT_EQ(events[3]->m_pLink, nullptr);
}

TEST_F(EffectCompileTest, TheAssetBlockCompilesItsScriptFile) {
    // The file is written with forward slashes and named with backslashes in the block, so loading
    // has to accept both.
    m_Dir.Write("Scripts/Effects/Flash.txt", Fx("SpriteNum = 1 Sprite 1 Asset = Book"));
    CEffect* pEffect =
        Load<CEffect>("EffectSystem Flash Asset_Type Game Script \"Scripts\\Effects\\Flash.txt\"");
    ASSERT_NE(pEffect, nullptr);
    EXPECT_TRUE(pEffect->m_bCreated);
    EXPECT_EQ(pEffect->m_s32SpriteNum, 1);
    // A missing script file yields no effect at all, not an empty one, so callers of the loader
    // must check for null.
    EXPECT_EQ(Load<CEffect>("EffectSystem Nothing Asset_Type Game Script \"Scripts\\Effects\\None.txt\""), nullptr);
}

}  // namespace
