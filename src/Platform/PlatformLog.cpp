/*
 * Holds the sink in a function-local static, so a line logged during static initialisation still
 * finds it constructed.
 */
#include "Platform/PlatformLog.h"

#include <cstdio>

namespace plat {
namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }

void LogLine(const std::string& line) {
    if (Sink()) {
        Sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace plat
