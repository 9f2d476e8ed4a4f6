/*
 * Turns a particle script into a list of sequences and then plays them. Compile hands the text to
 * CompileScript, whose callback walks the blocks downwards: system block, sequence block, then one
 * property or timed event at a time, with a shared cursor that each parser leaves just past what
 * it has read. A bad script is reported by throwing ScriptError, and Compile clears the emitter
 * when the compile fails. Update and Render pass the emitter's position and matrices on to the
 * sequences, and do nothing until the active flag is set.
 */
#include "Effects/ParticleEmitter.h"

#include "Application/ParticleBuffer.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/FileUtils.h"
#include "Display/DisplayAnim.h"
#include "Effects/CompiledAsset.h"
#include "Platform/Files.h"

namespace {

constexpr int32_t MAX_NUM_PARTICLES = 65536;

// The event's own time is not set here: ParticleEventLists::Finish draws it from the range once
// the block is complete.
template <class Event, class Range>
void AddEvent(std::vector<Event>& list, const TimeSpec& spec, const Range& value) {
    Event& event = list.emplace_back();
    event.m_TimeRange = spec.range;
    event.m_bFade = spec.bFade;
    event.m_Value = value;
}

bool Contains(const std::string& word, const char* keyword) { return word.find(keyword) != std::string::npos; }

// Must match the cases of the switch in ParseSequenceItem: a kind accepted here without a case
// there would be read as a matrix.
bool IsSequenceProperty(ScriptTokenKind kind) {
    return kind == TOKEN_TEXTURE || kind == TOKEN_BLEND_MODE_PROPERTY || kind == TOKEN_NUMERIC_PROPERTY ||
           kind == TOKEN_VECTOR_PROPERTY || kind == TOKEN_MATRIX_ORIENTATION;
}

// A lookup that leaves the pointer null gives a null texture and not an error, so it does not fail
// the compile.
plat::Texture* LookUpTexture(const std::string& name) {
    CDisplayAnim* pAnim = nullptr;
    g_Assets.GetAsset(name, pAnim);
    return pAnim ? pAnim->GetTexture(0) : nullptr;
}

}  // namespace

// A refused path and a failed read both return an empty string, so the caller cannot tell them
// from an empty file.
std::string ReadScriptFile(const std::string& strPath) {
    std::string text;
    if (!plat::IsSafeContentPath(strPath) || !ReadFileToString(strPath, text)) return {};
    return text;
}

CParticleEmitter::CParticleEmitter() { Reset(); }

// The script's path, the status text and the two matrices are kept; Compile relies on this, as it
// resets first and then passes the path and status to CompileScript.
bool CParticleEmitter::Reset() {
    m_strSystemName.clear();
    m_Sequences.clear();
    m_PositionRange = {};
    m_VecPosition = {0.0f, 0.0f, 0.0f};
    m_bActive = false;
    return true;
}

bool CParticleEmitter::Init(CDataBuffer& buffer) {
    if (!m_bCreated) Reset();
    return InitCompiledAsset(*this, buffer, "ParticleSystem");
}

bool CParticleEmitter::ParseKeywords(CDataBuffer& buffer) {
    return CAsset::ParseKeywords(buffer) || ParseScriptKeyword(buffer, m_strScriptFile);
}

bool CParticleEmitter::Verify() { return !m_strScriptFile.empty() && CAsset::Verify(); }

bool CParticleEmitter::Compile(const char* pszText) {
    static constexpr ScriptHead HEAD = {TOKEN_PARTICLE_SYSTEM,
                                        "First word must be ParticleSystem",
                                        "Must name particle system",
                                        "Missing opening brace for ParticleSystem block",
                                        "Unhandled exception in CParticleEmitter::Compile.",
                                        "Particle system script"};
    Reset();
    const bool bCompiled = CompileScript(pszText, ClassifyParticleToken, HEAD, m_strScriptFile, m_strStatus,
                                         m_strSystemName, [this](TokenIter& cur, TokenIter end) {
                                             ParseSystemBlock(cur, end);
                                             // Drawn once per compile: a range of 0 to 10 gives
                                             // one point, and copies of this emitter start with
                                             // that same point instead of drawing their own.
                                             m_VecPosition = DrawRange(m_PositionRange);
                                             // Comes last because the pools can be sized only when
                                             // NumParticles of each sequence is known.
                                             RestoreSequences();
                                         });
    // A failed compile leaves no sequences.
    if (!bCompiled) Reset();
    return bCompiled;
}

