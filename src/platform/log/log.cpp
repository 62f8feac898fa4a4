#include "platform/log/log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {
LogSink g_sink = nullptr;

spdlog::logger& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = std::make_shared<spdlog::logger>("quarry",
                                              std::make_shared<spdlog::sinks::stderr_sink_st>());
    l->set_pattern("%v");
    l->flush_on(spdlog::level::info);
    return l;
  }();
  return *logger;
}
}  // namespace

void LogLine(std::string_view text) {
  if (g_sink) {
    g_sink(text);
    return;
  }
  Logger().info("{}", text);
}

void SetLogSink(LogSink sink) { g_sink = sink; }

}  // namespace engine
