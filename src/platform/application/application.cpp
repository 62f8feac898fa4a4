#include "platform/application/application.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::Application {
namespace {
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
}
bool exiting() {
  return S().exiting;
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
