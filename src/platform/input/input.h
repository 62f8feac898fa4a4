// Input as the game reads it: one primary pointer (mouse or first touch), its
// movement axes, and a few keys. Backends (the window, input scripts, tests)
// feed events between frames; NewFrame() turns them into this frame's state.
// Pointer positions are screen pixels with the origin at the bottom left.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

namespace engine {

enum class Key { Alpha1, Alpha2, Alpha3, Alpha4, Up, Down, Left, Right, W, A, S, D, Escape, Count };

namespace Input {

// --- Reads, valid for the current frame ---
bool GetPointerDown();  // pressed this frame
bool GetPointer();      // held
bool GetPointerUp();    // released this frame
glm::vec2 pointerPosition();
// "Mouse X" / "Mouse Y": pointer movement this frame, in pixels x 0.1.
float GetAxis(std::string_view name);
bool GetKeyDown(Key key);  // went down this frame
bool GetKey(Key key);      // held

// --- Feeding (between frames) ---
void FeedPointerDown(glm::vec2 position);
void FeedPointerMove(glm::vec2 position);
void FeedPointerUp(glm::vec2 position);
void FeedKeyDown(Key key);
void FeedKeyUp(Key key);
// Applies the fed events; call once before each frame.
void NewFrame();
// Forgets all state (tests).
void Reset();

}  // namespace Input
}  // namespace engine
