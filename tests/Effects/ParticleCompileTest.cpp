/*
 * Checks the particle script compiler with scripts that must fail and scripts that must compile.
 * The failing ones are mostly rows of a table, one test each, compared by the exact status text
 * they leave. The good ones are inspected after the parse: property values, event lists sorted by
 * time, and the links from events to the next fade. The last tests bring in the asset store, where
 * a missing texture is fatal instead of a status, and scripts read from files.
 */
#include "Effects/EffectFixture.h"

#include "Effects/CompiledAsset.h"
#include "Support/FatalErrorHook.h"

namespace {

// Inside this namespace the type hides the global one of the same name and members in
// EffectFixture.h.
struct MessageCase {
    // Becomes the end of the test's name, so GoogleTest needs it to be unique in the table and
    // free of spaces and punctuation.
    const char* name;
    std::string script;
    // Compared character for character, so a change to the compiler's wording, spelling included,
    // has to be made here too.
    std::string message;
};

// For rows that fail inside a sequence: the items land in a well-formed system and sequence block,
// so the fault in them is the first one the compiler meets.
std::string Seq(const std::string& items) { return EffectTest::OneSequence(items); }

// Built on EffectTest so that the device and the texture Spark exist while a row compiles.
class ParticleMessageTest : public EffectTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ParticleMessageTest, FailsWithTheMessage) {
    CParticleEmitter emitter;
    EXPECT_FALSE(emitter.Compile(GetParam().script.c_str()));
    EXPECT_EQ(emitter.m_strStatus, GetParam().message);
    // Holds even for rows that fail late, such as PositionAfterSequence, where a whole sequence
    // has been read before the error.
    EXPECT_TRUE(emitter.m_Sequences.empty());
}

// Leaves the system block open, so rows that fail at system level bring their own content and
// closing brace.
const std::string kHead = "ParticleSystem \"Test\" 1 { ";

