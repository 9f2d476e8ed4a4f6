#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "Core/StdInterface.h"
#include "Platform/Failure.h"

// A text log appended to across runs. m_bCreated means the name is stored,
// m_bReady that the file is open; writes to a log that is not ready are
// ignored (they return false), so a log that could not be opened costs
// nothing. Every line is flushed at once, so the file is complete up to the
// last line however the program ends. When the file stops taking lines (a
// full disk), standard error is told why, once, and gets the line that
// failed and every later one.
class CLog : public CStdInterface {
public:
    CLog();
    ~CLog() override;
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    bool Reset() override;
    bool Release() override;

    // Opens the file for appending and writes an empty line and
    // "- Logging started MM/DD/YY HH:MM:SS". False when already created or
    // when the file cannot be opened or is not a plain file (a FIFO is
    // refused at once, never waited on).
    bool Open(const std::string& fileName);
    // For a log whose file did not open: says so on standard error, and
    // writes every later line there, so a game that cannot write its log
    // (a read-only folder) still tells what goes wrong. False when the log
    // is not in that state.
    bool UseStandardError();
    // One line, after the time stamp.
    bool Write(const std::string& text);
    // "Error in <file> #<line> - <call> hr=<code>", the code unsigned.
    bool WriteError(const char* sourceFile, int line, const char* callText, uint32_t resultCode);
    // "[MM/DD/YY HH:MM:SS] " with no line feed.
    bool WriteTimestamp();
    bool Close();
    // Lines written since the log was opened; the fatal-error reporter uses
    // it to keep its message the last line.
    uint32_t LinesWritten() const { return m_u32LinesWritten; }

    std::string m_strFileName;
    uint8_t m_u8Timestamp;

private:
    // Writes and flushes the text; false when not even standard error takes it.
    bool Put(const std::string& text);

    std::FILE* m_pFile;
    uint32_t m_u32LinesWritten;
    // Why the file did not open; empty once it did.
    std::string m_strOpenFailure;
};

// The run log, opened on "log.txt" by the entry point.
extern CLog g_Log;
// The socket layer's own logs; nothing opens them.
extern CLog g_NetServerLog;
extern CLog g_NetClientLog;

// Logs a failed platform call where it happened: the call's text as written
// in the source and its result code (for calls that answer yes or no,
// plat::LastFailure(), which says why). The file is named from src/.
#define LOG_FAILED_CALL(callText, resultCode) \
    g_Log.WriteError(__FILE__, __LINE__, callText, static_cast<uint32_t>(resultCode))
// The result code logged for a call that answers only yes or no.
inline constexpr uint32_t CALL_FAILED = 1;
