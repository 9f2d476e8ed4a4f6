// The effect-system language: the asset block and the compile of its script
// into the effect's parts and event list.
#include <algorithm>
#include <cstdint>
#include <new>

#include "Core/AssetStore.h"
#include "Display/DisplayMesh.h"
#include "Effects/AnimSequence.h"
#include "Effects/CompiledAsset.h"
#include "Effects/Effect.h"

namespace {

// "final" in an effect script.
constexpr float EFFECT_FINAL_TIME = 3.0f;
// The limit holds for each kind of part separately, so one effect can have 256 meshes and also 256
// sprites.
constexpr int32_t MAX_PARTS = 256;

// Skips the operation word and the "=" after it.
void SkipToValue(TokenIter& cur, TokenIter end) {
    // Callers must read the operation's kind before this call, because the cursor then stands on
    // the value.
    NextToken(cur, end);
    ExpectToken(cur, end, TOKEN_EQUALS, MSG_EXPECTED_EQUALS);
}

// The next token's text without quotes: a quoted name or a bare word.
std::string ReadName(TokenIter& cur, TokenIter end) {
    std::string name = StripQuotes(CurrentToken(cur, end).m_strText);
    NextToken(cur, end);
    return name;
}

// The part a 1-based number names, or the message.
size_t PartIndex(int32_t s32Number, int32_t s32Count, const char* pszMessage) {
    // A count stays 0 until its count line is parsed, so a script must give the number of parts
    // before it sets one. With a count of 3, number 3 gives index 2, while 0 and 4 throw.
    if (s32Number < 1 || s32Number > s32Count) throw ScriptError(pszMessage);
    return static_cast<size_t>(s32Number - 1);
}

// Ties the kind to the concrete class. LinkFadeEvents compares only the kind, and the casts made
// when a fade is applied rely on equal kinds meaning equal value types, so a kind must not be
// paired with two different classes.
template <class Event>
std::unique_ptr<CEffectEvent> Make(EffectEventKind kind) {
    auto event = std::make_unique<Event>();
    event->m_s32Kind = kind;
    return event;
}

// These words are followed by a number in an event line. The event timer is left out because it
// has none, and ParseEvent handles it first.
bool IsObjectWord(ScriptTokenKind kind) {
    return kind == TOKEN_MESH || kind == TOKEN_SPRITE || kind == TOKEN_PARTICLE || kind == TOKEN_LASER ||
           kind == TOKEN_EFFECT;
}

}  // namespace

bool CEffect::Init(CDataBuffer& buffer) { return InitCompiledAsset(*this, buffer, "EffectSystem"); }

bool CEffect::ParseKeywords(CDataBuffer& buffer) {
    // The script keyword is tried only when the base class did not take the line.
    return CAsset::ParseKeywords(buffer) || ParseScriptKeyword(buffer, m_strScriptFile);
}

// An asset block that names no script file fails here, since there would be nothing to compile.
bool CEffect::Verify() { return !m_strScriptFile.empty() && CAsset::Verify(); }

bool CEffect::Compile(const char* pszText) {
    static constexpr ScriptHead HEAD = {TOKEN_EFFECT_SYSTEM,
                                        "First word must be EffectSystem",
                                        "Must name effect system",
                                        "Missing opening brace for EffectSystem block",
                                        "Unhandled exception in CEffect::Compile.",
                                        "Effect system script"};
    // The head supplies the expected first word and the messages. The lambda passes the body of
    // the block to ParseSystemBlock, which fills this object's parts and events.
    return CompileScript(pszText, ClassifyEffectToken, HEAD, m_strScriptFile, m_strStatus, m_strSystemName,
                         [this](TokenIter& cur, TokenIter end) { ParseSystemBlock(cur, end); });
}

// Reads items until the block ends. Each parse method called here must leave the cursor just past
// its own item, because the loop takes the token it finds there as the start of the next one.
void CEffect::ParseSystemBlock(TokenIter& cur, TokenIter end) {
    for (;;) {
        const ScriptToken& token = CurrentToken(cur, end);
        switch (token.m_Kind) {
            case TOKEN_CLOSE_BRACE:
                NextToken(cur, end);
                return;
            case TOKEN_MESH_NUM:
            case TOKEN_SPRITE_NUM:
            case TOKEN_PARTICLE_NUM:
            case TOKEN_LASER_NUM:
                ParseCount(cur, end);
                break;
            case TOKEN_MESH:
            case TOKEN_SPRITE:
            case TOKEN_PARTICLE:
            case TOKEN_LASER:
                ParsePartSetting(cur, end);
                break;
            case TOKEN_EVENT_SEQUENCE:
                // The event block ends the system: the token after it closes
                // the system block, whatever it is, and the rest is ignored.
                ParseSequenceBlock(cur, end);
                NextToken(cur, end);
                return;
            default:
                throw ScriptError(UnexpectedTokenMessage(token, "Effect System Block"));
        }
    }
}

