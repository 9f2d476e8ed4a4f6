/*
 * Appends time-stamped lines to a text file and moves to standard error when the file fails. Open
 * stores the name and tries the file; after a failed Open, UseStandardError can take over. Write
 * and WriteTimestamp pass through Put, which flushes each text and makes the same switch if the
 * file stops accepting output. Release closes the log and lets Open run again.
 */
#include "Core/Log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Platform/Files.h"

CLog g_Log;
CLog g_NetServerLog;
CLog g_NetClientLog;

namespace {

// The date as MM/DD/YY and the time as HH:MM:SS, local clock, 24 hours.
std::string DateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return text;
}

// "[MM/DD/YY HH:MM:SS] ", which begins each line.
std::string Stamp() { return "[" + DateAndTime() + "] "; }

}  // namespace

CLog::CLog() : m_u8Timestamp(0), m_pFile(nullptr), m_u32LinesWritten(0) { Reset(); }

CLog::~CLog() { Release(); }

// Forgets the file pointer without closing it, so an open log must go through Release first.
bool CLog::Reset() {
    CStdInterface::Reset();
    m_strFileName.clear();
    m_u8Timestamp = 0;
    m_pFile = nullptr;
    m_u32LinesWritten = 0;
    m_strOpenFailure.clear();
    return false;
}

bool CLog::Release() {
    if (!m_bCreated) return false;
    const bool closed = Close();
    m_bCreated = 0;
    m_bReady = 0;
    return closed;
}

bool CLog::Open(const std::string& fileName) {
    if (m_bCreated) return false;
    Reset();
    m_strFileName = fileName;
    m_u8Timestamp = 1;
    m_bCreated = 1;
    m_pFile = plat::OpenForAppending(fileName, &m_strOpenFailure);
    if (!m_pFile) return false;
    m_strOpenFailure.clear();
    m_bReady = 1;
    Put("\n- Logging started " + DateAndTime() + "\n");
    return true;
}

bool CLog::UseStandardError() {
    // Close after a successful Open also leaves a created log that is not ready; the empty failure
    // text tells the two apart.
    if (!m_bCreated || m_bReady || m_strOpenFailure.empty()) return false;
    m_pFile = stderr;
    m_bReady = 1;
    std::fprintf(m_pFile, "Couldn't open the log %s: %s; its lines follow here\n- Logging started %s\n",
                 m_strFileName.c_str(), m_strOpenFailure.c_str(), DateAndTime().c_str());
    std::fflush(m_pFile);
    return true;
}

bool CLog::Put(const std::string& text) {
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    // fputs may only fill the buffer, so a full disk can first show in fflush.
    if (std::fputs(text.c_str(), m_pFile) >= 0 && std::fflush(m_pFile) == 0) return true;
    if (m_pFile == stderr) return false;
    // A full disk: what the file would not take, and every later line, goes
    // where the player can still see it, after the reason.
    const std::string reason = errno ? std::strerror(errno) : "the file would not take it";
    std::fclose(m_pFile);
    m_pFile = stderr;
    std::fprintf(m_pFile, "Couldn't write the log %s: %s; its lines follow here\n", m_strFileName.c_str(),
                 reason.c_str());
    // Recurses once at most: with m_pFile now stderr, a second failure returns above.
    return Put(text);
}

bool CLog::WriteTimestamp() {
    if (!m_bReady || !m_pFile) return false;
    return Put(Stamp());
}

bool CLog::Write(const std::string& text) {
    if (!m_bReady || !m_pFile) return false;
    // Counted before the write, so a refused line counts too; the opening banner does not.
    ++m_u32LinesWritten;
    // The text as far as a zero byte in it; the line feed always.
    return Put((m_u8Timestamp == 1 ? Stamp() : std::string()) + text.c_str() + "\n");
}

bool CLog::WriteError(const char* sourceFile, int line, const char* callText, uint32_t resultCode) {
    return Write(std::string("Error in ") + (sourceFile ? sourceFile : "") + " #" + std::to_string(line) + " - " +
                 (callText ? callText : "") + " hr=" + std::to_string(resultCode));
}

bool CLog::Close() {
    if (!m_bReady) return false;
    if (m_pFile == stderr) {
        // stderr belongs to the process, so it is let go but not closed.
        m_pFile = nullptr;
    } else if (m_pFile) {
        const int result = std::fclose(m_pFile);
        m_pFile = nullptr;
        if (result != 0) {
            m_bReady = 0;
            return false;
        }
    }
    m_bReady = 0;
    return true;
}
