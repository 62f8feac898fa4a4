// The application itself: asking it to quit. The main loop ends after the
// frame in which quitting was asked for; tests may install a handler instead.
#pragma once

#include <functional>

namespace engine::Application {

void Quit();
bool quitRequested();
// The main loop has ended and the application is about to go: the pause
// notice sent then is the last chance to save, and must not be skipped.
void BeginExit();
bool exiting();
// Called on every Quit() (tests; the main loop polls quitRequested()).
void SetQuitHandler(std::function<void()> handler);
void ResetForTests();

}  // namespace engine::Application
