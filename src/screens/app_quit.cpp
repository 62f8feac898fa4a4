/*
 * Keeps one process-wide quit request and the handler that acts on it, in a static built on first
 * use.
 */
#include "screens/app_quit.h"

#include <utility>

namespace {
struct QuitState {
  bool requested = false;
  std::function<void()> handler;
};
QuitState& State() {
  static QuitState state;
  return state;
}
}  // namespace

namespace AppQuit {

void Request() {
  QuitState& s = State();
  // Set first, so the handler already sees requested() as true.
  s.requested = true;
  if (s.handler) s.handler();
}

bool requested() {
  return State().requested;
}

void SetHandler(std::function<void()> handler) {
  State().handler = std::move(handler);
}

void ResetForTests() {
  State() = QuitState{};
}

}  // namespace AppQuit
