#include "Core/SavedFile.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "Core/DataBuffer.h"
#include "Core/Log.h"
#include "Platform/Files.h"

bool CSavedFile::Open(CDataBuffer& buffer, const std::string& strPath, const char* pszSeparators) {
    Reset();
    // A save killed mid-write leaves its temporary file; the file itself is
    // whole either way.
    plat::RemoveLeftoverTemporaries(strPath);
    std::string text;
    switch (plat::ReadTextFile(strPath, SAVED_FILE_MAX_BYTES, text)) {
        case plat::ReadResult::Read:
            break;
        case plat::ReadResult::Missing:
            return false;
        case plat::ReadResult::TooLarge:
            ReportDamaged(strPath, "it is larger than the " + std::to_string(SAVED_FILE_MAX_BYTES) +
                                       " bytes such a file can be");
            return false;
        case plat::ReadResult::NotAFile:
            // Nothing to keep: the save refuses to replace it.
            g_Log.Write("Couldn't read the " + std::string(m_pszKind) + " " + strPath +
                        ": it is not a plain file; defaults are used, and it is left as it is");
            return false;
        case plat::ReadResult::Failed:
            ReportDamaged(strPath, "it cannot be read");
            return false;
    }
    // A cut can fall inside a value and leave another sound one ("ESCAPE" cut
    // to "E" is a key name): the unfinished part is dropped, not read.
    const std::string_view ends(m_pszEnds);
    if (!text.empty() && ends.find(text.back()) == std::string_view::npos) {
        m_bCut = true;
        if (m_bReadCutPart) return buffer.OpenText(text, pszSeparators);
        const size_t last = text.find_last_of(m_pszEnds);
        text.resize(last == std::string::npos ? 0 : last + 1);
    }
    return buffer.OpenText(text, pszSeparators);
}

void CSavedFile::CheckReading(const std::string& strPath, size_t read, size_t expected, const char* pszItems,
                              size_t notUnderstood) {
    // With no count expected, any number of items but none is whole.
    const bool bShort = expected > 0 ? read < expected : read == 0;
    if (!bShort && notUnderstood == 0 && !m_bCut) return;
    const std::string strLeftOver =
        notUnderstood == 1 ? "1 word was not understood" : std::to_string(notUnderstood) + " words were not understood";
    std::string strReason;
    if (read == 0 && notUnderstood == 0) {
        strReason = std::string("it holds no ") + pszItems;
    } else if (bShort && expected == 0) {
        strReason = std::string("none of its ") + pszItems + " could be read (" + strLeftOver + ")";
    } else if (bShort) {
        strReason = (read == 0 ? std::string("none") : "only " + std::to_string(read)) + " of its " +
                    std::to_string(expected) + " " + pszItems + " could be read";
        if (notUnderstood > 0) strReason += " (" + strLeftOver + ")";
    } else if (notUnderstood > 0) {
        strReason = strLeftOver;
    }
    if (m_bCut) {
        const std::string strCut = std::string("its last ") + m_pszPart + " is cut short";
        strReason = strReason.empty() ? strCut : strReason + ", and " + strCut;
    }
    ReportDamaged(strPath, strReason);
}

void CSavedFile::ReportDamaged(const std::string& strPath, const std::string& strReason) {
    m_bDamaged = true;
    g_Log.Write("Couldn't read the " + std::string(m_pszKind) + " " + strPath + ": " + strReason +
                "; defaults are used for what could not be read, and the file will be kept as " + strPath +
                DAMAGED_FILE_SUFFIX);
}

bool CSavedFile::Write(const std::string& strPath, const std::string& strText) {
    // A damaged file the player has since removed leaves nothing to keep.
    if (m_bDamaged && plat::ResolvePath(strPath) && !plat::KeepFileAside(strPath, DAMAGED_FILE_SUFFIX)) {
        g_Log.Write("Couldn't keep the damaged " + std::string(m_pszKind) + " " + strPath + " as " + strPath +
                    DAMAGED_FILE_SUFFIX + "; it is not overwritten");
        g_Log.Write("Couldn't save the " + std::string(m_pszKind) + " " + strPath +
                    ": its damaged file could not be kept; the previous one is kept");
        return false;
    }
    m_bDamaged = false;
    m_bCut = false;
    std::string strError;
    // A failed save changes nothing: what stood there before still does, if
    // anything did, and only a plain file is an earlier one.
    const std::optional<std::string> found = plat::ResolvePath(strPath);
    std::error_code error;
    const char* pszLeft = !found                                            ? "; there was no earlier one to keep"
                          : std::filesystem::is_regular_file(*found, error) ? "; the previous one is kept"
                                                                            : "; it is left as it is";
    if (!plat::WriteFileAtomic(strPath, strText, &strError)) {
        g_Log.Write("Couldn't save the " + std::string(m_pszKind) + " " + strPath + ": " + strError + pszLeft);
        return false;
    }
    return true;
}
