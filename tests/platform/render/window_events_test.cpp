// The window turns SDL events into pointer input (origin at the bottom left)
// and pause notifications. Needs a display; skipped without one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/window/window.h"
#include "support/test_world.h"

namespace {

using namespace engine;

// Pushes made-up SDL events onto SDL's queue, lets the window's PollEvents drain them, and reads
// the outcome back through the static Input and Screen state or the pause log. The fixture opens a
// 200 by 400 window and runs one world frame with the log attached before a test body starts.
// Events carry the ID of the window whose GL context is current, so the window must exist before
// they are pushed. Poll ends with Input::NewFrame, and the input checks read the state after that
// call.
struct PauseLog : Component {
  std::vector<bool> seen;
  void OnAppPause(bool paused) override { seen.push_back(paused); }
};

class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    WindowOptions o;
    o.width = 200;
    o.height = 400;
    o.audio = false;
    window_ = CreateWindow(o);
    // The skip returns from SetUp, so nothing below runs with a null window_, and GoogleTest
    // leaves out the test body.
    if (!window_) GTEST_SKIP() << "no window";
    // A flush drops only what is already queued, so pumping first brings pending system events in
    // to be dropped too.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
    log_ = world_->CreateObject("Log")->AddComponent<PauseLog>();
    world_.Frame();  // components hear about pauses from their first frame on
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    // SDL copies the event into its queue, so the caller can alter its own and push it again.
    SDL_PushEvent(&e);
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button are members of one union with different layouts, so the coordinates must
    // go into the one that matches the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    }
    Push(e);
  }
  void WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    Push(e);
  }
  bool Poll() {
    bool running = window_->PollEvents();
    Input::NewFrame();
    return running;
  }

  testing_support::TestWorld world_;
  std::unique_ptr<Window> window_;
  PauseLog* log_ = nullptr;
};

TEST_F(WindowEventsTest, MouseIsThePointerWithTheOriginAtTheBottomLeft) {
  // Mouse events are in window units, while Screen may count more pixels. With a Screen of 400 by
  // 800 both factors are 2, and a click at (20, 30) is expected at (40, 740).
  const float sx = float(Screen::width()) / 200.0f, sy = float(Screen::height()) / 400.0f;
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 30);
  ASSERT_TRUE(Poll());
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_FLOAT_EQ(Input::pointerPosition().x, 20 * sx);
  EXPECT_FLOAT_EQ(Input::pointerPosition().y, Screen::height() - 30 * sy);
  Mouse(SDL_MOUSEMOTION, 50, 30);
  Poll();
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_GT(Input::GetAxis("Mouse X"), 0);
  Mouse(SDL_MOUSEBUTTONUP, 50, 30);
  Poll();
  EXPECT_TRUE(Input::GetPointerUp());
}

TEST_F(WindowEventsTest, KeysReachInput) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_3;
  e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  Push(e);
  Poll();
  EXPECT_TRUE(Input::GetKeyDown(Key::Alpha3));
  e.type = SDL_KEYUP;
  Push(e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  Push(e);
  Poll();
  EXPECT_FALSE(Input::GetKey(Key::Alpha3));
  EXPECT_TRUE(Input::GetKey(Key::A));
}

TEST_F(WindowEventsTest, MinimisingPausesAndRestoringResumesOnce) {
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  WindowEvent(SDL_WINDOWEVENT_HIDDEN);  // already paused: no second notice
  Poll();
  ASSERT_EQ(log_->seen, std::vector<bool>({true}));
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Poll();
  EXPECT_EQ(log_->seen, std::vector<bool>({true, false}));
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Poll();
  EXPECT_EQ(log_->seen, std::vector<bool>({true, false, true}));
}

TEST_F(WindowEventsTest, APointerHeldWhenTheWindowGoesAwayIsReleased) {
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 30);
  Poll();
  ASSERT_TRUE(Input::GetPointer());
  // No button-up event is pushed, so the release has to come from losing focus.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Poll();
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(WindowEventsTest, CloseAsksToQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_FALSE(window_->PollEvents());
}

}  // namespace
