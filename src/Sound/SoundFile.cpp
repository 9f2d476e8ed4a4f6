/*
 * Locates the samples inside a WAV file and keeps them in memory while voices are filled. Init
 * takes just the names from a script block; LoadData later fetches the bytes from g_SoundsPack,
 * has ParseWave find the format and the samples, and points m_pSampleData into m_FileData.
 * FreeData drops the bytes and the ready flag but leaves the object created, so LoadData can run
 * again. The byte readers do no bounds checks of their own, so ParseWave compares sizes with the
 * file's length before it calls them.
 */
#include "Sound/SoundFile.h"

#include <cstring>

#include "Application/FatalError.h"
#include "Core/DataBuffer.h"
#include "Core/PackedFile.h"

namespace {

// Low byte first, as WAV files store numbers: the bytes 0x44 0xAC give 0xAC44, or 44100. Building
// the value from single bytes works at any alignment and on any host byte order. The caller makes
// sure that at + 1 is inside the vector.
uint16_t ReadU16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(ReadU16(bytes, at)) | (static_cast<uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

bool IdIs(const std::vector<uint8_t>& bytes, size_t at, const char* id) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// The file header is "RIFF", a 32-bit size and "WAVE"; each chunk header is a 4-byte id and a
// 32-bit size. The size in the file header is not read, as the real length of the bytes bounds the
// walk.
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kPcmFormatSize = 16;

// The tags other programs write most; any other is given by its number
// alone.
const char* FormatTagName(uint16_t tag) {
    switch (tag) {
        case 0x0001: return "PCM";
        case 0x0002: return "ADPCM";
        case 0x0003: return "IEEE float";
        case 0x0006: return "A-law";
        case 0x0007: return "mu-law";
        case 0x0011: return "ADPCM";
        case 0x0055: return "MP3";
        case 0xFFFE: return "extensible";
        // Null makes DescribeSoundFormat leave out the bracketed name.
        default: return nullptr;
    }
}

}  // namespace

std::string DescribeSoundFormat(const SoundFormat& format) {
    std::string text = "format tag " + std::to_string(format.m_u16FormatTag);
    if (const char* name = FormatTagName(format.m_u16FormatTag)) text += std::string(" (") + name + ")";
    return text + ", " + std::to_string(format.m_u16Channels) + (format.m_u16Channels == 1 ? " channel, " : " channels, ") +
           std::to_string(format.m_u16BitsPerSample) + " bits, " + std::to_string(format.m_u32SamplesPerSec) +
           " samples per second";
}

WaveLayout ParseWave(const std::vector<uint8_t>& bytes) {
    WaveLayout layout;
    const size_t n = bytes.size();
    if (n < kRiffHeaderSize || !IdIs(bytes, 0, "RIFF") || !IdIs(bytes, 8, "WAVE")) {
        layout.m_strError = "not a RIFF WAVE file";
        return layout;
    }
    bool bFormat = false;
    bool bData = false;
    size_t fmtAt = 0;
    uint32_t fmtSize = 0;
    size_t offset = kRiffHeaderSize;
    // With a 16-byte "fmt " chunk followed by 1000 bytes of "data", offset goes 12, 36, 1044 and
    // the samples start at 44. The test is "less than" because a missing last pad byte takes
    // offset to n + 1.
    while (offset < n) {
        if (n - offset < kChunkHeaderSize) {
            layout.m_strError = "a chunk header is cut off at offset " + std::to_string(offset);
            return layout;
        }
        const uint32_t size = ReadU32(bytes, offset + 4);
        const size_t dataAt = offset + kChunkHeaderSize;
        // The header check above guarantees dataAt <= n, so this subtraction cannot wrap, whereas
        // dataAt + size could where size_t has 32 bits.
        if (size > n - dataAt) {
            layout.m_strError = "the chunk at offset " + std::to_string(offset) + " runs past the end of the file";
            return layout;
        }
        if (IdIs(bytes, offset, "fmt ")) {
            bFormat = true;
            fmtAt = dataAt;
            fmtSize = size;
        } else if (IdIs(bytes, offset, "data")) {
            bData = true;
            layout.m_u32DataOffset = static_cast<uint32_t>(dataAt);
            layout.m_u32DataSize = size;
        }
        // Chunks are padded to an even length; the last pad byte may be missing.
        offset = dataAt + size + (size & 1u);
    }
    if (!bFormat) {
        layout.m_strError = "it has no \"fmt \" chunk";
        return layout;
    }
    if (!bData) {
        layout.m_strError = "it has no \"data\" chunk";
        return layout;
    }
    // The fields read below end at byte 16 of the chunk, so a shorter one could send the reads
    // past its end.
    if (fmtSize < kPcmFormatSize) {
        layout.m_strError = "its \"fmt \" chunk is too short";
        return layout;
    }
    SoundFormat& format = layout.m_Format;
    format.m_u16FormatTag = ReadU16(bytes, fmtAt);
    format.m_u16Channels = ReadU16(bytes, fmtAt + 2);
    format.m_u32SamplesPerSec = ReadU32(bytes, fmtAt + 4);
    format.m_u32AvgBytesPerSec = ReadU32(bytes, fmtAt + 8);
    format.m_u16BlockAlign = ReadU16(bytes, fmtAt + 12);
    format.m_u16BitsPerSample = ReadU16(bytes, fmtAt + 14);
    // A plain 16-byte PCM chunk has no extra-size field.
    format.m_u16ExtraSize = fmtSize >= kPcmFormatSize + 2 ? ReadU16(bytes, fmtAt + 16) : 0;
    return layout;
}

CSoundFile::CSoundFile() { Reset(); }
CSoundFile::~CSoundFile() { Release(); }

bool CSoundFile::Reset() {
    m_strName.clear();
    m_u32AssetType = 0;
    m_strFileName.clear();
    m_Format = SoundFormat{};
    m_FileData.clear();
    m_pSampleData = nullptr;
    m_u32SampleDataSize = 0;
    return CStdInterface::Reset();
}

bool CSoundFile::Release() {
    FreeData();
    Reset();
    return true;
}

// Does not open the WAV file, so an unreadable one shows up only in LoadData.
bool CSoundFile::Init(CDataBuffer& buffer) {
    if (m_bCreated) {
        return false;
    }
    Reset();
    if (!buffer.IsKeyword("SoundFile")) {
        return false;
    }
    m_strName = buffer.GetString();
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) {
        return false;
    }
    m_bCreated = 1;
    return true;
}

