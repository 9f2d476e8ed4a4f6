/*
 * Decodes a message front to back, with Take as the one place that moves the cursor. Once the bad
 * flag is set nothing here clears it, and later reads give neutral values without advancing.
 */
#include "Networking/NetMessageReader.h"

#include <cmath>
#include <cstring>

const uint8_t* CNetMessageReader::Take(size_t uLength) {
    // Comparing with what remains avoids a sum that could overflow. With 10 bytes and the cursor
    // at 8, a ReadU32 fails and the cursor stays at 8; a ReadU8 after it fails too, though 2 bytes
    // are left.
    if (m_bBad || uLength > Remaining()) {
        m_bBad = true;
        return nullptr;
    }
    const uint8_t* bytes = m_pData + m_uPosition;
    m_uPosition += uLength;
    return bytes;
}

uint8_t CNetMessageReader::ReadU8() {
    const uint8_t* bytes = Take(1);
    return bytes ? bytes[0] : 0;
}

uint16_t CNetMessageReader::ReadU16() {
    const uint8_t* bytes = Take(2);
    return bytes ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : 0;
}

uint32_t CNetMessageReader::ReadU32() {
    const uint8_t* bytes = Take(4);
    if (!bytes) return 0;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

float CNetMessageReader::ReadFloat() {
    const uint32_t bits = ReadU32();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return Require(std::isfinite(value)) ? value : 0.0f;
}

uint8_t CNetMessageReader::ReadU8InRange(uint8_t u8Lowest, uint8_t u8Highest) {
    const uint8_t value = ReadU8();
    // A failed read gives 0, which may lie in the range, but Require still refuses it. The 0
    // returned can be below u8Lowest.
    return Require(value >= u8Lowest && value <= u8Highest) ? value : 0;
}

std::string CNetMessageReader::ReadString(size_t uLength) {
    if (!Require(uLength > 0)) return std::string();
    const uint8_t* bytes = Take(uLength);
    if (!bytes || !Require(bytes[uLength - 1] == 0)) return std::string();
    // The text ends at its first 0, which the check above says exists.
    return std::string(reinterpret_cast<const char*>(bytes));
}

void CNetMessageReader::Skip(size_t uLength) { Take(uLength); }

bool CNetMessageReader::Require(bool bOk) {
    if (!bOk) m_bBad = true;
    return bOk && !m_bBad;
}
