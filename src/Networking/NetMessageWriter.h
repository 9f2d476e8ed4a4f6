#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Builds one outgoing message in a buffer, little-endian. The longest message
// the game sends is far shorter than the send buffer, so lengths go unchecked.
class CNetMessageWriter {
public:
    explicit CNetMessageWriter(uint8_t* pBuffer) : m_pBuffer(pBuffer), m_uLength(0) {}

    void PutU8(uint8_t u8Value) { m_pBuffer[m_uLength++] = u8Value; }
    void PutU16(uint16_t u16Value) {
        PutU8(static_cast<uint8_t>(u16Value));
        PutU8(static_cast<uint8_t>(u16Value >> 8));
    }
    void PutU32(uint32_t u32Value) {
        PutU16(static_cast<uint16_t>(u32Value));
        PutU16(static_cast<uint16_t>(u32Value >> 16));
    }
    void PutFloat(float fValue) {
        uint32_t u32Bits;
        std::memcpy(&u32Bits, &fValue, sizeof(u32Bits));
        PutU32(u32Bits);
    }
    // Bytes no receiver reads, sent as 0.
    void PutZeros(size_t uCount) {
        std::memset(m_pBuffer + m_uLength, 0, uCount);
        m_uLength += uCount;
    }
    // The text cut to uMaxLength, its 0 after it.
    void PutText(const std::string& strText, size_t uMaxLength) {
        const size_t uLength = std::min(strText.size(), uMaxLength);
        std::memcpy(m_pBuffer + m_uLength, strText.data(), uLength);
        m_uLength += uLength;
        PutU8(0);
    }
    // Writes over a byte already written (a count known only at the end).
    void SetAt(size_t uOffset, uint8_t u8Value) { m_pBuffer[uOffset] = u8Value; }

    size_t Length() const { return m_uLength; }
    const uint8_t* Data() const { return m_pBuffer; }

private:
    uint8_t* m_pBuffer;
    size_t m_uLength;
};