void CEffect::ParseCount(TokenIter& cur, TokenIter end) {
    // The kind is kept now because the cursor moves on to the number before the switch needs it.
    const ScriptTokenKind kind = CurrentToken(cur, end).m_Kind;
    SkipToValue(cur, end);
    const int32_t s32Count = SaturatingInt(ReadNumber(cur, end));
    const bool bLegal = s32Count >= 1 && s32Count <= MAX_PARTS;
    // The maximum keeps a negative count from becoming a huge size in the cast: -5 gives 0 here,
    // and the switch then throws because -5 is not legal.
    const size_t count = static_cast<size_t>(std::max(s32Count, 0));
    switch (kind) {
        case TOKEN_MESH_NUM:
            if (!bLegal) throw ScriptError("Illegal number of Meshes");
            m_s32MeshNum = s32Count;
            // A repeated count line replaces all the parts of its kind, so settings made before it
            // are lost. The same holds for the other three kinds.
            m_Meshes.assign(count, EffectMesh{});
            break;
        case TOKEN_SPRITE_NUM:
            if (!bLegal) throw ScriptError("Illegal number of Sprites");
            m_s32SpriteNum = s32Count;
            m_Sprites.assign(count, C3DSprite{});
            break;
        case TOKEN_PARTICLE_NUM:
            if (!bLegal) throw ScriptError("Illegal number of Particles");
            m_s32ParticleNum = s32Count;
            m_Emitters.assign(count, CParticleEmitter{});
            // A new list is made instead of resizing the old one, which copies of this effect may
            // still share. Its length matches the emitters, and an emitter with no matrix type
            // line keeps the mode that is never drawn.
            m_pFollowModes = std::make_shared<std::vector<int32_t>>(count, EFFECT_FOLLOW_NONE);
            break;
        default:
            if (!bLegal) throw ScriptError("Illegal number of Lasers");
            m_s32LaserNum = s32Count;
            m_Lasers.assign(count, EffectLaserBeam{});
            break;
    }
}

// Reads the part word and its number, then hands the cursor over at the operation word. PartIndex
// runs before the setting is parsed, so an illegal number is reported ahead of an illegal
// operation.
void CEffect::ParsePartSetting(TokenIter& cur, TokenIter end) {
    const ScriptTokenKind kind = CurrentToken(cur, end).m_Kind;
    NextToken(cur, end);
    const int32_t s32Number = SaturatingInt(ReadNumber(cur, end));
    switch (kind) {
        case TOKEN_MESH:
            ParseMeshSetting(m_Meshes[PartIndex(s32Number, m_s32MeshNum, "Illegal Mesh number")], cur, end);
            break;
        case TOKEN_SPRITE:
            ParseSpriteSetting(m_Sprites[PartIndex(s32Number, m_s32SpriteNum, "Illegal Sprite number")], cur, end);
            break;
        case TOKEN_PARTICLE:
            // The index is passed instead of the emitter because the follow mode is stored in a
            // separate list under the same index.
            ParseParticleSetting(PartIndex(s32Number, m_s32ParticleNum, "Illegal Particle number"), cur, end);
            break;
        default:
            ParseLaserSetting(m_Lasers[PartIndex(s32Number, m_s32LaserNum, "Illegal Laser number")], cur, end);
            break;
    }
}

