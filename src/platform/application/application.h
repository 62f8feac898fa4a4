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

}  // namespace engine::Application
