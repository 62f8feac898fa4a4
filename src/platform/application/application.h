// The application itself: asking it to quit. The main loop ends after the
// frame in which quitting was asked for; tests may install a handler instead.
#pragma once

#include <functional>

namespace engine::Application {

void Quit();
bool quitRequested();
// Called on every Quit() (tests; the main loop polls quitRequested()).
void SetQuitHandler(std::function<void()> handler);
void ResetForTests();

}  // namespace engine::Application