void CEffect::ParseMeshSetting(EffectMesh& mesh, TokenIter& cur, TokenIter end) {
    CDisplayObject3D& object = mesh.m_DisplayObject;
    const ScriptTokenKind operation = CurrentToken(cur, end).m_Kind;
    switch (operation) {
        case TOKEN_ASSET:
            SkipToValue(cur, end);
            g_Assets.GetAsset(ReadName(cur, end), object.m_pMesh);
            // Done after the mesh pointer has changed, so that the object is restored with the new
            // mesh.
            object.Invalidate();
            object.Restore();
            break;
        case TOKEN_POS:
            SkipToValue(cur, end);
            // The position is drawn once, at compile time, so copies of the template start with
            // the same offset. A position event, by contrast, draws its value each time it
            // applies.
            object.m_VecOffset = DrawRange(ReadXYZ(cur, end));
            break;
        case TOKEN_MATRIX_ORIENTATION:
            SkipToValue(cur, end);
            object.m_LocalMatrix = ReadMatrix(cur, end);
            break;
        case TOKEN_ZORDER_MODE: {
            SkipToValue(cur, end);
            const ScriptTokenKind mode = CurrentToken(cur, end).m_Kind;
            // Other words are refused before the cursor moves. The flag decides whether the mesh
            // is drawn by RenderZWriteMeshes or RenderMeshes, and without this line it belongs to
            // the latter.
            if (mode != TOKEN_WRITE && mode != TOKEN_NOWRITE) throw ScriptError("Expected Write or NoWrite");
            mesh.m_bZWrite = mode == TOKEN_WRITE;
            NextToken(cur, end);
            break;
        }
        default:
            throw ScriptError("Illegal Mesh operation");
    }
}

void CEffect::ParseSpriteSetting(C3DSprite& sprite, TokenIter& cur, TokenIter end) {
    const ScriptTokenKind operation = CurrentToken(cur, end).m_Kind;
    if (operation == TOKEN_ASSET) {
        SkipToValue(cur, end);
        sprite.SetAnimSequence(ReadName(cur, end));
    } else if (operation == TOKEN_POS) {
        SkipToValue(cur, end);
        // As with meshes, the random position is settled here for all later copies.
        sprite.m_VecPosition = DrawRange(ReadXYZ(cur, end));
    } else {
        throw ScriptError("Illegal Sprite operation");
    }
}

void CEffect::ParseParticleSetting(size_t index, TokenIter& cur, TokenIter end) {
    CParticleEmitter& emitter = m_Emitters[index];
    const ScriptTokenKind operation = CurrentToken(cur, end).m_Kind;
    if (operation == TOKEN_ASSET) {
        SkipToValue(cur, end);
        CParticleEmitter* pTemplate = nullptr;
        g_Assets.GetAsset(ReadName(cur, end), pTemplate);
        // The whole emitter is assigned from its template. The follow mode lies outside the
        // emitter, so a matrix type line keeps its effect even when it comes before the asset
        // line.
        if (pTemplate) emitter = *pTemplate;
    } else if (operation == TOKEN_POS) {
        SkipToValue(cur, end);
        emitter.m_VecPosition = DrawRange(ReadXYZ(cur, end));
    } else if (operation == TOKEN_MATRIX_TYPE) {
        SkipToValue(cur, end);
        const ScriptTokenKind mode = CurrentToken(cur, end).m_Kind;
        // The index is valid for the mode list too, since ParseCount made it as long as the
        // emitter list.
        if (mode != TOKEN_JUST_EMITTER && mode != TOKEN_FOLLOW) throw ScriptError("Expecting valid matrix type");
        (*m_pFollowModes)[index] = mode == TOKEN_FOLLOW ? EFFECT_FOLLOW_FOLLOW : EFFECT_FOLLOW_JUST_EMITTER;
        NextToken(cur, end);
    } else {
        throw ScriptError("Illegal Particle operation");
    }
}

void CEffect::ParseLaserSetting(EffectLaserBeam& laser, TokenIter& cur, TokenIter end) {
    const ScriptTokenKind operation = CurrentToken(cur, end).m_Kind;
    // The three numeric settings only pick their target here and share the reading code after the
    // switch. The asset case returns early and the default throws, so the pointer is not null when
    // it is written.
    float* pNumber = nullptr;
    switch (operation) {
        case TOKEN_ASSET:
            SkipToValue(cur, end);
            laser.m_strName = ReadName(cur, end);
            return;
        case TOKEN_ENDS_VEL: pNumber = &laser.m_fEndSpeed; break;
        case TOKEN_STARTS_VEL: pNumber = &laser.m_fStartSpeed; break;
        case TOKEN_LIFETIME: pNumber = &laser.m_fLifetime; break;
        default: throw ScriptError("Illegal Laser operation");
    }
    SkipToValue(cur, end);
    *pNumber = ReadNumber(cur, end);
}

