#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builds zip archives byte by byte for tests and benchmarks, including the
// broken ones a reader must refuse: every header field can be set by hand.
// Header-only so that the benchmarks, which do not link the test support
// library, can use it too.
struct ZipTestEntry {
    explicit ZipTestEntry(std::string strName, std::string strData = "")
        : m_strName(std::move(strName)), m_strData(std::move(strData)) {}
    ZipTestEntry& Method(uint16_t u16Method) { m_u16Method = u16Method; return *this; }
    ZipTestEntry& Flags(uint16_t u16Flags) { m_u16Flags = u16Flags; return *this; }
    ZipTestEntry& Extra(std::string strExtra) { m_strExtra = std::move(strExtra); return *this; }
    ZipTestEntry& HeaderSize(uint32_t u32Size) { m_u32HeaderSize = u32Size; return *this; }

    std::string m_strName;
    std::string m_strData;
    uint16_t m_u16Method = 0;  // 0 stored, 8 deflated
    uint16_t m_u16Flags = 0;   // bit 3: sizes follow the data
    std::string m_strExtra;
    std::optional<uint32_t> m_u32HeaderSize;  // a size field that lies
};

namespace zip_test_detail {
inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace zip_test_detail

// The local headers and data of every entry, then (unless asked not to) the
// central directory and its end record, as an archiver writes them.
inline std::string MakeZip(const std::vector<ZipTestEntry>& entries, bool bCentralDirectory = true) {
    using zip_test_detail::Put16;
    using zip_test_detail::Put32;
    std::string out;
    std::string central;
    for (const ZipTestEntry& e : entries) {
        const uint32_t u32Offset = static_cast<uint32_t>(out.size());
        const uint32_t u32Size = e.m_u32HeaderSize.value_or(static_cast<uint32_t>(e.m_strData.size()));
        Put32(out, 0x04034B50);
        Put16(out, 10);  // version needed
        Put16(out, e.m_u16Flags);
        Put16(out, e.m_u16Method);
        Put32(out, 0);  // time and date
        Put32(out, 0);  // CRC-32, which the game never tests
        Put32(out, u32Size);
        Put32(out, u32Size);
        Put16(out, static_cast<uint32_t>(e.m_strName.size()));
        Put16(out, static_cast<uint32_t>(e.m_strExtra.size()));
        out += e.m_strName;
        out += e.m_strExtra;
        out += e.m_strData;

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 10);
        Put16(central, e.m_u16Flags);
        Put16(central, e.m_u16Method);
        Put32(central, 0);
        Put32(central, 0);
        Put32(central, u32Size);
        Put32(central, u32Size);
        Put16(central, static_cast<uint32_t>(e.m_strName.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, u32Offset);
        central += e.m_strName;
    }
    if (bCentralDirectory) {
        const uint32_t u32CentralOffset = static_cast<uint32_t>(out.size());
        out += central;
        Put32(out, 0x06054B50);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, static_cast<uint32_t>(entries.size()));
        Put16(out, static_cast<uint32_t>(entries.size()));
        Put32(out, static_cast<uint32_t>(central.size()));
        Put32(out, u32CentralOffset);
        Put16(out, 0);
    }
    return out;
}
