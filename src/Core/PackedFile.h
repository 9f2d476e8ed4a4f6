#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Where one archived file lies inside its archive.
struct PackedFileEntry {
    uint32_t m_u32Size = 0;    // stored size, which for a stored entry is the file's size
    uint32_t m_u32Offset = 0;  // from the start of the archive to the first data byte
};

// One store-only zip archive. Opening indexes the local headers once; every
// read then opens the archive again, seeks and reads the entry whole. A loose
// file in a folder named after the archive ("Graphics.zip" ->
// .\Graphics\...) always wins over the archived copy, so single files can be
// replaced without rebuilding an archive.
class CPackedFile {
public:
    CPackedFile();

    // Always true. A missing archive is no error: it stays closed and only
    // loose files are served. A compressed, truncated or otherwise malformed
    // entry ends the program.
    bool Open(const std::string& strPath);
    void Close();

    // The file's bytes, loose copy first; ends the program when neither the
    // loose file nor the archive has it. The size of the returned bytes is
    // the file's size, so callers need no separate size request.
    std::vector<uint8_t> GetFile(const std::string& strName) const;
    // The size GetFile would return, from the same source; 0 when neither
    // has the file.
    uint32_t GetFileSize(const std::string& strName) const;

    // ".\<archive name up to its first dot>\<name>", "/" turned into "\".
    std::string MakeLoosePath(const std::string& strName) const;
    std::optional<std::vector<uint8_t>> ReadLooseFile(const std::string& strName) const;
    std::optional<std::vector<uint8_t>> ReadArchivedFile(const std::string& strName) const;

    std::string m_strPath;
    uint8_t m_bOpen = 0;
    std::map<std::string, PackedFileEntry> m_Directory;  // lower-cased names
};

extern CPackedFile g_GraphicsPack;
extern CPackedFile g_MeshesPack;
extern CPackedFile g_SoundsPack;