void CEffect::ParseSequenceBlock(TokenIter& cur, TokenIter end) {
    NextToken(cur, end);
    ExpectToken(cur, end, TOKEN_OPEN_BRACE, "Expected opening brace for effect sequence block!");
    // A fresh list leaves copies that share the old one untouched and keeps a second compile from
    // adding to the first one's events.
    m_pEvents = std::make_shared<EventList>();
    m_EventCursor = 0;
    for (;;) {
        const ScriptToken& token = CurrentToken(cur, end);
        if (token.m_Kind == TOKEN_CLOSE_BRACE) {
            NextToken(cur, end);
            break;
        }
        if (!StartsTimeSpec(token.m_Kind)) throw ScriptError(UnexpectedTokenMessage(token, "Sequence Block"));
        // The two numbers bound the time scale for the specifier: the start is 0 and the word for
        // the end stands for 3 seconds.
        const TimeSpec spec = ReadTimeSpec(cur, end, 0.0f, EFFECT_FINAL_TIME);
        ParseEvent(spec, cur, end);
    }
    // Times must be drawn and sorted before linking, because LinkFadeEvents finds an event's
    // successor by looking only further down the list.
    RandomizeEventTimes();
    LinkFadeEvents();
}

void CEffect::ParseEvent(const TimeSpec& spec, TokenIter& cur, TokenIter end) {
    const ScriptTokenKind objectKind = CurrentToken(cur, end).m_Kind;
    std::unique_ptr<CEffectEvent> event;
    int32_t s32Object = 0;
    try {
        if (objectKind == TOKEN_EFFECT_EVENT_TIMER) {
            // The timer has no object number and no separate operation word, so its own kind
            // serves as both arguments and its object index stays 0.
            event = CreateEvent(objectKind, objectKind);
        } else if (IsObjectWord(objectKind)) {
            NextToken(cur, end);
            const int32_t s32Number = SaturatingInt(ReadNumber(cur, end));
            // Turns the script's number into an index. The smallest integer is kept as it is
            // because subtracting 1 would overflow; it is still below 1 when checked later, so an
            // event that addresses a part is refused.
            s32Object = s32Number == INT32_MIN ? s32Number : s32Number - 1;
            // The operation word is only looked at here. The event's Parse steps past it.
            event = CreateEvent(objectKind, CurrentToken(cur, end).m_Kind);
            if (!event) throw ScriptError(MSG_UNKNOWN_EVENT);
        } else {
            // Not an event: the time specifier is dropped and the token read
            // again as the next item.
            return;
        }
        // CreateEvent decides the class first, since only the event itself can say whether it can
        // be the target of a fade.
        if (spec.bFade && !event->SupportsFade()) throw ScriptError(MSG_NO_FADE);
        event->Parse(s32Object, cur, end);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a script error, while script errors thrown above
        // pass through unchanged.
        throw ScriptError(MSG_EVENT_EXCEPTION);
    }
    // Parts are addressed by these indices when the event applies.
    switch (event->m_s32Kind) {
        // Adding 1 restores the script's number for PartIndex: mesh 3 has index 2 and is checked
        // as 3. The counts cannot change afterwards, because the event block ends the parsing of
        // the system, so the check holds when the event applies.
        case EFFECT_EVENT_MESH_SIZE:
        case EFFECT_EVENT_MESH_ALPHA:
        case EFFECT_EVENT_MESH_POS:
        case EFFECT_EVENT_MESH_COLOR:
        case EFFECT_EVENT_MESH_TEXTURE_SET:
            PartIndex(s32Object + 1, m_s32MeshNum, "Illegal Mesh number");
            break;
        case EFFECT_EVENT_SPRITE_START:
        case EFFECT_EVENT_SPRITE_STOP:
        case EFFECT_EVENT_SPRITE_SIZE:
        case EFFECT_EVENT_SPRITE_ALPHA:
            PartIndex(s32Object + 1, m_s32SpriteNum, "Illegal Sprite number");
            break;
        case EFFECT_EVENT_PARTICLE_START:
        case EFFECT_EVENT_PARTICLE_STOP:
            PartIndex(s32Object + 1, m_s32ParticleNum, "Illegal Particle number");
            break;
        case EFFECT_EVENT_LASER_START:
        case EFFECT_EVENT_LASER_STOP:
            PartIndex(s32Object + 1, m_s32LaserNum, "Illegal Laser number");
            break;
        // The timer and the effect stop act on the whole effect, so their index is not checked.
        default:
            break;
    }
    // Only the range is stored now. The actual time is drawn once the whole block has been read.
    event->m_TimeRange = spec.range;
    event->m_bFade = spec.bFade;
    m_pEvents->push_back(std::move(event));
}

