/*
 * Collects named byte blocks in memory and writes them as one uncompressed zip archive. AddFolder
 * reads files and passes them to AddEntry; Write then lays out the entries in the order they were
 * added. It fills two buffers side by side, one with local headers and data, the other with the
 * central directory, and joins them before the end record. Only the finished bytes go to disk,
 * through a temporary file, and Write leaves the entries as they are.
 */
#include "ZipWriter.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// 1 January 2000, 00:00: a fixed stamp keeps rebuilt archives byte-identical.
constexpr uint16_t DOS_TIME = 0;
// The year since 1980 sits from bit 9, the month from bit 5 and the day in the low bits: 10240 +
// 32 + 1 = 0x2821.
constexpr uint16_t DOS_DATE = ((2000 - 1980) << 9) | (1 << 5) | 1;

// Zip fields are little-endian, so bytes are pushed low first and the host's order does not
// matter.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Entry n is byte n shifted through eight steps of the bit-reversed CRC-32 polynomial. For n =
// 128, seven plain shifts leave 1 and the eighth gives 0xEDB88320. The table is built on the first
// call and shared afterwards.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

// Empty input gives 0, as the two inversions cancel, and pData is then not read.
uint32_t Crc32(const uint8_t* pData, size_t size) {
    const auto& table = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ pData[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Names are not compared, so adding one twice gives two entries.
void CZipWriter::AddEntry(const std::string& name, const std::vector<uint8_t>& data) {
    m_Entries.push_back({name, data});
}

// A missing folder counts as success and adds nothing. On a read failure the files already added
// stay in the list.
bool CZipWriter::AddFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true;  // nothing generated yet
    std::vector<fs::path> files;
    // The error_code forms end the loop on a failed step instead of throwing, so ec has to be
    // checked after it.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
        std::cerr << "ContentBuilder: cannot list " << folder << ": " << ec.message() << "\n";
        return false;
    }
    // Directory iteration has no set order, so without the sort the archive could differ between
    // machines.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "ContentBuilder: cannot read " << file << "\n";
            return false;
        }
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // generic_string gives '/' on Windows too, as entry names need.
        AddEntry(fs::relative(file, folder).generic_string(), data);
    }
    return true;
}

bool CZipWriter::Write(const fs::path& path) const {
    std::vector<uint8_t> out;
    std::vector<uint8_t> central;
    for (const auto& entry : m_Entries) {
        // Store-only zips without the 64-bit extension cap every size and
        // offset at 32 bits, and names at 16.
        if (entry.m_Data.size() > 0xFFFFFFFFu || entry.m_Name.size() > 0xFFFF ||
            out.size() > 0xFFFFFFFFu - 30 - entry.m_Name.size() - entry.m_Data.size()) {
            std::cerr << "ContentBuilder: entry too large for a zip: " << entry.m_Name << "\n";
            return false;
        }
        // Taken before the header is appended, so it points at the header's first byte; the
        // directory record below stores it.
        const uint32_t offset = uint32_t(out.size());
        const uint32_t size = uint32_t(entry.m_Data.size());
        const uint32_t crc = Crc32(entry.m_Data.data(), entry.m_Data.size());
        const uint16_t nameLen = uint16_t(entry.m_Name.size());

        Put32(out, 0x04034B50);  // local file header
        Put16(out, 20);          // version needed
        Put16(out, 0);           // flags: sizes are in this header
        Put16(out, 0);           // stored
        Put16(out, DOS_TIME);
        Put16(out, DOS_DATE);
        Put32(out, crc);
        // Compressed and uncompressed size, equal because the data is stored as it is.
        Put32(out, size);
        Put32(out, size);
        Put16(out, nameLen);
        Put16(out, 0);  // no extra field
        out.insert(out.end(), entry.m_Name.begin(), entry.m_Name.end());
        out.insert(out.end(), entry.m_Data.begin(), entry.m_Data.end());

        // The directory repeats the local header's fields, and readers may use either copy, so a
        // change to one must be made in both.
        Put32(central, 0x02014B50);  // central directory header
        Put16(central, 20);          // made by
        Put16(central, 20);          // needed
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, DOS_TIME);
        Put16(central, DOS_DATE);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, nameLen);
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central.insert(central.end(), entry.m_Name.begin(), entry.m_Name.end());
    }
    // The end record holds the entry count in 16 bits, where 65536 would read as 0, and the
    // directory's offset in 32.
    if (m_Entries.size() > 0xFFFF || out.size() > 0xFFFFFFFFu - central.size()) {
        std::cerr << "ContentBuilder: too many entries for " << path << "\n";
        return false;
    }
    // Must be read before the directory is appended, or it would point past it.
    const uint32_t centralOffset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054B50);  // end of central directory
    // Both disk numbers are 0 for a single-file archive; the count then appears twice, for this
    // disk and in total.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint16_t(m_Entries.size()));
    Put16(out, uint16_t(m_Entries.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, centralOffset);
    // No archive comment, so the end record is the last 22 bytes. With no entries it is the whole
    // file.
    Put16(out, 0);

    fs::path temp = path;
    // Appends to the full name, as in pack.zip.tmp, which keeps the file in the target's folder so
    // the rename need not cross file systems.
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, as Windows generally refuses to
        // rename an open file.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()))) {
            std::cerr << "ContentBuilder: cannot write " << temp << "\n";
            return false;
        }
    }
    std::error_code ec;
    // Replaces an existing archive. A write error has returned by now, leaving the old one in
    // place.
    fs::rename(temp, path, ec);
    if (ec) {
        std::cerr << "ContentBuilder: cannot rename " << temp << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}
