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
// A terminal's Ctrl-C, a logout or a kill (SIGINT, SIGHUP, SIGTERM) from now
// on: the first one is noted for the main loop, which ends after its frame
// and saves (stopSignal()). A run that has not begun its exit (BeginExit)
// within `graceSeconds` of it, because it is loading or waiting on the
// display, is ended where it stands with 128 + the signal, without a save; a
// second signal ends it at once. Once per process.
void CatchStopSignals(double graceSeconds);
// The signal that asked the run to stop; 0 while none has.
int stopSignal();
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
