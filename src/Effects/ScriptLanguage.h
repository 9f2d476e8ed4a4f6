#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Math.h"

// The small language the particle-system and effect-system scripts are
// written in: one tokenizer, one set of token kinds, and the value readers
// both compilers share. Every reader throws a ScriptError whose text is what
// the compile reports.

// The values are what the two classifiers hand out; both languages share
// them, so the readers work for either.
enum ScriptTokenKind : int32_t {
    TOKEN_NUMBER = 1,
    TOKEN_EQUALS = 2,
    TOKEN_COMMA = 3,
    TOKEN_OPEN_PAREN = 4,
    TOKEN_CLOSE_PAREN = 5,
    TOKEN_OPEN_BRACE = 6,
    TOKEN_CLOSE_BRACE = 7,
    TOKEN_STRING = 8,
    TOKEN_PARTICLE_SYSTEM = 9,
    TOKEN_EVENT_SEQUENCE = 10,
    TOKEN_RANDOM = 11,
    TOKEN_XYZ = 12,
    TOKEN_RGBA = 13,
    TOKEN_TEXTURE = 14,
    TOKEN_BLEND_MODE_NAME = 15,
    TOKEN_MATRIX = 16,
    TOKEN_POSITION = 17,
    TOKEN_BLEND_MODE_PROPERTY = 18,
    TOKEN_FADE = 19,
    TOKEN_SO = 20,
    TOKEN_AT = 21,
    TOKEN_INITIAL = 22,
    TOKEN_FINAL = 23,
    TOKEN_EFFECT_SIZE = 24,
    TOKEN_PARTICLE_SIZE = 27,
    TOKEN_VELOCITY = 28,
    TOKEN_PARTICLE_EVENT_TIMER = 29,
    TOKEN_COLOR = 30,
    TOKEN_PARTICLE_POS = 31,
    TOKEN_NUMERIC_PROPERTY = 32,
    TOKEN_VECTOR_PROPERTY = 33,
    TOKEN_MATRIX_ORIENTATION = 34,
    TOKEN_EFFECT_SYSTEM = 35,
    TOKEN_MESH_NUM = 36,
    TOKEN_SPRITE_NUM = 37,
    TOKEN_PARTICLE_NUM = 38,
    TOKEN_LASER_NUM = 39,
    TOKEN_ASSET = 40,
    TOKEN_POS = 41,
    TOKEN_MATRIX_TYPE = 42,
    TOKEN_ENDS_VEL = 43,
    TOKEN_STARTS_VEL = 44,
    TOKEN_LIFETIME = 45,
    TOKEN_JUST_EMITTER = 46,
    TOKEN_FOLLOW = 47,
    TOKEN_MESH = 48,
    TOKEN_SPRITE = 49,
    TOKEN_PARTICLE = 50,
    TOKEN_LASER = 51,
    TOKEN_EFFECT = 52,
    TOKEN_ZORDER_MODE = 53,
    TOKEN_WRITE = 54,
    TOKEN_NOWRITE = 55,
    TOKEN_START = 56,
    TOKEN_STOP = 57,
    TOKEN_ALPHA = 58,
    TOKEN_TEXTURE_SET = 59,
    TOKEN_EFFECT_EVENT_TIMER = 60,
    TOKEN_UNKNOWN = 61,
};

struct ScriptToken {
    std::string m_strText;  // words are kept in upper case
    ScriptTokenKind m_Kind;
};

using ScriptTokens = std::vector<ScriptToken>;
using TokenIter = ScriptTokens::const_iterator;

// What a compile throws: the message is the compile's status text.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// Upper-cases a word in place and gives its kind.
ScriptTokenKind ClassifyParticleToken(std::string& word);
ScriptTokenKind ClassifyEffectToken(std::string& word);

struct ScriptTokenizer {
    using Classifier = ScriptTokenKind (*)(std::string& word);
    static ScriptTokens Tokenize(const char* text, Classifier classify);
};

// The cursor rule: the token at the cursor, or "Unexpected end-of-file."
const ScriptToken& CurrentToken(TokenIter cur, TokenIter end);
// Moves past the current token; there must be one.
void NextToken(TokenIter& cur, TokenIter end);
// Moves past the current token when it has the kind, else throws message.
void ExpectToken(TokenIter& cur, TokenIter end, ScriptTokenKind kind, const char* message);

// "Unexpected "<text>" in <block>!", cut to 255 characters.
std::string UnexpectedTokenMessage(const ScriptToken& token, const char* block);

struct FloatRange {
    float min, max;
};
struct Vec3Range {
    plat::Vec3 min, max;
};
struct ColorRange {
    plat::ColorValue min, max;
};
struct TimeSpec {
    FloatRange range;
    bool bFade;
};

// A value from the range through the shared random table: when max - min is
// above 0, min plus that times the next table value / 32767; otherwise min,
// and the table's cursor stays where it is.
float DrawRange(float min, float max);
inline float DrawRange(const FloatRange& r) { return DrawRange(r.min, r.max); }
plat::Vec3 DrawRange(const Vec3Range& r);
plat::ColorValue DrawRange(const ColorRange& r);

float ReadNumber(TokenIter& cur, TokenIter end);
FloatRange ReadRandomRange(TokenIter& cur, TokenIter end);
Vec3Range ReadXYZ(TokenIter& cur, TokenIter end);
ColorRange ReadRGBA(TokenIter& cur, TokenIter end);
plat::Matrix ReadMatrix(TokenIter& cur, TokenIter end);
int32_t ReadBlendMode(TokenIter& cur, TokenIter end);
TimeSpec ReadTimeSpec(TokenIter& cur, TokenIter end, float fInitialTime, float fFinalTime);
// Whether a time specifier starts at the token.
bool StartsTimeSpec(ScriptTokenKind kind);

std::string StripQuotes(const std::string& text);
// A float truncated toward zero, held to the int32 range (NaN gives 0).
int32_t SaturatingInt(float value);

struct BlendModeName {
    const char* name;
    int32_t value;
};
inline constexpr BlendModeName BLEND_MODES[] = {
    {"D3DBLEND_ZERO", 1},         {"D3DBLEND_ONE", 2},          {"D3DBLEND_SRCCOLOR", 3},
    {"D3DBLEND_INVSRCCOLOR", 4},  {"D3DBLEND_SRCALPHA", 5},     {"D3DBLEND_INVSRCALPHA", 6},
    {"D3DBLEND_DESTALPHA", 7},    {"D3DBLEND_INVDESTALPHA", 8}, {"D3DBLEND_DESTCOLOR", 9},
    {"D3DBLEND_INVDESTCOLOR", 10}, {"D3DBLEND_SRCALPHASAT", 11},
};

// Messages both compilers give.
inline constexpr const char* MSG_GOOD_COMPILE = "0 error(s), you're good to go!";
inline constexpr const char* MSG_TOO_SMALL = "This script is too small to be valid.";
inline constexpr const char* MSG_EXPECTED_EQUALS = "Expected equals sign!";
inline constexpr const char* MSG_EVENT_EQUALS = "Expecting = after property.";
inline constexpr const char* MSG_NO_VERSION = "Must have version number";
inline constexpr const char* MSG_NO_FADE = "Fading is not supported on this event.";
inline constexpr const char* MSG_UNKNOWN_EVENT = "Unknown event type, or there was an error creating this event.";
inline constexpr const char* MSG_EVENT_EXCEPTION = "Unhandled exception creating event!";
