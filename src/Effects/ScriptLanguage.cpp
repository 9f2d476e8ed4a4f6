/*
 * Turns script text into classified tokens and reads typed values back out of them. The tokenizer
 * cuts the text into pieces and passes each through one language's classifier, which upper-cases
 * words in place and gives the kind. The readers then walk the token list with a cursor taken by
 * reference: what they accept they step past, and a mismatch or the end of the list throws a
 * ScriptError. Ranges are read as min and max and stay undrawn until DrawRange picks a value from
 * the shared random table.
 */
#include "Effects/ScriptLanguage.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "Core/DataBuffer.h"
#include "Core/Random.h"

namespace {

// Keywords must be in upper case, since a word is upper-cased before it is compared with them.
struct KeywordKind {
    const char* keyword;
    ScriptTokenKind kind;
};

// Searched in this order: a word containing a keyword is that keyword, so
// longer keywords come before the ones they contain.
constexpr KeywordKind PARTICLE_KEYWORDS[] = {
    {"PARTICLESYSTEM", TOKEN_PARTICLE_SYSTEM},
    {"EVENTSEQUENCE", TOKEN_EVENT_SEQUENCE},
    {"RANDOM", TOKEN_RANDOM},
    {"XYZ", TOKEN_XYZ},
    {"RGBA", TOKEN_RGBA},
    {"FADE", TOKEN_FADE},
    {"INITIAL", TOKEN_INITIAL},
    {"FINAL", TOKEN_FINAL},
    {"TEXTURE", TOKEN_TEXTURE},
    {"SO", TOKEN_SO},
    {"AT", TOKEN_AT},
    {"D3DBLEND_", TOKEN_BLEND_MODE_NAME},
    {"SOURCEBLENDMODE", TOKEN_BLEND_MODE_PROPERTY},
    {"DESTBLENDMODE", TOKEN_BLEND_MODE_PROPERTY},
    {"LIFETIME", TOKEN_NUMERIC_PROPERTY},
    {"EMITRATE", TOKEN_NUMERIC_PROPERTY},
    {"NUMPARTICLES", TOKEN_NUMERIC_PROPERTY},
    {"LOOPS", TOKEN_NUMERIC_PROPERTY},
    {"SPAWNDIR", TOKEN_VECTOR_PROPERTY},
    {"GRAVITY", TOKEN_VECTOR_PROPERTY},
    {"EMITRADIUS", TOKEN_VECTOR_PROPERTY},
    {"MATRIXORIENTATION", TOKEN_MATRIX_ORIENTATION},
    {"MATRIX", TOKEN_MATRIX},
    {"POSITION", TOKEN_POSITION},
    {"SIZE", TOKEN_PARTICLE_SIZE},
    {"EVENTTIMER", TOKEN_PARTICLE_EVENT_TIMER},
    {"VELOCITY", TOKEN_VELOCITY},
    {"PARTICLEPOS", TOKEN_PARTICLE_POS},
    {"COLOR", TOKEN_COLOR},
};

// The same first-match rule holds here: NOWRITE stands before WRITE, STARTSVEL before START and
// MESHNUM before MESH, or the longer word could not be reached. SIZE and LIFETIME give other kinds
// than in the particle table, so a script has to be tokenized with its own language's classifier.
constexpr KeywordKind EFFECT_KEYWORDS[] = {
    {"EFFECTSYSTEM", TOKEN_EFFECT_SYSTEM},
    {"EVENTSEQUENCE", TOKEN_EVENT_SEQUENCE},
    {"RANDOM", TOKEN_RANDOM},
    {"XYZ", TOKEN_XYZ},
    {"FADE", TOKEN_FADE},
    {"INITIAL", TOKEN_INITIAL},
    {"FINAL", TOKEN_FINAL},
    {"SO", TOKEN_SO},
    {"AT", TOKEN_AT},
    {"LOOPS", TOKEN_NUMERIC_PROPERTY},
    {"MATRIXORIENTATION", TOKEN_MATRIX_ORIENTATION},
    {"SIZE", TOKEN_EFFECT_SIZE},
    {"MESHNUM", TOKEN_MESH_NUM},
    {"SPRITENUM", TOKEN_SPRITE_NUM},
    {"PARTICLENUM", TOKEN_PARTICLE_NUM},
    {"LASERNUM", TOKEN_LASER_NUM},
    {"ENDSVEL", TOKEN_ENDS_VEL},
    {"STARTSVEL", TOKEN_STARTS_VEL},
    {"LIFETIME", TOKEN_LIFETIME},
    {"MESH", TOKEN_MESH},
    {"SPRITE", TOKEN_SPRITE},
    {"PARTICLE", TOKEN_PARTICLE},
    {"LASER", TOKEN_LASER},
    {"EFFECT", TOKEN_EFFECT},
    {"ASSET", TOKEN_ASSET},
    {"POS", TOKEN_POS},
    {"MATRIXTYPE", TOKEN_MATRIX_TYPE},
    {"MATRIX", TOKEN_MATRIX},
    {"ZORDERMODE", TOKEN_ZORDER_MODE},
    {"NOWRITE", TOKEN_NOWRITE},
    {"WRITE", TOKEN_WRITE},
    {"JUSTEMITTER", TOKEN_JUST_EMITTER},
    {"FOLLOW", TOKEN_FOLLOW},
    {"START", TOKEN_START},
    {"STOP", TOKEN_STOP},
    {"ALPHA", TOKEN_ALPHA},
    {"EVENTTIMER", TOKEN_EFFECT_EVENT_TIMER},
    {"COLOR", TOKEN_COLOR},
    {"RGBA", TOKEN_RGBA},
    {"TEXTURESET", TOKEN_TEXTURE_SET},
};

// Numbers and punctuation by the first character; 0 for a word.
ScriptTokenKind KindByFirstCharacter(char c) {
    // One character decides, so "12abc" is a number token too and its value is left to ParseFloat.
    // A leading dot or plus does not count: ".5" is taken for a word and ends as TOKEN_UNKNOWN.
    if ((c >= '0' && c <= '9') || c == '-') return TOKEN_NUMBER;
    switch (c) {
        case '=': return TOKEN_EQUALS;
        case ',': return TOKEN_COMMA;
        case '(': return TOKEN_OPEN_PAREN;
        case ')': return TOKEN_CLOSE_PAREN;
        case '{': return TOKEN_OPEN_BRACE;
        case '}': return TOKEN_CLOSE_BRACE;
        case '"': return TOKEN_STRING;
        default: return static_cast<ScriptTokenKind>(0);
    }
}

template <size_t N>
ScriptTokenKind Classify(std::string& word, const KeywordKind (&keywords)[N]) {
    // The token kinds start at 1, which leaves 0 free to mean that no kind was found. Strings
    // return here, before the upper-casing, and so keep their letter case.
    if (const ScriptTokenKind kind = KindByFirstCharacter(word[0])) return kind;
    // Only ASCII letters change case: bytes above 127 are word characters
    // of no keyword.
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const KeywordKind& entry : keywords) {
        // SO and AT must match the whole word, because they also occur inside longer keywords:
        // SOURCEBLENDMODE holds SO, while MATRIX and EMITRATE hold AT. Other keywords may sit
        // anywhere in the word.
        const bool bTwoLetter = entry.kind == TOKEN_SO || entry.kind == TOKEN_AT;
        if (bTwoLetter ? word == entry.keyword : word.find(entry.keyword) != std::string::npos) return entry.kind;
    }
    // An unrecognised word is no error yet; it fails when a reader wants a token of another kind.
    return TOKEN_UNKNOWN;
}