void CParticleEmitter::ParseSystemBlock(TokenIter& cur, TokenIter end) {
    bool bSawSequence = false;
    for (;;) {
        const ScriptToken& token = CurrentToken(cur, end);
        if (token.m_Kind == TOKEN_CLOSE_BRACE) {
            NextToken(cur, end);
            return;
        }
        if (token.m_Kind == TOKEN_POSITION) {
            if (bSawSequence) {
                throw ScriptError("Cannot specify any particle system properties after specifying sequences.");
            }
            NextToken(cur, end);
            ExpectToken(cur, end, TOKEN_EQUALS, MSG_EXPECTED_EQUALS);
            m_PositionRange = ReadXYZ(cur, end);
        } else if (token.m_Kind == TOKEN_EVENT_SEQUENCE) {
            bSawSequence = true;
            ParseSequenceBlock(cur, end);
        } else {
            throw ScriptError(UnexpectedTokenMessage(token, "Particle System Block"));
        }
    }
}

void CParticleEmitter::ParseSequenceBlock(TokenIter& cur, TokenIter end) {
    NextToken(cur, end);
    if (CurrentToken(cur, end).m_Kind != TOKEN_STRING) throw ScriptError("Must name particle sequence block!");
    // The reference stays valid because no other sequence is added until this block ends. If a
    // later token throws, the half-filled sequence is removed by the reset in Compile.
    CParticleEventSequence& sequence = m_Sequences.emplace_back();
    sequence.m_strName = cur->m_strText;
    NextToken(cur, end);
    ExpectToken(cur, end, TOKEN_OPEN_BRACE, "Expected opening brace for particle sequence block!");
    bool bSawEvent = false;
    while (CurrentToken(cur, end).m_Kind != TOKEN_CLOSE_BRACE) ParseSequenceItem(sequence, cur, end, bSawEvent);
    NextToken(cur, end);
    // Finish stores pointers between list elements, so it has to run after the last event is
    // added; growing a list later would leave them dangling.
    sequence.m_pEvents->Finish();
}

void CParticleEmitter::ParseSequenceItem(CParticleEventSequence& sequence, TokenIter& cur, TokenIter end,
                                         bool& bSawEvent) {
    const ScriptToken& token = CurrentToken(cur, end);
    if (StartsTimeSpec(token.m_Kind)) {
        bSawEvent = true;
        ParseEvent(sequence, cur, end);
        return;
    }
    if (!IsSequenceProperty(token.m_Kind)) throw ScriptError(UnexpectedTokenMessage(token, "Sequence Block"));
    // Events are read against the longest lifetime, so Lifetime has to be settled before the first
    // of them.
    if (bSawEvent) throw ScriptError("Cannot specify any sequence properties after specifying events.");
    const std::string word = token.m_strText;
    const ScriptTokenKind kind = token.m_Kind;
    NextToken(cur, end);
    ExpectToken(cur, end, TOKEN_EQUALS, MSG_EXPECTED_EQUALS);
    switch (kind) {
        case TOKEN_TEXTURE:
            if (CurrentToken(cur, end).m_Kind != TOKEN_STRING) {
                throw ScriptError("Expected filename after texture sequence property.");
            }
            sequence.m_strTextureName = StripQuotes(cur->m_strText);
            NextToken(cur, end);
            sequence.m_pTexture = LookUpTexture(sequence.m_strTextureName);
            break;
        case TOKEN_BLEND_MODE_PROPERTY:
            (Contains(word, "SOURCEBLENDMODE") ? sequence.m_s32SourceBlend : sequence.m_s32DestBlend) =
                ReadBlendMode(cur, end);
            break;
        case TOKEN_NUMERIC_PROPERTY: {
            // NumParticles and Loops use just the upper end, so a range of 10 to 50 makes a pool
            // of 50. The other two keep the range and are drawn from while the sequence runs.
            const FloatRange range = ReadRandomRange(cur, end);
            if (Contains(word, "EMITRATE")) {
                sequence.m_EmitRate = range;
            } else if (Contains(word, "LIFETIME")) {
                sequence.m_Lifetime = range;
            } else if (Contains(word, "NUMPARTICLES")) {
                const int32_t s32Count = SaturatingInt(range.max);
                // The count sets the pool size for this sequence and again for each copy of it, so
                // it is bounded here. Huge values saturate first and then fail this test.
                if (s32Count < 0 || s32Count > MAX_NUM_PARTICLES) {
                    throw ScriptError("NumParticles must be from 0 to 65536.");
                }
                sequence.m_s32NumParticles = s32Count;
            } else {
                // Zero or less means no limit on emission, since Update applies the cap only to
                // positive loop counts.
                sequence.m_s32Loops = SaturatingInt(range.max);
            }
            break;
        }
        case TOKEN_VECTOR_PROPERTY: {
            const Vec3Range value = ReadXYZ(cur, end);
            if (Contains(word, "SPAWNDIR")) {
                sequence.m_SpawnDir = value;
            } else if (Contains(word, "EMITRADIUS")) {
                sequence.m_EmitRadius = value;
            } else {
                sequence.m_Gravity = value;
            }
            break;
        }
        default:
            sequence.m_MatrixOrientation = ReadMatrix(cur, end);
            break;
    }
}

