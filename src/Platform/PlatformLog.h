#pragma once
#include <functional>
#include <string>

// The platform layer cannot include the game's log, so it reports what went
// wrong below the game through this sink. The game points it at its run log
// at start-up; until then lines go to standard error.
namespace plat {

using LogSink = std::function<void(const std::string& line)>;

void SetLogSink(LogSink sink);
void LogLine(const std::string& line);

}  // namespace plat
