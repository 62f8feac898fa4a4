/*
 * Queues fed pointer and key events and turns them into one frame's state when NewFrame runs, so
 * the readers give the same answers for the whole frame. One pointer is shared by two owners: real
 * presses, and a finger simulated from the held keys and the gamepad direction. A real press wins,
 * and the simulated finger may come back once that press has ended. Everything lives in a single
 * State without a lock, so feeding, NewFrame and reading belong on one thread.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/screen/screen.h"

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
  glm::vec2 pos{0, 0}, lastFramePos{0, 0}, pressPos{0, 0};
  std::array<bool, size_t(Key::Count)> keyHeld{}, keyDown{};
  bool realHeld = false;    // a fed (mouse, touch, script) press is down
  bool keysFinger = false;  // the pointer is the movement keys' finger
  bool keysDriveStick = true;
  glm::vec2 padDir{0.0f};
  glm::vec2 stickReference{1.0f, 1.0f}, stickCentre{0.5f, 0.5f};
  float stickReach = 0.1f;
};
State& S() {
  static State s;
  return s;
}

// Opposite keys cancel out. Two keys at right angles give (1, 1), longer than 1, which StickPoint
// later cuts to length 1.
glm::vec2 KeysDirection(const State& s) {
  auto held = [&](Key a, Key b) { return s.keyHeld[size_t(a)] || s.keyHeld[size_t(b)]; };
  glm::vec2 d{0.0f};
  if (held(Key::Right, Key::D)) d.x += 1;
  if (held(Key::Left, Key::A)) d.x -= 1;
  if (held(Key::Up, Key::W)) d.y += 1;
  if (held(Key::Down, Key::S)) d.y -= 1;
  return d;
}
}  // namespace

bool GetPointerDown() {
  return S().pressed;
}
bool GetPointer() {
  return S().held;
}
bool GetPointerUp() {
  return S().released;
}
glm::vec2 pointerPosition() {
  return S().pos;
}
glm::vec2 pointerPressPosition() {
  return S().pressPos;
}

float GetAxis(std::string_view name) {
  // A move from x = 100 to x = 130 within the frame reads as 3.0 on "Mouse X".
  glm::vec2 d = S().pos - S().lastFramePos;
  if (name == "Mouse X") return d.x * 0.1f;
  if (name == "Mouse Y") return d.y * 0.1f;
  return 0.0f;
}

bool GetKeyDown(Key k) {
  return S().keyDown[size_t(k)];
}
bool GetKey(Key k) {
  return S().keyHeld[size_t(k)];
}

void SetStickGeometry(glm::vec2 referenceSize, glm::vec2 centre, float reach) {
  // A reference without area would divide by zero: keep the last good one.
  if (!(referenceSize.x > 0.0f && referenceSize.y > 0.0f)) return;
  State& s = S();
  s.stickReference = referenceSize;
  s.stickCentre = centre;
  s.stickReach = reach;
}

void StickFinger::Hold(glm::vec2 dir) {
  if (!held_) {
    // The press at the centre and the move below are applied in the same NewFrame, so the press
    // position is the centre while the pointer is already at `dir`.
    FeedPointerDown(StickPoint({0, 0}));
    held_ = true;
  }
  FeedPointerMove(StickPoint(dir));
}

void StickFinger::Release() {
  if (!held_) return;
  FeedPointerUp(pointerPosition());
  held_ = false;
}

glm::vec2 StickPoint(glm::vec2 dir) {
  const State& s = S();
  float len = glm::length(dir);
  // Only longer directions are cut, so a half-pushed stick keeps its half reach and a zero
  // direction is never divided by its length.
  if (len > 1.0f) dir /= len;
  // The centre keeps its place on any screen; the reach scales the same way
  // in x and y, or a full-screen landscape window would bend every direction.
  const glm::vec2 scale =
      glm::vec2(float(Screen::width()), float(Screen::height())) / s.stickReference;
  // With a 1920x1080 reference on a 960x1080 screen, the scale is (0.5, 1). A centre of (200, 200)
  // lands at (100, 200), and a reach of 100 becomes 50 pixels, so dir (1, 0) gives (150, 200).
  return s.stickCentre * scale + dir * s.stickReach * std::min(scale.x, scale.y);
}

void SetKeysDriveStick(bool on) {
  S().keysDriveStick = on;
}
bool stickFromKeys() {
  return S().keysFinger;
}

void FeedPointerDown(glm::vec2 p) {
  S().pending.push_back({PointerEvent::Down, p});
}
void FeedPointerMove(glm::vec2 p) {
  S().pending.push_back({PointerEvent::Move, p});
}
void FeedPointerUp(glm::vec2 p) {
  S().pending.push_back({PointerEvent::Up, p});
}
void FeedKeyDown(Key k) {
  S().pendingKeys.emplace_back(k, true);
}
void FeedKeyUp(Key k) {
  S().pendingKeys.emplace_back(k, false);
}
void FeedStick(glm::vec2 dir) {
  S().padDir = dir;
}

// The order matters: keys first, as they decide the simulated finger; then the hand-over to a real
// press; then the pointer events; and last the finger, which needs to know whether a real press is
// still held.
void NewFrame() {
  State& s = S();
  s.lastFramePos = s.pos;
  s.pressed = s.released = false;
  s.keyDown.fill(false);
  for (auto [k, down] : s.pendingKeys) {
    // Only a change from up to down counts, so key repeats do not. A key pressed and released
    // between two frames still reads as down for this frame, though not as held.
    if (down && !s.keyHeld[size_t(k)]) s.keyDown[size_t(k)] = true;
    s.keyHeld[size_t(k)] = down;
  }
  s.pendingKeys.clear();

  // A real press takes the pointer over from the keys' finger, which lifts first.
  bool realDown = false;
  for (auto& e : s.pending) realDown |= e.kind == PointerEvent::Down;
  if (s.keysFinger && realDown) {
    // With `held` cleared here, the press below counts as a new one, so this frame reports both a
    // release and a press.
    s.released = true;
    s.held = false;
    s.keysFinger = false;
  }
  for (auto& e : s.pending) {
    // Real moves and lifts are dropped here. A real press cannot be among them, since it has just
    // ended the finger's ownership.
    if (s.keysFinger) continue;  // the keys' finger owns the pointer
    s.pos = e.pos;
    if (e.kind == PointerEvent::Down) {
      // A second press while one is held moves the pointer but does not restart the press.
      if (!s.held) {
        s.pressed = true;
        s.pressPos = e.pos;
      }
      s.held = s.realHeld = true;
      s.lastFramePos = e.pos;  // a new touch starts without movement
    } else if (e.kind == PointerEvent::Up) {
      if (s.held) s.released = true;
      s.held = s.realHeld = false;
    }
  }
  s.pending.clear();

  glm::vec2 dir = KeysDirection(s) + s.padDir;
  // Keys and gamepad are summed, so opposite pushes can cancel to zero, which lifts the finger as
  // if both were let go.
  bool wantFinger = s.keysDriveStick && !s.realHeld && dir != glm::vec2(0.0f);
  if (wantFinger) {
    if (!s.keysFinger) {
      s.keysFinger = true;
      s.pressed = s.held = true;
      // Starting from the centre makes the first drag show up as movement on the mouse axes in
      // this same frame.
      s.pressPos = s.lastFramePos = StickPoint({0, 0});
    }
    s.pos = StickPoint(dir);
  } else if (s.keysFinger) {
    // The position is left alone, so the finger lifts where it last was.
    s.keysFinger = false;
    s.held = false;
    s.released = true;
  }
}

void Reset() {
  S() = State{};
}

}  // namespace engine::Input
