// One text line to the log (stderr). No timestamps, so headless runs stay
// byte-for-byte reproducible.
#pragma once

#include <string_view>

namespace engine {

void LogLine(std::string_view text);
// Tests capture log lines; pass nullptr to restore stderr.
using LogSink = void (*)(std::string_view line);
void SetLogSink(LogSink sink);

}  // namespace engine