// The cast is needed because isspace is undefined for negative values, which bytes above 127
// become where char is signed.
bool IsScriptSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The number a token holds: a number token whose value is finite.
bool TokenNumber(const ScriptToken& token, float& value) {
    // A false result may still have written value, so callers use it only after true.
    if (token.m_Kind != TOKEN_NUMBER) return false;
    value = ParseFloat(token.m_strText.c_str());
    return std::isfinite(value);
}

// The cursor moves only once the number is accepted, so on a throw it still stands on the
// offending token.
float ReadNumberOr(TokenIter& cur, TokenIter end, const char* message) {
    float value = 0.0f;
    if (!TokenNumber(CurrentToken(cur, end), value)) throw ScriptError(message);
    NextToken(cur, end);
    return value;
}

// "(" a, b, c ... ")" with each component read by readComponent.
template <class Component>
void ReadComponents(TokenIter& cur, TokenIter end, int count, const char* openMessage, const char* commaMessage,
                    const char* closeMessage, const Component& readComponent) {
    // The callback gets the component's index and must itself move the cursor past what it reads.
    // Commas are required between components but not after the last, as in "(a, b, c)" for a count
    // of 3.
    ExpectToken(cur, end, TOKEN_OPEN_PAREN, openMessage);
    for (int i = 0; i < count; ++i) {
        if (i > 0) ExpectToken(cur, end, TOKEN_COMMA, commaMessage);
        readComponent(i);
    }
    ExpectToken(cur, end, TOKEN_CLOSE_PAREN, closeMessage);
}