void CParticleEmitter::ParseEvent(CParticleEventSequence& sequence, TokenIter& cur, TokenIter end) {
    const TimeSpec spec = ReadTimeSpec(cur, end, 0.0f, sequence.m_Lifetime.max);
    ParticleEventLists& events = *sequence.m_pEvents;
    try {
        const ScriptTokenKind kind = CurrentToken(cur, end).m_Kind;
        // A timer sets the clock and has no value to glide to; Finish does not link timers.
        if (kind == TOKEN_PARTICLE_EVENT_TIMER && spec.bFade) throw ScriptError(MSG_NO_FADE);
        // Unknown words are refused before the cursor moves, which leaves the timer as the sole
        // kind that can reach the default case below.
        if (kind != TOKEN_PARTICLE_SIZE && kind != TOKEN_COLOR && kind != TOKEN_VELOCITY &&
            kind != TOKEN_PARTICLE_POS && kind != TOKEN_PARTICLE_EVENT_TIMER) {
            throw ScriptError(MSG_UNKNOWN_EVENT);
        }
        NextToken(cur, end);
        ExpectToken(cur, end, TOKEN_EQUALS, MSG_EVENT_EQUALS);
        switch (kind) {
            case TOKEN_PARTICLE_SIZE: AddEvent(events.m_Size, spec, ReadRandomRange(cur, end)); break;
            case TOKEN_COLOR: AddEvent(events.m_Color, spec, ReadRGBA(cur, end)); break;
            case TOKEN_VELOCITY: AddEvent(events.m_Velocity, spec, ReadXYZ(cur, end)); break;
            case TOKEN_PARTICLE_POS: AddEvent(events.m_Position, spec, ReadXYZ(cur, end)); break;
            default: AddEvent(events.m_Timer, spec, ReadRandomRange(cur, end)); break;
        }
    } catch (const std::bad_alloc&) {
        throw ScriptError(MSG_EVENT_EXCEPTION);
    }
}

void CParticleEmitter::Update(float dt) {
    // While inactive, particles are frozen, not killed: ages, event clocks and emission stand
    // still.
    if (!m_bActive) return;
    for (CParticleEventSequence& sequence : m_Sequences) sequence.Update(dt, m_VecPosition, m_pSpawnMatrix);
}

void CParticleEmitter::Render() {
    if (!m_bActive) return;
    for (CParticleEventSequence& sequence : m_Sequences) {
        sequence.Render(g_vbParticles.get(), PARTICLE_VB_NUM, m_pRenderMatrix);
    }
}

void CParticleEmitter::KillParticles() {
    for (CParticleEventSequence& sequence : m_Sequences) sequence.KillParticles();
}

void CParticleEmitter::ResetParticles() {
    for (CParticleEventSequence& sequence : m_Sequences) {
        sequence.KillParticles();
        sequence.m_fEventTick = 0.0f;
        sequence.m_bStopEmitting = false;
    }
}

void CParticleEmitter::RestoreSequences() {
    for (CParticleEventSequence& sequence : m_Sequences) {
        if (!sequence.m_strTextureName.empty()) sequence.m_pTexture = LookUpTexture(sequence.m_strTextureName);
        // Allocating empties the pool, so an unchanged size is left alone and live particles
        // survive a repeated call. The size is stored first because AllocateParticles reads it.
        if (sequence.m_s32PoolSize != sequence.m_s32NumParticles) {
            sequence.m_s32PoolSize = sequence.m_s32NumParticles;
            sequence.AllocateParticles();
        }
    }
}
