/*
 * Keeps the quit request and the exiting flag in one process-wide state; Quit records the request
 * before it calls the handler, so the handler already sees quitRequested() as true.
 */
#include "platform/application/application.h"

#include <utility>

namespace engine::Application {
namespace {
struct State {
  bool requested = false;
  bool exiting = false;
  std::function<void()> handler;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Quit() {
  S().requested = true;
  if (S().handler) S().handler();
}
bool quitRequested() {
  return S().requested;
}
void BeginExit() {
  S().exiting = true;
}
bool exiting() {
  return S().exiting;
}
void SetQuitHandler(std::function<void()> handler) {
  S().handler = std::move(handler);
}
void ResetForTests() {
  S() = State{};
}

}  // namespace engine::Application
