/*
 * Chunks are appended in call order to one body string, and Build wraps that body in the RIFF
 * header, so calls chain and their order is the file's layout.
 */
#pragma once
#include <cstdint>
#include <string>

// Builds WAV files chunk by chunk, including malformed ones.
class WaveBuilder {
public:
    WaveBuilder& Chunk(const std::string& id, const std::string& body, bool pad = true) {
        // The size field holds the unpadded length: "xyz" is stored as 3 although its pad byte
        // makes the body take 4.
        m_Body += id + U32(static_cast<uint32_t>(body.size())) + body;
        if (pad && body.size() % 2 == 1) {
            m_Body += '\0';
        }
        return *this;
    }
    WaveBuilder& Fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1) {
        const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
        return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * block) + U16(block) + U16(bits));
    }
    WaveBuilder& Data(const std::string& samples) { return Chunk("data", samples); }
    WaveBuilder& Raw(const std::string& bytes) {
        m_Body += bytes;
        return *this;
    }
    // The RIFF size leaves out its own 8-byte prefix but counts "WAVE": with a 24-byte fmt and a
    // 14-byte data chunk it is 42 in a 50-byte file.
    std::string Build() const { return "RIFF" + U32(static_cast<uint32_t>(m_Body.size() + 4)) + "WAVE" + m_Body; }

    static std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
    static std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v & 0xFFFF)) + U16(static_cast<uint16_t>(v >> 16)); }

private:
    std::string m_Body;
};
