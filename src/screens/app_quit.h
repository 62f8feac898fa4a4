// Ending the application from a menu. The executable installs what quitting
// does; without a handler a request is only remembered (headless runs, tests).
#pragma once

#include <functional>

namespace AppQuit {
void Request();
bool requested();
void SetHandler(std::function<void()> handler);
// Forgets requests and the handler (tests).
void ResetForTests();
}  // namespace AppQuit
