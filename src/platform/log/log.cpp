/*
 * Sends each log line through one spdlog logger, built on first use, whose sinks are stderr and,
 * while one is open, a file. Log and LogDetail differ only in level, and the sinks' own levels
 * decide where a line ends up. A test sink, when set, takes the place of the logger altogether.
 */
#include "platform/log/log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {
LogSink g_sink = nullptr;

// "warning: " / "error: " before the text of those levels, nothing for info,
// so ordinary lines read as they always did.
class LevelMark final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    std::string_view mark = msg.level == spdlog::level::err    ? "error: "
                            : msg.level == spdlog::level::warn ? "warning: "
                                                               : "";
    dest.append(mark.data(), mark.data() + mark.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelMark>();
  }
};

struct Loggers {
  std::shared_ptr<spdlog::sinks::sink> stderrSink;
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  std::shared_ptr<spdlog::logger> logger;
};

Loggers& L() {
  static Loggers l = [] {
    Loggers out;
    out.stderrSink = std::make_shared<spdlog::sinks::stderr_sink_st>();
    auto f = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be added before the pattern that uses it is set. A warning "disk full" prints
    // as "warning: disk full".
    f->add_flag<LevelMark>('*').set_pattern("%*%v");
    out.stderrSink->set_formatter(std::move(f));
    out.stderrSink->set_level(spdlog::level::info);
    out.logger = std::make_shared<spdlog::logger>("quarry", out.stderrSink);
    // The logger passes debug lines on and the sinks filter them: stderr starts at info, the file
    // at debug, so a LogDetail line reaches only the file.
    out.logger->set_level(spdlog::level::debug);
    // Flushes after each line, so what was logged before a crash is not left in a buffer.
    out.logger->flush_on(spdlog::level::debug);
    return out;
  }();
  return l;
}

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    default:
      return spdlog::level::info;
  }
}
}  // namespace

void Log(LogLevel level, std::string_view text) {
  // Saves are written by a thread of their own, and a failed write logs.
  std::lock_guard lock(LogMutex());
  if (g_sink) {
    // Runs with the mutex held, which is not recursive: a sink must not call Log, LogDetail or
    // SetLogSink.
    g_sink(text);
    return;
  }
  // The text is passed as an argument, not as the format, so braces in it print as they are.
  L().logger->log(ToSpd(level), "{}", text);
}

void LogDetail(std::string_view text) {
  std::lock_guard lock(LogMutex());
  // With a test sink set, details are dropped, not captured.
  if (!g_sink) L().logger->debug("{}", text);
}

std::string DefaultLogDirectory() {
  namespace fs = std::filesystem;
  // The base directory specification asks for an absolute path; a relative
  // one is ignored.
  if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s && fs::path(s).is_absolute())
    return (fs::path(s) / "quarry").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".local" / "state" / "quarry").string();
  return {};
}

std::string OpenLogFile(const std::string& dir) {
  namespace fs = std::filesystem;
  // Closing first keeps a second call from adding a second file sink, and leaves only stderr when
  // the open fails.
  CloseLogFile();
  if (dir.empty()) return {};
  fs::path path = fs::path(dir) / "quarry.log";
  std::error_code ec;
  // A directory that already exists is no error here.
  fs::create_directories(dir, ec);
  if (ec) {
    LogWarning("cannot write the log file " + path.string() + ": cannot create " + dir + ": " +
               ec.message());
    return {};
  }
  // The file sink opens its file in its constructor and throws spdlog_ex when it cannot.
  try {
    // A new file each run, the last one kept; 4 MB at most each.
    auto sink =
        std::make_shared<spdlog::sinks::rotating_file_sink_st>(path.string(), 4u << 20, 1, true);
    sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    sink->set_level(spdlog::level::debug);
    L().fileSink = sink;
    L().logger->sinks().push_back(sink);
  } catch (const spdlog::spdlog_ex& e) {
    LogWarning(std::string("cannot write the log file ") + path.string() + ": " + e.what());
    return {};
  }
  return path.string();
}

void CloseLogFile() {
  auto& l = L();
  if (!l.fileSink) return;
  auto& sinks = l.logger->sinks();
  // Compares pointers, so the stderr sink stays; the file closes once the reset below drops the
  // last reference.
  std::erase(sinks, l.fileSink);
  l.fileSink.reset();
}

void SetLogSink(LogSink sink) {
  std::lock_guard lock(LogMutex());
  g_sink = sink;
}

}  // namespace engine
