#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Asset.h"
#include "Core/StdInterface.h"

inline constexpr uint16_t SOUND_FORMAT_PCM = 1;

// The 18 bytes at the start of a WAV file's "fmt " chunk.
struct SoundFormat {
    uint16_t m_u16FormatTag = 0;
    uint16_t m_u16Channels = 0;
    uint32_t m_u32SamplesPerSec = 0;
    uint32_t m_u32AvgBytesPerSec = 0;
    uint16_t m_u16BlockAlign = 0;
    uint16_t m_u16BitsPerSample = 0;
    uint16_t m_u16ExtraSize = 0;
};

// The format in words for a log line: "format tag 3 (IEEE float), 2
// channels, 32 bits, 48000 samples per second".
std::string DescribeSoundFormat(const SoundFormat& format);

// Where the parts of a RIFF WAVE file lie, or why it cannot be read.
struct WaveLayout {
    SoundFormat m_Format;
    uint32_t m_u32DataOffset = 0;
    uint32_t m_u32DataSize = 0;
    std::string m_strError;  // empty when the file is sound
};

// Walks the chunks of a whole WAV file. Every chunk header and size is
// checked against the file's length; the last "fmt " and "data" chunks win.
WaveLayout ParseWave(const std::vector<uint8_t>& bytes);

// A WAV file in "Sounds.zip", named by a "SoundFile" block. m_bCreated: the
// block was read; m_bReady: the samples are loaded.
class CSoundFile : public CAsset, public CStdInterface {
public:
    ASSET_TYPE_NAME(CSoundFile)

    CSoundFile();
    ~CSoundFile() override;

    bool Reset() override;
    bool Release() override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    bool Verify() override;

    // Reads and parses the file; a file that is not a readable WAV file
    // ends the program with a message naming it.
    bool LoadData();
    void FreeData();
    uint32_t GetSampleDataSize() const { return m_bReady ? m_u32SampleDataSize : 0; }

    std::string m_strFileName;
    SoundFormat m_Format;
    std::vector<uint8_t> m_FileData;
    const uint8_t* m_pSampleData;
    uint32_t m_u32SampleDataSize;
};