// About 1/32767, so a table value of 0 gives the minimum and 32767 gives roughly the maximum.
constexpr float RANDOM_TABLE_SCALE = 3.0518509e-05f;

}  // namespace

ScriptTokenKind ClassifyParticleToken(std::string& word) { return Classify(word, PARTICLE_KEYWORDS); }
ScriptTokenKind ClassifyEffectToken(std::string& word) { return Classify(word, EFFECT_KEYWORDS); }

// Splits at white space, comments, quotes and the single-character punctuation below. "Size =
// Random(1,2)" gives eight tokens: SIZE, =, RANDOM, (, 1, the comma, 2 and ). A null text counts
// as empty and gives no tokens.
ScriptTokens ScriptTokenizer::Tokenize(const char* text, Classifier classify) {
    ScriptTokens tokens;
    std::string word;
    auto emit = [&](std::string& piece) {
        if (piece.empty()) return;
        // The text is moved into the token before it is classified, so the upper-casing lands in
        // the stored copy. The clear afterwards is needed because a moved-from string has
        // unspecified content and word is filled again.
        ScriptToken token{std::move(piece), TOKEN_UNKNOWN};
        token.m_Kind = classify(token.m_strText);
        tokens.push_back(std::move(token));
        piece.clear();
    };
    const char* p = text ? text : "";
    // Only a capacity guess of one token per six characters; the list still grows when there are
    // more.
    tokens.reserve(std::strlen(p) / 6);
    while (*p) {
        const char c = *p;
        if (IsScriptSpace(c)) {
            emit(word);
            ++p;
        } else if (c == '/' && p[1] == '/') {
            // Ends a word that touches the comment. The newline is not skipped here; the next
            // round takes it as white space.
            emit(word);
            while (*p && *p != '\n') ++p;
        } else if (c == '"') {
            emit(word);
            // The token keeps its quotes, by which the classifier knows it. A string may span
            // lines and contain "//" or punctuation. Without a closing quote it runs to the end of
            // the text.
            const char* close = std::strchr(p + 1, '"');
            const char* stop = close ? close + 1 : p + std::strlen(p);
            std::string str(p, stop);
            emit(str);
            p = stop;
        } else if (std::strchr("(),{}/", c)) {
            emit(word);
            std::string single(1, c);
            emit(single);
            ++p;
        } else {
            // An equals sign does not split a word: it becomes a token of its own only when space
            // or another separator stands on both sides of it.
            word += c;
            ++p;
        }
    }
    // The last word has no separator after it when the text ends right there.
    emit(word);
    return tokens;
}