// Words quoted back come out in upper case, and the status is cut at 255 characters: in
// LongItemIsCut the 12 characters up to the opening quote leave room for 243 of the 300 Qs, and
// the closing quote and the rest of the sentence are lost. 65537 and -1 lie just outside the range
// of NumParticles. 1e999 is more than a double can hold and is refused as a number. The
// closing-paren rows give one component too many: a 17th for Matrix, a fourth for XYZ, a fifth for
// RGBA.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticleMessageTest,
    ::testing::Values(
        MessageCase{"Empty", "", "This script is too small to be valid."},
        MessageCase{"OneToken", "ParticleSystem", "This script is too small to be valid."},
        MessageCase{"FirstWord", "Particles \"x\" 1 {}", "First word must be ParticleSystem"},
        MessageCase{"NoName", "ParticleSystem x 1 {}", "Must name particle system"},
        MessageCase{"NoVersion", "ParticleSystem \"x\" v {}", "Must have version number"},
        MessageCase{"NoBrace", "ParticleSystem \"x\" 1 x", "Missing opening brace for ParticleSystem block"},
        MessageCase{"EndAfterBrace", "ParticleSystem \"x\" 1 {", "Unexpected end-of-file."},
        MessageCase{"SystemItem", kHead + "Size }", "Unexpected \"SIZE\" in Particle System Block!"},
        MessageCase{"LongItemIsCut", kHead + std::string(300, 'q') + " }",
                    ("Unexpected \"" + std::string(300, 'Q')).substr(0, 255)},
        MessageCase{"PositionEquals", kHead + "Position XYZ(0,0,0) }", "Expected equals sign!"},
        MessageCase{"PositionAfterSequence", kHead + "EventSequence \"a\" { } Position = XYZ(0,0,0) }",
                    "Cannot specify any particle system properties after specifying sequences."},
        MessageCase{"SequenceName", kHead + "EventSequence a { } }", "Must name particle sequence block!"},
        MessageCase{"SequenceBrace", kHead + "EventSequence \"a\" x }",
                    "Expected opening brace for particle sequence block!"},
        MessageCase{"SequenceItem", Seq("Position = XYZ(0,0,0)"), "Unexpected \"POSITION\" in Sequence Block!"},
        MessageCase{"PropertyAfterEvent", Seq("initial Size = 1 EmitRate = 5"),
                    "Cannot specify any sequence properties after specifying events."},
        MessageCase{"TextureAfterEvent", Seq("initial Size = 1 Texture = \"Spark\""),
                    "Cannot specify any sequence properties after specifying events."},
        MessageCase{"TextureName", Seq("Texture = Spark"), "Expected filename after texture sequence property."},
        MessageCase{"PropertyEquals", Seq("EmitRate 5"), "Expected equals sign!"},
        MessageCase{"NumParticlesHigh", Seq("NumParticles = 65537"), "NumParticles must be from 0 to 65536."},
        MessageCase{"NumParticlesNegative", Seq("NumParticles = -1"), "NumParticles must be from 0 to 65536."},
        MessageCase{"NumParticlesHuge", Seq("NumParticles = 1e30"), "NumParticles must be from 0 to 65536."},
        MessageCase{"BlendName", Seq("SourceBlendMode = ONE"),
                    "Expecting alpha blend mode (D3DBLEND_ZERO, D3DBLEND_ONE, etc.)."},
        MessageCase{"BlendValue", Seq("DestBlendMode = D3DBLEND_TWO"), "Invalid alpha blending mode!"},
        MessageCase{"MatWord", Seq("MatrixOrientation = Mat(1)"), "Expecting Mat(...)!"},
        MessageCase{"MatrixParen", Seq("MatrixOrientation = Matrix 1"), "Expecting ( after Matrix!"},
        MessageCase{"MatrixComma", Seq("MatrixOrientation = Matrix(1 2)"),
                    "Matrix components must be seperated by a comma."},
        MessageCase{"MatrixRandom", Seq("MatrixOrientation = Matrix(Random(1,2))"), "Expecting a number value."},
        MessageCase{"MatrixClose", Seq("MatrixOrientation = Matrix(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,0)"),
                    "Expecting ) to close Matrix."},
        MessageCase{"EventEquals", Seq("at 0 Size=1"), "Expecting = after property."},
        MessageCase{"TimerFade", Seq("fade so at 1 EventTimer = 0"), "Fading is not supported on this event."},
        MessageCase{"UnknownEvent", Seq("at 0 Gravity = XYZ(0,0,0)"),
                    "Unknown event type, or there was an error creating this event."},
        MessageCase{"FadeSo", Seq("fade at 1 Size = 1"), "Expecting \"so\" after \"fade\"."},
        MessageCase{"FadeInitial", Seq("fade so initial Size = 1"),
                    "Cannot use \"fade so\" modifier on \"initial\" times."},
        MessageCase{"TimeSpec", Seq("fade so Size = 1"),
                    "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\""},
        MessageCase{"Number", Seq("at x Size = 1"), "Expecting either Random(...) or a number value."},
        MessageCase{"RandomParen", Seq("EmitRate = Random 1"), "Expecting opening paren after Random keyword."},
        MessageCase{"RandomFirst", Seq("EmitRate = Random(x, 1)"), "Expecting first number within Random(...)."},
        MessageCase{"RandomComma", Seq("EmitRate = Random(1 1)"), "Expecting comma within Random(...)."},
        MessageCase{"RandomSecond", Seq("EmitRate = Random(1, 1e999)"),
                    "Expecting second number within Random(...)."},
        MessageCase{"RandomClose", Seq("EmitRate = Random(1, 2"), "Missing close paren on Random(...)."},
        MessageCase{"XyzWord", Seq("Gravity = (1,2,3)"), "Expecting XYZ(...)!"},
        MessageCase{"XyzParen", Seq("Gravity = XYZ 1"), "Expecting ( after XYZ!"},
        MessageCase{"XyzComma", Seq("Gravity = XYZ(1 2 3)"), "Vector components must be seperated by a comma."},
        MessageCase{"XyzClose", Seq("Gravity = XYZ(1,2,3,4)"), "Expecting ) to close vector."},
        MessageCase{"RgbaWord", Seq("at 0 Color = XYZ(1,2,3)"), "Expecting RGBA(...)!"},
        MessageCase{"RgbaParen", Seq("at 0 Color = RGBA 1"), "Expecting ( after RGBA!"},
        MessageCase{"RgbaComma", Seq("at 0 Color = RGBA(1,2,3 4)"), "Color components must be seperated by a comma."},
        MessageCase{"RgbaClose", Seq("at 0 Color = RGBA(1,2,3,4,5)"), "Expecting ) to close vector."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectTest, AGoodCompileFillsTheSequence) {
    // Also covers what the compiler skips: a comment ahead of the first word, and any words after
    // the brace that closes the system.
    const std::string script =
        "// a comment\nParticleSystem \"Sparks\" 1.0 {\n"
        " Position = XYZ(1, 2, 3)\n"
        " EventSequence \"Burst\" {\n"
        "  Texture = \"Spark\" SourceBlendMode = D3DBLEND_SRCALPHA DestBlendMode = D3DBLEND_ONE\n"
        "  EmitRate = Random(5, 10) Lifetime = 2 NumParticles = Random(50, 100) Loops = 3\n"
        "  SpawnDir = XYZ(0,1,0) EmitRadius = XYZ(-1, -1, -1) Gravity = XYZ(0, -9, 0)\n"
        "  MatrixOrientation = Matrix(2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1)\n"
        "  at 0 Size = 1 fade so final Size = 3\n"
        " }\n} trailing words are ignored";
    CParticleEmitter emitter = Particles(script);
    EXPECT_EQ(emitter.m_strStatus, "0 error(s), you're good to go!");
    EXPECT_EQ(emitter.m_strSystemName, "Sparks");
    EXPECT_EQ(emitter.m_VecPosition, (plat::Vec3{1, 2, 3}));
    // An assert, since the next line indexes the list.
    ASSERT_EQ(emitter.m_Sequences.size(), 1u);
    const CParticleEventSequence& sequence = emitter.m_Sequences[0];
    // The sequence name keeps its quotes, while the system name above is stored without them.
    EXPECT_EQ(sequence.m_strName, "\"Burst\"");
    EXPECT_NE(sequence.m_pTexture, nullptr);
    // The Direct3D values behind the names: D3DBLEND_SRCALPHA is 5 and D3DBLEND_ONE is 2.
    EXPECT_EQ(sequence.m_s32SourceBlend, 5);
    EXPECT_EQ(sequence.m_s32DestBlend, 2);
    EXPECT_EQ(sequence.m_EmitRate.max, 10.0f);
    EXPECT_EQ(sequence.m_s32NumParticles, 100);  // the range's max
    // The pool is sized for the largest count the range allows, 100 and not 50.
    EXPECT_EQ(sequence.m_s32PoolSize, 100);
    EXPECT_EQ(sequence.m_s32Loops, 3);
    EXPECT_EQ(sequence.m_Gravity.min.y, -9.0f);
    EXPECT_EQ(sequence.m_MatrixOrientation.m[1][1], 2.0f);
    const auto& sizes = sequence.m_pEvents->m_Size;
    ASSERT_EQ(sizes.size(), 2u);
    // Properties are refused once an event has been read, so Lifetime is already settled when
    // "final" is turned into a time.
    EXPECT_EQ(sizes[1].m_fTime, 2.0f);  // "final" is the Lifetime max above it
    // A link is the address of an element in the same list, so it holds only while the list is
    // neither resized nor sorted again.
    EXPECT_EQ(sizes[0].m_pLink, &sizes[1]);
    // The gap is the time from the event to its fade: 2 - 0.
    EXPECT_EQ(sizes[0].m_fGap, 2.0f);
}

TEST_F(EffectTest, EventsSortByTimeAndLinkToTheNextFade) {
    // The sizes are written out of order, with two at time 2 and values that rise in the expected
    // order. One comparison of values therefore proves both the sort by time and that the tie
    // keeps script order: 2 was written before 3.
    CParticleEmitter emitter = Particles(
        Seq("at 2 Size = 2 at 0 Size = 0 at 2 Size = 3 fade so at 5 Size = 5 at 6 Size = 6 "
            "at 1 Color = RGBA(1,1,1,1) fade so at 1 Color = RGBA(0,0,0,0)"));
    const auto& sizes = emitter.m_Sequences[0].m_pEvents->m_Size;
    ASSERT_EQ(sizes.size(), 5u);
    const float expected[] = {0, 2, 3, 5, 6};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sizes[i].m_Value.min, expected[i]);  // equal times keep order
    // Events link to the next fade and not to their neighbour: the sizes at 0, 2 and 2 all point
    // at the one at 5.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sizes[i].m_pLink, &sizes[3]);
    EXPECT_EQ(sizes[0].m_fGap, 5.0f);
    // Measured from the event's own time: 5 - 2, where the event at 0 has the full 5.
    EXPECT_EQ(sizes[1].m_fGap, 3.0f);
    // Links run forward only. The size at 6 is no fade, so the fade at 5 has nothing to head for,
    // and neither has the last event.
    EXPECT_EQ(sizes[3].m_pLink, nullptr);
    EXPECT_EQ(sizes[4].m_pLink, nullptr);
    // A fade at the same time gives a gap of 1, not 0.
    const auto& colors = emitter.m_Sequences[0].m_pEvents->m_Color;
    EXPECT_EQ(colors[0].m_pLink, &colors[1]);
    EXPECT_EQ(colors[0].m_fGap, 1.0f);
}

