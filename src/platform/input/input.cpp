#include "platform/input/input.h"

#include <array>
#include <vector>

namespace engine::Input {
namespace {
struct PointerEvent {
  enum Kind { Down, Move, Up } kind;
  glm::vec2 pos;
};
struct State {
  std::vector<PointerEvent> pending;
  std::vector<std::pair<Key, bool>> pendingKeys;
  bool held = false, pressed = false, released = false;
  glm::vec2 pos{0, 0}, lastFramePos{0, 0};
  std::array<bool, size_t(Key::Count)> keyHeld{}, keyDown{};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

bool GetPointerDown() { return S().pressed; }
bool GetPointer() { return S().held; }
bool GetPointerUp() { return S().released; }
glm::vec2 pointerPosition() { return S().pos; }

float GetAxis(std::string_view name) {
  glm::vec2 d = S().pos - S().lastFramePos;
  if (name == "Mouse X") return d.x * 0.1f;
  if (name == "Mouse Y") return d.y * 0.1f;
  return 0.0f;
}

bool GetKeyDown(Key k) { return S().keyDown[size_t(k)]; }
bool GetKey(Key k) { return S().keyHeld[size_t(k)]; }

void FeedPointerDown(glm::vec2 p) { S().pending.push_back({PointerEvent::Down, p}); }
void FeedPointerMove(glm::vec2 p) { S().pending.push_back({PointerEvent::Move, p}); }
void FeedPointerUp(glm::vec2 p) { S().pending.push_back({PointerEvent::Up, p}); }
void FeedKeyDown(Key k) { S().pendingKeys.emplace_back(k, true); }
void FeedKeyUp(Key k) { S().pendingKeys.emplace_back(k, false); }

void NewFrame() {
  State& s = S();
  s.lastFramePos = s.pos;
  s.pressed = s.released = false;
  s.keyDown.fill(false);
  for (auto& e : s.pending) {
    s.pos = e.pos;
    if (e.kind == PointerEvent::Down) {
      if (!s.held) s.pressed = true;
      s.held = true;
      s.lastFramePos = e.pos;  // a new touch starts without movement
    } else if (e.kind == PointerEvent::Up) {
      if (s.held) s.released = true;
      s.held = false;
    }
  }
  s.pending.clear();
  for (auto [k, down] : s.pendingKeys) {
    if (down && !s.keyHeld[size_t(k)]) s.keyDown[size_t(k)] = true;
    s.keyHeld[size_t(k)] = down;
  }
  s.pendingKeys.clear();
}

void Reset() { S() = State{}; }

}  // namespace engine::Input
