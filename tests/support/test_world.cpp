/*
 * Backs every LogCapture with one shared list: the constructor empties it and installs the sink,
 * the destructor removes the sink, and lines() returns the live list, so captures must not overlap
 * or nest.
 */
#include "support/test_world.h"

#include "platform/log/log.h"

namespace testing_support {
namespace {
std::vector<std::string>& Captured() {
  static std::vector<std::string> v;
  return v;
}
void Sink(std::string_view line) {
  Captured().emplace_back(line);
}
}  // namespace

LogCapture::LogCapture() {
  Captured().clear();
  engine::SetLogSink(&Sink);
}
LogCapture::~LogCapture() {
  engine::SetLogSink(nullptr);
}
const std::vector<std::string>& LogCapture::lines() const {
  return Captured();
}
bool LogCapture::Contains(const std::string& text) const {
  for (auto& l : Captured())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace testing_support
