// Short vibrations of the device, where the platform offers them: in the web
// build the browser's vibration call; a desktop has none, and the call does
// nothing there but count (tests and the state dump read the count).
#pragma once

namespace engine::Haptics {

// Asks for a vibration of about `milliseconds` (clamped to 1..1000).
void Vibrate(int milliseconds);
// Vibrations asked for since the start (or the last reset), and the last length.
int requests();
int lastMilliseconds();
void ResetForTests();

}  // namespace engine::Haptics