// The reference points into the token list, so it stays good after the cursor moves on, as long as
// the list itself is not changed.
const ScriptToken& CurrentToken(TokenIter cur, TokenIter end) {
    if (cur == end) throw ScriptError("Unexpected end-of-file.");
    return *cur;
}

void NextToken(TokenIter& cur, TokenIter end) {
    // Called for its end check alone; without it the cursor could step beyond the end.
    CurrentToken(cur, end);
    ++cur;
}

void ExpectToken(TokenIter& cur, TokenIter end, ScriptTokenKind kind, const char* message) {
    if (CurrentToken(cur, end).m_Kind != kind) throw ScriptError(message);
    NextToken(cur, end);
}

std::string UnexpectedTokenMessage(const ScriptToken& token, const char* block) {
    std::string message = "Unexpected \"" + token.m_strText + "\" in " + block + "!";
    if (message.size() > 255) message.resize(255);
    return message;
}

float DrawRange(float min, float max) {
    const float span = max - min;
    // Written as a negation so that a NaN span also returns min. A reversed range such as 5 to 2
    // gives 5 and draws nothing.
    if (!(span > 0.0f)) return min;
    return min + span * (static_cast<float>(g_RandomTable.Next()) * RANDOM_TABLE_SCALE);
}

plat::Vec3 DrawRange(const Vec3Range& r) {
    // The components are drawn one after another because each draw moves the shared table on:
    // another order would give other values. A component with equal bounds uses up no table entry.
    const float x = DrawRange(r.min.x, r.max.x);
    const float y = DrawRange(r.min.y, r.max.y);
    const float z = DrawRange(r.min.z, r.max.z);
    return {x, y, z};
}

plat::ColorValue DrawRange(const ColorRange& r) {
    const float red = DrawRange(r.min.r, r.max.r);
    const float green = DrawRange(r.min.g, r.max.g);
    const float blue = DrawRange(r.min.b, r.max.b);
    const float alpha = DrawRange(r.min.a, r.max.a);
    return {red, green, blue, alpha};
}

float ReadNumber(TokenIter& cur, TokenIter end) { return ReadNumberOr(cur, end, "Expecting a number value."); }

// A plain number becomes a range with equal bounds, which DrawRange later returns without a draw.
// The bounds of Random(...) are kept in the order written, not sorted.
FloatRange ReadRandomRange(TokenIter& cur, TokenIter end) {
    float value = 0.0f;
    const ScriptToken& token = CurrentToken(cur, end);
    if (TokenNumber(token, value)) {
        NextToken(cur, end);
        return {value, value};
    }
    if (token.m_Kind != TOKEN_RANDOM) throw ScriptError("Expecting either Random(...) or a number value.");
    NextToken(cur, end);
    ExpectToken(cur, end, TOKEN_OPEN_PAREN, "Expecting opening paren after Random keyword.");
    FloatRange range;
    range.min = ReadNumberOr(cur, end, "Expecting first number within Random(...).");
    ExpectToken(cur, end, TOKEN_COMMA, "Expecting comma within Random(...).");
    range.max = ReadNumberOr(cur, end, "Expecting second number within Random(...).");
    ExpectToken(cur, end, TOKEN_CLOSE_PAREN, "Missing close paren on Random(...).");
    return range;
}

// Each component may be a number or Random(...), so XYZ(1, Random(2,4), 0) gives min {1, 2, 0} and
// max {1, 4, 0}.
Vec3Range ReadXYZ(TokenIter& cur, TokenIter end) {
    ExpectToken(cur, end, TOKEN_XYZ, "Expecting XYZ(...)!");
    FloatRange parts[3];
    ReadComponents(cur, end, 3, "Expecting ( after XYZ!", "Vector components must be seperated by a comma.",
                   "Expecting ) to close vector.", [&](int i) { parts[i] = ReadRandomRange(cur, end); });
    return {{parts[0].min, parts[1].min, parts[2].min}, {parts[0].max, parts[1].max, parts[2].max}};
}