// Maps an object word and an operation word to a new event, or null when the pair has no meaning,
// which ParseEvent reports. An event kind that addresses a part also needs a case in ParseEvent's
// index check.
std::unique_ptr<CEffectEvent> CEffect::CreateEvent(ScriptTokenKind objectKind, ScriptTokenKind operationKind) {
    switch (objectKind) {
        case TOKEN_MESH:
            switch (operationKind) {
                case TOKEN_EFFECT_SIZE: return Make<CEffectEvent_Mesh_Size>(EFFECT_EVENT_MESH_SIZE);
                case TOKEN_ALPHA: return Make<CEffectEvent_Mesh_Alpha>(EFFECT_EVENT_MESH_ALPHA);
                case TOKEN_POS: return Make<CEffectEvent_Mesh_Pos>(EFFECT_EVENT_MESH_POS);
                case TOKEN_COLOR: return Make<CEffectEvent_Mesh_Color>(EFFECT_EVENT_MESH_COLOR);
                case TOKEN_TEXTURE_SET: return Make<CEffectEvent_Mesh_TextureSet>(EFFECT_EVENT_MESH_TEXTURE_SET);
                default: return nullptr;
            }
        case TOKEN_SPRITE:
            switch (operationKind) {
                case TOKEN_START: return Make<CEffectEvent_3DSprite_Start>(EFFECT_EVENT_SPRITE_START);
                case TOKEN_STOP: return Make<CEffectEvent_3DSprite_Stop>(EFFECT_EVENT_SPRITE_STOP);
                case TOKEN_EFFECT_SIZE: return Make<CEffectEvent_Sprite_Size>(EFFECT_EVENT_SPRITE_SIZE);
                case TOKEN_ALPHA: return Make<CEffectEvent_Sprite_Alpha>(EFFECT_EVENT_SPRITE_ALPHA);
                default: return nullptr;
            }
        case TOKEN_PARTICLE:
            switch (operationKind) {
                case TOKEN_START: return Make<CEffectEvent_ParticleSytem_Start>(EFFECT_EVENT_PARTICLE_START);
                case TOKEN_STOP: return Make<CEffectEvent_ParticleSytem_Stop>(EFFECT_EVENT_PARTICLE_STOP);
                default: return nullptr;
            }
        case TOKEN_LASER:
            switch (operationKind) {
                case TOKEN_START: return Make<CEffectEvent_Laser_Start>(EFFECT_EVENT_LASER_START);
                case TOKEN_STOP: return Make<CEffectEvent_Laser_Stop>(EFFECT_EVENT_LASER_STOP);
                default: return nullptr;
            }
        case TOKEN_EFFECT:
            if (operationKind == TOKEN_STOP) return Make<CEffectEvent_System_Stop>(EFFECT_EVENT_SYSTEM_STOP);
            return nullptr;
        case TOKEN_EFFECT_EVENT_TIMER:
            return Make<CEffectEvent_EventTimer>(EFFECT_EVENT_EVENT_TIMER);
        default:
            return nullptr;
    }
}

void CEffect::RandomizeEventTimes() {
    EventList& events = *m_pEvents;
    // Each time is drawn once per compile and lives in the shared list, so copies of the effect
    // play with the same timing.
    for (auto& event : events) event->m_fTime = DrawRange(event->m_TimeRange);
    // ProcessEvents stops at the first event that is not due and uses a binary search, so the list
    // must stay sorted. The stable sort makes events with equal times apply in script order.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a->m_fTime < b->m_fTime; });
}

// Links each event to the nearest later fade of the same kind and object. With size events for one
// mesh at 0, a fade at 1 and a fade at 2, the first links to the second and the second to the
// third. A plain event in between does not end the search.
void CEffect::LinkFadeEvents() {
    EventList& events = *m_pEvents;
    for (size_t i = 0; i < events.size(); ++i) {
        for (size_t j = i + 1; j < events.size(); ++j) {
            const CEffectEvent& later = *events[j];
            if (later.m_bFade && later.m_s32Kind == events[i]->m_s32Kind &&
                later.m_s32Object == events[i]->m_s32Object) {
                // The link is a plain pointer to an event owned by the same list, so it stays
                // valid as long as the list does, even if the entries are reordered.
                events[i]->m_pLink = &later;
                break;
            }
        }
    }
}
