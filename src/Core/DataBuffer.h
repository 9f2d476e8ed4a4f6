#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/StdInterface.h"
#include "Platform/Files.h"

// The keyword-script reader. Open reads and tokenises the whole file at
// once; the tokens are then handed out one at a time through keyword tests
// and typed getters that all work in place on one buffer.
//
// Grammar: a separator (unless quoted) or a line feed ends a token; a
// single-character token stands alone; ';' starts a comment to the end of
// the line, even inside quotes; '"' switches quoting; "`n" is a line feed
// inside a token. Runs of separators give no empty tokens.
//
// Past the last token the reader is at its end: the current token reads as
// empty, and further advances stay there.
class CDataBuffer : public CStdInterface {
public:
    CDataBuffer();
    ~CDataBuffer() override;
    CDataBuffer(const CDataBuffer&) = default;
    CDataBuffer& operator=(const CDataBuffer&) = default;

    bool Reset() override;
    bool Release() override;

    // Characters that form tokens of their own; before Open.
    void AddSingleCharTokens(const std::string& chars);
    // False when already open or the file cannot be read. Position on the
    // first token, end flag clear, even for a file without tokens.
    bool Open(const std::string& path, const std::string& separators);
    // Open for a file kind with a size limit of its own, below the scripts'
    // one; the file's size is checked before it is read. Tells a missing
    // file from one that is too large or cannot be read; Failed when
    // already open.
    plat::ReadResult OpenWithLimit(const std::string& path, const std::string& separators, uint64_t u64MaxBytes);
    // Open on text already read (CR LF already made LF); false when already
    // open.
    bool OpenText(const std::string& text, const std::string& separators);

    // The current token; stays valid while the reader holds its data.
    const char* GetToken() const { return m_Data.data() + m_u32Position; }
    void Advance();
    // To the previous token's first byte; fatal "Buffer Overrun <...>" on
    // the first token.
    void StepBack();
    bool IsEnd() const { return m_bEnd != 0; }

    // Compares the current token without regard to case; on a match, moves
    // on. NotKeyword is its negation with the same movement.
    bool IsKeyword(const char* keyword);
    bool NotKeyword(const char* keyword);

    // Each getter reads the current token, then moves on.
    std::string GetString();
    // Unsigned 32 bits: "b101" binary, "0x1F" hex, "017" octal, else
    // decimal; a minus negates modulo 2^32 ("-1" is 4294967295), values
    // past 32 bits saturate, no digits give 0.
    uint32_t GetInt();
    uint16_t GetWord();
    uint8_t GetByte();
    // Signed decimal with optional sign; saturates at the 32-bit limits.
    int32_t GetSignedInt();
    // Decimal point is always '.', whatever the locale.
    float GetFloat();
    char GetChar();
    // "True"/"False" (any case) or a token starting with 1 or 0; anything
    // else is fatal. GetBool does not move, ReadBool does.
    bool GetBool();
    bool ReadBool();
    // Numbers the file's distinct tokens (case ignored) 0, 1, 2, ... in
    // order of first appearance.
    int32_t GetSymbol();

private:
    struct Symbol {
        std::string m_strName;
        int32_t m_s32Value;
    };

    void Tokenise(const std::string& text);

    // Tokens one after another, each ended by a zero byte, then one more
    // zero byte, so the position at the end reads as an empty token.
    std::vector<char> m_Data;
    uint8_t m_bEnd;
    uint32_t m_u32DataSize;
    uint32_t m_u32Position;
    std::vector<Symbol> m_Symbols;
    std::string m_strSeparators;
    std::string m_strSingleChars;
};

// The float at the start of the text by the old C library's rules (sign,
// digits, decimal point, exponent; no "nan", "inf" or hex), read in the C
// locale; 0 when it starts with no digits.
float ParseFloat(const char* text);
