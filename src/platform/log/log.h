// Log lines at three levels. Every line goes to stderr (warnings and errors
// marked, no timestamps, so headless runs stay byte-for-byte reproducible)
// and, once OpenLogFile has been called, to a log file with timestamps.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view text);
inline void LogLine(std::string_view text) {
  Log(LogLevel::Info, text);
}
inline void LogWarning(std::string_view text) {
  Log(LogLevel::Warning, text);
}
inline void LogError(std::string_view text) {
  Log(LogLevel::Error, text);
}
// Only to the log file: details that help after the fact (paths, versions).
void LogDetail(std::string_view text);

// $XDG_STATE_HOME/quarry, else ~/.local/state/quarry; empty when neither
// variable is usable.
std::string DefaultLogDirectory();
// Starts writing `dir`/quarry.log (created if needed); the previous run's log
// is kept as quarry.1.log. Returns the file's path, or empty (with a warning
// on stderr) when it cannot be written: the game runs on without it.
std::string OpenLogFile(const std::string& dir);
void CloseLogFile();

// Tests capture log lines; pass nullptr to restore stderr.
using LogSink = void (*)(std::string_view line);
void SetLogSink(LogSink sink);

}  // namespace engine
