#include "Core/Log.h"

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

}  // namespace

CLog::CLog() : m_u8Timestamp(0), m_pFile(nullptr), m_u32LinesWritten(0) { Reset(); }

CLog::~CLog() { Release(); }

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
    std::fprintf(m_pFile, "\n- Logging started %s\n", DateAndTime().c_str());
    std::fflush(m_pFile);
    return true;
}

bool CLog::UseStandardError() {
    if (!m_bCreated || m_bReady || m_strOpenFailure.empty()) return false;
    m_pFile = stderr;
    m_bReady = 1;
    std::fprintf(m_pFile, "Couldn't open the log %s: %s; its lines follow here\n- Logging started %s\n",
                 m_strFileName.c_str(), m_strOpenFailure.c_str(), DateAndTime().c_str());
    std::fflush(m_pFile);
    return true;
}

bool CLog::WriteTimestamp() {
    if (!m_bReady || !m_pFile) return false;
    std::fprintf(m_pFile, "[%s] ", DateAndTime().c_str());
    std::fflush(m_pFile);
    return true;
}

bool CLog::Write(const std::string& text) {
    if (!m_bReady || !m_pFile) return false;
    if (m_u8Timestamp == 1) WriteTimestamp();
    std::fputs(text.c_str(), m_pFile);
    std::fputc('\n', m_pFile);
    std::fflush(m_pFile);
    ++m_u32LinesWritten;
    return true;
}

bool CLog::WriteError(const char* sourceFile, int line, const char* callText, uint32_t resultCode) {
    if (!m_bReady || !m_pFile) return false;
    if (m_u8Timestamp == 1) WriteTimestamp();
    std::fprintf(m_pFile, "Error in %s #%d - %s hr=%u\n", sourceFile ? sourceFile : "", line,
                 callText ? callText : "", static_cast<unsigned>(resultCode));
    std::fflush(m_pFile);
    ++m_u32LinesWritten;
    return true;
}

bool CLog::Close() {
    if (!m_bReady) return false;
    if (m_pFile == stderr) {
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
