#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CDataBuffer;

// Both files the game keeps for the player between runs ("config.ini" and
// "Quorvex.dat") are written by the game at well under a kilobyte; the limit
// leaves room for hand edits and long names, and refuses by its size alone a
// file that cannot be one of them.
inline constexpr uint64_t SAVED_FILE_MAX_BYTES = 64 * 1024;
// A damaged file is kept under its own name followed by this.
inline constexpr const char* DAMAGED_FILE_SUFFIX = ".bad";

// One of those files, as start-up found it. Both are read leniently: what
// the file does not give soundly keeps its default. A file that is there but
// cannot be read whole is damaged: the log says so once, and the save that
// replaces it first keeps it aside (<name>.bad, replaced each time), so the
// player can recover it by hand. A missing file is a first run, not damage.
// The game ends each file with a mark of its own; one that ends otherwise
// was cut short, and its unfinished last part is not read. Something other
// than a plain file under the name (a FIFO, a folder) is reported, never
// read and never replaced.
class CSavedFile {
public:
    // pszKind names the file in log lines ("settings file"); the game ends
    // the file with one of pszEnds, and pszPart names what comes before one
    // ("line"); with bReadCutPart the unfinished part is still read (a
    // number cut short is still a number), else it is dropped.
    explicit CSavedFile(const char* pszKind, const char* pszEnds = "\n", const char* pszPart = "line",
                        bool bReadCutPart = false)
        : m_pszKind(pszKind), m_pszEnds(pszEnds), m_pszPart(pszPart), m_bReadCutPart(bReadCutPart) {}

    // Removes the temporaries a killed save left beside the file, then opens
    // it in the reader; true when it opened. A file too large or unreadable
    // is reported as damaged; a missing one is not.
    bool Open(CDataBuffer& buffer, const std::string& strPath, const char* pszSeparators);
    // For a file that opened: reports it as damaged unless all expected
    // items were read and no word was left over. With expected 0 any
    // number of items is whole, but none.
    void CheckReading(const std::string& strPath, size_t read, size_t expected, const char* pszItems,
                      size_t notUnderstood);
    // Replaces the file with strText in one step. A damaged file is kept
    // aside first; when it cannot be, it is not overwritten either. A
    // failure is logged.
    bool Write(const std::string& strPath, const std::string& strText);

    // Forgets what the last Open found.
    void Reset() {
        m_bDamaged = false;
        m_bCut = false;
    }
    bool IsDamaged() const { return m_bDamaged; }

private:
    void ReportDamaged(const std::string& strPath, const std::string& strReason);

    const char* m_pszKind;
    const char* m_pszEnds;
    const char* m_pszPart;
    bool m_bReadCutPart;
    bool m_bDamaged = false;
    bool m_bCut = false;
};