bool CSoundFile::ParseKeywords(CDataBuffer& buffer) {
    if (buffer.IsKeyword("Filename")) {
        m_strFileName = buffer.GetString();
        return true;
    }
    return CAsset::ParseKeywords(buffer);
}

bool CSoundFile::Verify() { return CAsset::Verify() && !m_strFileName.empty(); }

bool CSoundFile::LoadData() {
    if (!m_bCreated) {
        return false;
    }
    FreeData();
    std::vector<uint8_t> bytes = g_SoundsPack.GetFile(m_strFileName);
    // Empty data needs no test of its own: it fails ParseWave's first length check and is reported
    // as not a RIFF WAVE file.
    const WaveLayout layout = ParseWave(bytes);
    if (!layout.m_strError.empty()) {
        FatalError("Unable to read sound file <%s>: %s", m_strFileName.c_str(), layout.m_strError.c_str());
    }
    m_FileData = std::move(bytes);
    m_Format = layout.m_Format;
    // Taken after the move, from the vector that now owns the bytes. Changing m_FileData later
    // would leave this pointer dangling, which is why FreeData clears both together.
    m_pSampleData = m_FileData.data() + layout.m_u32DataOffset;
    m_u32SampleDataSize = layout.m_u32DataSize;
    m_bReady = 1;
    return true;
}

void CSoundFile::FreeData() {
    m_FileData.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    m_FileData.shrink_to_fit();
    m_pSampleData = nullptr;
    m_u32SampleDataSize = 0;
    m_bReady = 0;
}
