#include "Core/PackedFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Application/FatalError.h"
#include "Platform/Files.h"

CPackedFile g_GraphicsPack;
CPackedFile g_MeshesPack;
CPackedFile g_SoundsPack;

namespace {

constexpr uint32_t LOCAL_HEADER_SIGNATURE = 0x04034B50;  // "PK\3\4"
constexpr uint64_t LOCAL_HEADER_SIZE = 30;
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;
// A size field of all ones says the real size is in a zip64 extra field.
constexpr uint32_t ZIP64_SIZE = 0xFFFFFFFF;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Read32(const uint8_t* p) { return static_cast<uint32_t>(Read16(p)) | (static_cast<uint32_t>(Read16(p + 2)) << 16); }

std::string LowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

// Reads exactly count bytes at offset; false on any short read.
bool ReadAt(std::ifstream& in, uint64_t u64Offset, char* pOut, uint64_t u64Count) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(u64Offset));
    in.read(pOut, static_cast<std::streamsize>(u64Count));
    return in && static_cast<uint64_t>(in.gcount()) == u64Count;
}

std::optional<uint64_t> RegularFileSize(const std::string& strHostPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(strHostPath, ec)) {
        return std::nullopt;
    }
    uint64_t u64Size = std::filesystem::file_size(strHostPath, ec);
    if (ec) {
        return std::nullopt;
    }
    return u64Size;
}

}  // namespace

CPackedFile::CPackedFile() { Close(); }

void CPackedFile::Close() {
    m_strPath.clear();
    m_bOpen = 0;
    m_Directory.clear();
}

bool CPackedFile::Open(const std::string& strPath) {
    Close();
    m_strPath = strPath;
    std::optional<std::string> host = plat::ResolvePath(strPath);
    std::optional<uint64_t> u64Measured = host ? RegularFileSize(*host) : std::nullopt;
    if (!u64Measured) {
        return true;
    }
    std::ifstream in(*host, std::ios::binary);
    if (!in) {
        return true;
    }
    const uint64_t u64FileSize = *u64Measured;

    // Every field comes from the file, so each is checked against the
    // archive's real length in 64 bits before it is believed: a header that
    // lies can neither point past the end nor wrap around.
    const char* szPath = m_strPath.c_str();
    uint64_t u64Offset = 0;
    while (u64Offset < u64FileSize) {
        uint8_t header[LOCAL_HEADER_SIZE];
        const uint64_t u64Left = u64FileSize - u64Offset;
        if (u64Left < 4 || !ReadAt(in, u64Offset, reinterpret_cast<char*>(header), 4) ||
            Read32(header) != LOCAL_HEADER_SIGNATURE) {
            break;  // the central directory, or whatever follows the last entry
        }
        if (u64Left < LOCAL_HEADER_SIZE ||
            !ReadAt(in, u64Offset, reinterpret_cast<char*>(header), LOCAL_HEADER_SIZE)) {
            FatalError("Error reading packed file <%s> - entry at offset %llu runs past the end of the file", szPath,
                       static_cast<unsigned long long>(u64Offset));
        }
        const uint16_t u16Flags = Read16(header + 6);
        const uint16_t u16Method = Read16(header + 8);
        const uint32_t u32Size = Read32(header + 18);
        const uint16_t u16NameLength = Read16(header + 26);
        const uint16_t u16ExtraLength = Read16(header + 28);
        if (u16Method != 0) {
            FatalError("Error reading packed file <%s> - compression must be store only", szPath);
        }
        if (u16Flags & FLAG_DATA_DESCRIPTOR) {
            // The header's size field is then 0 or a guess, and the real size
            // only follows the data: the entry cannot be found by walking.
            FatalError("Error reading packed file <%s> - entry at offset %llu keeps its sizes after the data, "
                       "which is not supported",
                       szPath, static_cast<unsigned long long>(u64Offset));
        }
        if (u32Size == ZIP64_SIZE) {
            FatalError("Error reading packed file <%s> - entry at offset %llu is stored in zip64 form, which is not "
                       "supported",
                       szPath, static_cast<unsigned long long>(u64Offset));
        }
        const uint64_t u64DataOffset = u64Offset + LOCAL_HEADER_SIZE + u16NameLength + u16ExtraLength;
        const uint64_t u64DataEnd = u64DataOffset + u32Size;
        std::string strName(u16NameLength, '\0');
        if (u64DataEnd > u64FileSize || !ReadAt(in, u64Offset + LOCAL_HEADER_SIZE, strName.data(), u16NameLength)) {
            FatalError("Error reading packed file <%s> - entry at offset %llu runs past the end of the file", szPath,
                       static_cast<unsigned long long>(u64Offset));
        }
        if (u64DataOffset > UINT32_MAX) {
            FatalError("Error reading packed file <%s> - entry at offset %llu lies beyond the first 4 GB", szPath,
                       static_cast<unsigned long long>(u64Offset));
        }
        strName.resize(std::min(strName.size(), strName.find('\0')));
        m_Directory.emplace(LowerAscii(strName), PackedFileEntry{u32Size, static_cast<uint32_t>(u64DataOffset)});
        u64Offset = u64DataEnd;
    }
    m_bOpen = 1;
    return true;
}

