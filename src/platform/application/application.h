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

// In a browser page: no threads, and a window's frames are the page's.
#ifdef __EMSCRIPTEN__
inline constexpr bool kInBrowser = true;
#else
inline constexpr bool kInBrowser = false;
#endif

// Calls `frame` until it returns false, then `done`, whose exit code it
// returns. With `pageFrames` in a browser, the page's animation frames call
// `frame` instead: this returns 0 at once, what the calls use must outlive it,
// and the page hears `done`'s code (Module.onGameExit).
int RunFrames(const std::function<bool()>& frame, const std::function<int()>& done,
              bool pageFrames);
// What main returns: `code`, which a page also hears (Module.onGameExit) when
// no page frames go on (a bad flag, --help, missing assets).
int MainReturns(int code);

}  // namespace engine::Application
