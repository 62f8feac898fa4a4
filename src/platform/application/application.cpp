#include "platform/application/application.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::Application {
namespace {
volatile std::sig_atomic_t g_stopSignal = 0;
std::atomic<bool> g_exiting{false};
sem_t g_signalled;
double g_graceSeconds = 3.0;

void Say(const char* text) {
  const ssize_t n = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)n;
}

void OnStopSignal(int sig) {
  if (g_stopSignal) {
    // Asked twice: the player wants out now. The save on disk is whole,
    // whatever a write under way was doing (it is renamed into place).
    Say("quarry: stopped at once by a second signal\n");
    ::_exit(128 + sig);
  }
  g_stopSignal = sig;
  ::sem_post(&g_signalled);
}

// The main loop looks for a signal once a frame; a run that is loading a
// scene or waiting on the display does not get there. This thread waits for
// the signal and ends such a run after the grace period, without a save:
// nothing half-loaded is worth saving, and the last save on disk stays.
void WatchForStuckExit() {
  while (::sem_wait(&g_signalled) != 0) {
  }
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(g_graceSeconds);
  while (std::chrono::steady_clock::now() < until) {
    if (g_exiting) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (g_exiting) return;
  Say("quarry: stopped by a signal while loading or waiting on the display; nothing saved\n");
  ::_exit(128 + int(g_stopSignal));
}

struct State {
  bool requested = false;
  bool exiting = false;
  std::function<void()> handler;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Quit() {
  S().requested = true;
  if (S().handler) S().handler();
}
bool quitRequested() {
  return S().requested;
}
void BeginExit() {
  S().exiting = true;
  g_exiting = true;
}
bool exiting() {
  return S().exiting;
}
void CatchStopSignals(double graceSeconds) {
  static bool caught = false;
  if (caught) return;
  caught = true;
#ifdef __EMSCRIPTEN__
  // A page or node run gets no POSIX signals, and a thread to watch for
  // them cannot start without thread support.
  (void)graceSeconds;
  return;
#endif
  g_graceSeconds = graceSeconds;
  ::sem_init(&g_signalled, 0, 0);
  std::thread(WatchForStuckExit).detach();
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int stopSignal() {
  return int(g_stopSignal);
}

void SetQuitHandler(std::function<void()> handler) {
  S().handler = std::move(handler);
}
void ResetForTests() {
  S() = State{};
}

#ifdef __EMSCRIPTEN__
namespace {
bool g_pageFrames = false;
struct PageLoop {
  std::function<bool()> frame;
  std::function<int()> done;
};
void PageFrame(void* arg) {
  auto* loop = static_cast<PageLoop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  const int code = loop->done();
  EM_ASM(
      {
        if (Module.onGameExit) Module.onGameExit($0);
      },
      code);
}
}  // namespace
#endif

int RunFrames(const std::function<bool()>& frame, const std::function<int()>& done,
              bool pageFrames) {
#ifdef __EMSCRIPTEN__
  if (pageFrames) {
    // One frame per animation frame (0 fps: the display's own rate); the
    // loop lives as long as the page.
    g_pageFrames = true;
    emscripten_set_main_loop_arg(PageFrame, new PageLoop{frame, done}, 0, 0);
    return 0;
  }
#endif
  (void)pageFrames;
  while (frame()) {
  }
  return done();
}

int MainReturns(int code) {
#ifdef __EMSCRIPTEN__
  if (!g_pageFrames)
    EM_ASM(
        {
          if (Module.onGameExit) Module.onGameExit($0);
        },
        code);
#endif
  return code;
}

}  // namespace engine::Application