std::string CPackedFile::MakeLoosePath(const std::string& strName) const {
    std::string strFolder = m_strPath.substr(0, m_strPath.find('.', 1));
    std::string strFile = strName;
    std::replace(strFile.begin(), strFile.end(), '/', '\\');
    return ".\\" + strFolder + "\\" + strFile;
}

std::optional<std::vector<uint8_t>> CPackedFile::ReadLooseFile(const std::string& strName) const {
    // Names come from content scripts and mesh files; one that climbs out
    // of the archive's folder is never looked for on disk.
    // Sizes are 32 bits wide, as in the archive; a larger file is refused by
    // its size before it is read.
    std::vector<uint8_t> bytes;
    if (!plat::IsSafeContentPath(strName) ||
        plat::ReadWholeFile(MakeLoosePath(strName), UINT32_MAX, bytes) != plat::ReadResult::Read) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> CPackedFile::ReadArchivedFile(const std::string& strName) const {
    auto it = m_Directory.find(LowerAscii(strName));
    if (it == m_Directory.end()) {
        return std::nullopt;
    }
    std::optional<std::string> host = plat::ResolvePath(m_strPath);
    if (!host) {
        return std::nullopt;
    }
    std::ifstream in(*host, std::ios::binary);
    std::vector<uint8_t> bytes(it->second.m_u32Size);
    // The archive may have changed since it was indexed; a short read gives
    // nothing rather than a half-filled file.
    if (!in || !ReadAt(in, it->second.m_u32Offset, reinterpret_cast<char*>(bytes.data()), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

std::vector<uint8_t> CPackedFile::GetFile(const std::string& strName) const {
    std::optional<std::vector<uint8_t>> bytes = ReadLooseFile(strName);
    if (!bytes && m_bOpen) {
        bytes = ReadArchivedFile(strName);
    }
    if (!bytes) {
        FatalError("CPackedFile::GetFile: failed to open file <%s>", strName.c_str());
    }
    return std::move(*bytes);
}

uint32_t CPackedFile::GetFileSize(const std::string& strName) const {
    // The same choice as GetFile: a loose file that cannot be read does not
    // hide the archived copy, so size and data never come from two sources.
    if (plat::IsSafeContentPath(strName)) {
        std::optional<std::string> host = plat::ResolvePath(MakeLoosePath(strName));
        std::optional<uint64_t> u64Size = host ? RegularFileSize(*host) : std::nullopt;
        if (u64Size && *u64Size <= UINT32_MAX && std::ifstream(*host, std::ios::binary)) {
            return static_cast<uint32_t>(*u64Size);
        }
    }
    if (m_bOpen) {
        auto it = m_Directory.find(LowerAscii(strName));
        if (it != m_Directory.end()) {
            return it->second.m_u32Size;
        }
    }
    return 0;
}