TEST_F(EffectTest, AMissingTextureIsFatalInTheLookup) {
    // This cannot be a row of the table: the asset lookup raises a fatal error naming the asset
    // and its type, where the rows expect Compile to return false with a status.
    CParticleEmitter emitter;
    EXPECT_FATAL(emitter.Compile(Seq("Texture = \"Nothing\"").c_str()),
                 "Unable to find asset \"Nothing\" of type <class CDisplayAnim>");
}

TEST_F(EffectTest, TheAssetBlockReadsAndCompilesItsScript) {
    // Written with forward slashes but named with backslashes in the asset block, so the reader
    // has to accept the Windows form of the path.
    m_Dir.Write("Scripts/Particles/Dust.txt", Seq("EmitRate = 3"));
    CParticleEmitter* pEmitter =
        Load<CParticleEmitter>("ParticleSystem Dust Asset_Type Game Script \"Scripts\\Particles\\Dust.txt\"");
    ASSERT_NE(pEmitter, nullptr);
    EXPECT_TRUE(pEmitter->m_bCreated);
    EXPECT_EQ(pEmitter->m_Sequences.at(0).m_EmitRate.min, 3.0f);

    // A name that leaves the game folder reads as no file.
    EXPECT_EQ(Load<CParticleEmitter>(
                  "ParticleSystem Out Asset_Type Game Script \"..\\Scripts\\Particles\\Dust.txt\""),
              nullptr);
    // A script file that does not exist gives no error of its own here: what is read for it
    // compiles like the Empty row and ends in the same status.
    CParticleEmitter missing;
    missing.m_strScriptFile = "Scripts\\Particles\\None.txt";
    EXPECT_FALSE(missing.Compile(ReadScriptFile(missing.m_strScriptFile).c_str()));
    EXPECT_EQ(missing.m_strStatus, "This script is too small to be valid.");
}

}  // namespace
