#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A cursor over the bytes of one whole message from a peer. Nothing a peer
// sends is trusted: a read past the message's end, a float that is not
// finite, a string that does not end where its length says, or a value that
// fails a range check gives a neutral value (0, 0.0, "") and marks the
// message bad. A bad message is dropped whole and its sender disconnected,
// so a handler may read on after a failed read and check once at the end.
class CNetMessageReader {
public:
    CNetMessageReader(const uint8_t* pData, size_t uLength)
        : m_pData(pData), m_uLength(uLength), m_uPosition(0), m_bBad(false) {}

    uint8_t ReadU8();
    // Little-endian.
    uint16_t ReadU16();
    uint32_t ReadU32();
    float ReadFloat();
    // A byte from u8Lowest to u8Highest.
    uint8_t ReadU8InRange(uint8_t u8Lowest, uint8_t u8Highest);
    // uLength bytes holding a text and its terminating 0 in the last byte; a
    // length of 0 is bad.
    std::string ReadString(size_t uLength);
    void Skip(size_t uLength);
    // Marks the message bad unless bOk holds; true while the message is good.
    bool Require(bool bOk);

    bool IsBad() const { return m_bBad; }
    size_t Position() const { return m_uPosition; }
    size_t Remaining() const { return m_uLength - m_uPosition; }
    size_t Length() const { return m_uLength; }
    const uint8_t* Data() const { return m_pData; }

private:
    // The next uLength bytes, or nullptr (and bad) when the message is shorter.
    const uint8_t* Take(size_t uLength);

    const uint8_t* m_pData;
    size_t m_uLength;
    size_t m_uPosition;
    bool m_bBad;
};