ColorRange ReadRGBA(TokenIter& cur, TokenIter end) {
    ExpectToken(cur, end, TOKEN_RGBA, "Expecting RGBA(...)!");
    FloatRange parts[4];
    ReadComponents(cur, end, 4, "Expecting ( after RGBA!", "Color components must be seperated by a comma.",
                   "Expecting ) to close vector.", [&](int i) { parts[i] = ReadRandomRange(cur, end); });
    return {{parts[0].min, parts[1].min, parts[2].min, parts[3].min},
            {parts[0].max, parts[1].max, parts[2].max, parts[3].max}};
}

// Fills row by row: the eighth number, i = 7, goes to row 1, column 3. Components are plain
// numbers; Random is not accepted.
plat::Matrix ReadMatrix(TokenIter& cur, TokenIter end) {
    ExpectToken(cur, end, TOKEN_MATRIX, "Expecting Mat(...)!");
    plat::Matrix m{};
    ReadComponents(cur, end, 16, "Expecting ( after Matrix!", "Matrix components must be seperated by a comma.",
                   "Expecting ) to close Matrix.", [&](int i) { m.m[i / 4][i % 4] = ReadNumber(cur, end); });
    return m;
}

int32_t ReadBlendMode(TokenIter& cur, TokenIter end) {
    const ScriptToken& token = CurrentToken(cur, end);
    if (token.m_Kind != TOKEN_BLEND_MODE_NAME) {
        throw ScriptError("Expecting alpha blend mode (D3DBLEND_ZERO, D3DBLEND_ONE, etc.).");
    }
    // The exact comparison works because the classifier has already upper-cased the text. It only
    // looked for D3DBLEND_ within the word, so a misspelt mode gets this far and ends at the error
    // below.
    for (const BlendModeName& mode : BLEND_MODES) {
        if (token.m_strText == mode.name) {
            NextToken(cur, end);
            return mode.value;
        }
    }
    throw ScriptError("Invalid alpha blending mode!");
}

// These are the kinds ReadTimeSpec accepts first; SO is absent as it counts only after FADE. A new
// specifier has to be added in both places.
bool StartsTimeSpec(ScriptTokenKind kind) {
    return kind == TOKEN_FADE || kind == TOKEN_AT || kind == TOKEN_INITIAL || kind == TOKEN_FINAL;
}

// The caller supplies the times that "initial" and "final" stand for. "fade so at Random(1,2)"
// gives the range 1 to 2 with bFade set; "final" alone gives fFinalTime twice with bFade clear.
TimeSpec ReadTimeSpec(TokenIter& cur, TokenIter end, float fInitialTime, float fFinalTime) {
    TimeSpec spec{{0.0f, 0.0f}, false};
    if (CurrentToken(cur, end).m_Kind == TOKEN_FADE) {
        NextToken(cur, end);
        ExpectToken(cur, end, TOKEN_SO, "Expecting \"so\" after \"fade\".");
        spec.bFade = true;
    }
    switch (CurrentToken(cur, end).m_Kind) {
        case TOKEN_AT:
            NextToken(cur, end);
            spec.range = ReadRandomRange(cur, end);
            return spec;
        case TOKEN_INITIAL:
            if (spec.bFade) throw ScriptError("Cannot use \"fade so\" modifier on \"initial\" times.");
            NextToken(cur, end);
            spec.range = {fInitialTime, fInitialTime};
            return spec;
        case TOKEN_FINAL:
            NextToken(cur, end);
            spec.range = {fFinalTime, fFinalTime};
            return spec;
        default:
            throw ScriptError("Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"");
    }
}

// Drops quotes anywhere in the text, not just at its ends.
std::string StripQuotes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"') out += c;
    }
    return out;
}

int32_t SaturatingInt(float value) {
    // Converting a NaN or an out-of-range float to an integer is undefined, so these cases go
    // first. As a float, 2147483647 rounds up to 2147483648, hence the >=; the next float below,
    // 2147483520, still fits. -2.9 becomes -2.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
