#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes a zip archive whose entries are stored without compression, the
// only kind the game's archive reader accepts. Sizes sit in the local
// headers (no data descriptors), so the reader can walk entry to entry.
class CZipWriter {
public:
    // Adds one entry; the name uses '/' between folders.
    void AddEntry(const std::string& name, const std::vector<uint8_t>& data);
    // Adds every regular file below a folder, named relative to it, in a
    // sorted order so that the same input always gives the same archive.
    bool AddFolder(const std::filesystem::path& folder);
    // Writes the archive to a temporary file and renames it into place.
    bool Write(const std::filesystem::path& path) const;

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct Entry {
        std::string m_Name;
        std::vector<uint8_t> m_Data;
    };
    std::vector<Entry> m_Entries;
};

uint32_t Crc32(const uint8_t* pData, size_t size);
