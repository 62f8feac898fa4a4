#include "platform/window/window.h"

#include "platform/log/log.h"

namespace engine {

std::unique_ptr<Window> CreateWindow(const WindowOptions&) {
  LogLine("no window support in this build; run with --headless");
  return nullptr;
}

}  // namespace engine
