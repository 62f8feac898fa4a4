// Input as the game reads it: one primary pointer (mouse or first touch), its
// movement axes, and a few keys. Backends (the window, input scripts, tests)
// feed events between frames; NewFrame() turns them into this frame's state.
// Pointer positions are screen pixels with the origin at the bottom left.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

namespace engine {

// Submit presses the selected button (Enter, a gamepad's A); FocusNext and
// FocusPrevious select the next or previous button on screen (Tab and
// Shift+Tab, a gamepad's right and left shoulder); Escape is also a gamepad's
// Start.
enum class Key {
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Up,
  Down,
  Left,
  Right,
  W,
  A,
  S,
  D,
  Escape,
  Submit,
  FocusNext,
  FocusPrevious,
  Count
};

namespace Input {

// --- Reads, valid for the current frame ---
bool GetPointerDown();  // pressed this frame
bool GetPointer();      // held
bool GetPointerUp();    // released this frame
glm::vec2 pointerPosition();
// Where the current (or last) press began.
glm::vec2 pointerPressPosition();
// "Mouse X" / "Mouse Y": pointer movement this frame, in pixels x 0.1.
float GetAxis(std::string_view name);
bool GetKeyDown(Key key);  // went down this frame
bool GetKey(Key key);      // held

// --- The on-screen joystick as a finger ---
// Where the game's joystick sits: `centre`, and how far a finger on it reaches
// (`reach`), in units of a reference screen of `referenceSize`. Until the game sets it: the middle
// of the screen, reaching a tenth of its shorter side. Reset() goes back to that.
void SetStickGeometry(glm::vec2 referenceSize, glm::vec2 centre, float reach);
// The screen point of a finger holding the joystick at `dir` (length up to 1;
// longer is cut to 1): the centre scaled to the screen axis by axis, plus the
// reach scaled alike in x and y (by the smaller of the screen's two ratios to
// the reference). Input scripts, the movement keys and gamepads use the same
// finger.
glm::vec2 StickPoint(glm::vec2 dir);
// While an arrow key or WASD is held (or a gamepad's stick is pushed) and no
// real pointer is, the pointer is a finger pressed at StickPoint({0, 0}) and
// dragged toward the keys' direction; it lifts when the keys are released or
// a real press comes. On by default.
void SetKeysDriveStick(bool on);
bool stickFromKeys();  // the pointer is currently the keys' finger

// A finger on the joystick held by code (input scripts, the autoplay bot), as
// a player's would be: pressed at StickPoint({0, 0}) on the first Hold, then
// dragged to StickPoint(dir); Release lifts it where it is.
class StickFinger {
 public:
  void Hold(glm::vec2 dir);
  void Release();
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// --- Feeding (between frames) ---
void FeedPointerDown(glm::vec2 position);
void FeedPointerMove(glm::vec2 position);
void FeedPointerUp(glm::vec2 position);
void FeedKeyDown(Key key);
void FeedKeyUp(Key key);
// A gamepad's direction (stick or d-pad, length up to 1); it holds until fed
// again. Steers the same finger as the movement keys, added to them.
void FeedStick(glm::vec2 dir);
// Applies the fed events; call once before each frame.
void NewFrame();
// Forgets all state (tests).
void Reset();

}  // namespace Input
}  // namespace engine
