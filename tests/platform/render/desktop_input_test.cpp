// Touch, gamepads and F11 through a real window: fingers give the game the
// same pointer (and so the same joystick drags) as the mouse, a gamepad steers
// the finger the movement keys steer, and F11 switches full screen. Needs a
// display; skipped without one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/test_world.h"

namespace {

using namespace engine;

// The sides differ so that mixing up width and height would show. Pointer() also divides by them
// to turn window points into finger fractions.
constexpr int kW = 200, kH = 400;
enum Kind { Down, Move, Up };

// What a joystick sees: the drag events over a full-screen area.
struct DragLog : Component, BeginDragHandler, DragHandler, EndDragHandler {
  std::vector<std::string> seen;
  // Positions are rounded to whole pixels, so the tiny error of a finger's fractional coordinates
  // cannot make its log differ from the mouse's.
  void Note(const char* what, const PointerEventData& e) {
    seen.push_back(std::string(what) + " " + std::to_string(std::lround(e.position.x)) + "," +
                   std::to_string(std::lround(e.position.y)));
  }
  void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Note("end", e); }
};

// Opens a fresh window for each test and feeds it made-up SDL events through the real event queue.
// Tests push events, let the window poll them, and then read the state from Input.
class DesktopInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.audio = false;
    window_ = CreateWindow(o);
    if (!window_) GTEST_SKIP() << "no window";
    // Events caused by opening the window are collected and thrown away, so that each test sees
    // its own events first.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The made-up events carry this id so that they are addressed to the test's window. It is
    // taken from the current GL context, which has to belong to that window.
    id_ = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  }
  void TearDown() override {
    // Runs from the last index down because detaching a joystick shifts the indexes after it. This
    // also removes pads from tests that ended early.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    window_.reset();
    // Input is shared by the whole program, so a pointer or key still held would otherwise carry
    // over into the next test.
    Input::Reset();
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  // A pointer event in window points, as the mouse or as a finger.
  void Pointer(bool finger, Kind kind, int x, int y, SDL_FingerID id = 1) {
    SDL_Event e{};
    if (finger) {
      e.type = kind == Down ? SDL_FINGERDOWN : kind == Move ? SDL_FINGERMOTION : SDL_FINGERUP;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = id;
      // SDL gives finger positions as fractions of the window: x 130 of 200 becomes 0.65 and y 300
      // of 400 becomes 0.75.
      e.tfinger.x = float(x) / kW;
      e.tfinger.y = float(y) / kH;
      e.tfinger.windowID = id_;
    } else if (kind == Move) {
      e.type = SDL_MOUSEMOTION;
      e.motion.x = x;
      e.motion.y = y;
      e.motion.windowID = id_;
    } else {
      e.type = kind == Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      e.button.windowID = id_;
    }
    Push(e);
  }
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.windowID = id_;
    Push(e);
  }
  // Events are read before the new input frame starts, so a press or release pushed just before
  // the call shows as down or up right after it.
  void Poll() {
    window_->PollEvents();
    Input::NewFrame();
  }

  std::unique_ptr<Window> window_;
  Uint32 id_ = 0;
};

struct Step {
  Kind kind;
  int x, y;
};

// The pointer state after each step and the drags a control saw.
struct Trace {
  // One line for each step of the gesture, so a mismatch points to the step where finger and mouse
  // part.
  std::vector<std::string> frames;
  std::vector<std::string> drags;
};

TEST_F(DesktopInputTest, FingersDriveThePointerAndDragsAsTheMouseDoes) {
  const std::vector<std::vector<Step>> gestures = {
      {{Down, 100, 300}, {Move, 130, 300}, {Move, 160, 250}, {Up, 160, 250}},  // a joystick drag
      {{Down, 40, 60}, {Up, 40, 60}},                                          // a tap
      {{Down, 10, 390}, {Move, 190, 10}, {Move, 100, 200}, {Up, 100, 200}},    // corner to corner
  };
  for (size_t g = 0; g < gestures.size(); ++g) {
    Trace traces[2];
    // Plays the same gesture with the mouse first and then with a finger, each in its own world;
    // the flag doubles as the index into traces.
    for (int finger = 0; finger < 2; ++finger) {
      testing_support::TestWorld world;
      GameObject* canvas = world->CreateObject("Canvas");
      canvas->AddComponent<Canvas>();
      GameObject* area = world->CreateObject("Area", &canvas->transform());
      auto* rt = RectTransform::Ensure(*area);
      // Anchors from corner to corner stretch the area over the whole canvas, so that every
      // gesture starts on it.
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      area->AddComponent<Image>();
      auto* log = area->AddComponent<DragLog>();
      world.Frame();
      for (const Step& s : gestures[g]) {
        Pointer(finger == 1, s.kind, s.x, s.y);
        window_->PollEvents();
        world.Frame();
        glm::vec2 p = Input::pointerPosition();
        // Each line holds the down, held and up flags, the rounded position and ten times the
        // mouse axis cut to a whole number, so an axis value of 0.25 is logged as 2.
        traces[finger].frames.push_back(
            std::to_string(Input::GetPointerDown()) + std::to_string(Input::GetPointer()) +
            std::to_string(Input::GetPointerUp()) + " " + std::to_string(std::lround(p.x)) + "," +
            std::to_string(std::lround(p.y)) + " " +
            std::to_string(int(Input::GetAxis("Mouse X") * 10)));
      }
      traces[finger].drags = log->seen;
    }
    EXPECT_EQ(traces[1].frames, traces[0].frames) << "gesture " << g;
    EXPECT_EQ(traces[1].drags, traces[0].drags) << "gesture " << g;
  }
}

TEST_F(DesktopInputTest, ASecondFingerOrTheMouseWaitsForTheFirstFinger) {
  Pointer(true, Down, 100, 300, 1);
  Poll();
  const glm::vec2 first = Input::pointerPosition();
  Pointer(true, Down, 20, 20, 2);
  Pointer(true, Move, 30, 30, 2);
  Pointer(false, Down, 50, 50);
  Poll();
  EXPECT_TRUE(Input::GetPointer());
  // Neither the second finger's press and move nor the mouse's press may shift the pointer from
  // where the first finger put it.
  EXPECT_EQ(Input::pointerPosition(), first);
  Pointer(true, Up, 20, 20, 2);
  Poll();
  EXPECT_TRUE(Input::GetPointer()) << "the second finger lifting does not lift the pointer";
  Pointer(true, Up, 100, 300, 1);
  Poll();
  EXPECT_TRUE(Input::GetPointerUp());
}

// A virtual gamepad with every standard button and axis.
class Gamepad {
 public:
  Gamepad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each axis: with SDL's six controller axes this is (1 << 6) - 1 = 63, which marks
    // all of them as present.
    d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    d.name = "test pad";
    // A negative index means that SDL could not attach the pad; joystick_ then stays null and ok()
    // returns false.
    index_ = SDL_JoystickAttachVirtualEx(&d);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  // Closes only the handle. The virtual device stays attached until TearDown detaches it, which
  // happens after the test body and its locals are gone.
  ~Gamepad() {
    if (joystick_) SDL_JoystickClose(joystick_);
  }
  bool ok() const { return joystick_ != nullptr; }
  // Takes -1 to 1, so -0.625 becomes -20479; anything beyond would not fit in Sint16. SDL passes
  // the new value on when it next updates its joysticks, hence the SDL_PumpEvents calls after each
  // change.
  void Axis(SDL_GameControllerAxis a, float v) {
    SDL_JoystickSetVirtualAxis(joystick_, a, Sint16(v * 32767));
  }
  void Button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
  }
  // Clearing the handle keeps the destructor from closing it a second time. Axis and Button must
  // not be called after this.
  void Detach() {
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

void ExpectNear(glm::vec2 a, glm::vec2 b) {
  EXPECT_NEAR(a.x, b.x, 0.5f);
  EXPECT_NEAR(a.y, b.y, 0.5f);
}

TEST_F(DesktopInputTest, AGamepadSteersTheKeysFinger) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game controller support";
  Gamepad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  Poll();  // the window opens the new gamepad
  ASSERT_FALSE(Input::GetPointer());

  struct Case {
    const char* what;
    float x, y;                     // left stick, +y down as SDL reports it
    SDL_GameControllerButton dpad;  // held with it, or INVALID
    bool finger;
    glm::vec2 dir;  // where the finger is, as a joystick direction
  };
  // The half-left row expects -0.5 from -0.625, which is what a dead zone of 0.25 gives when the
  // rest is stretched back to 0 to 1: (0.625 - 0.25) / 0.75 = 0.5.
  const Case cases[] = {
      {"stick right", 1, 0, SDL_CONTROLLER_BUTTON_INVALID, true, {1, 0}},
      {"stick up", 0, -1, SDL_CONTROLLER_BUTTON_INVALID, true, {0, 1}},
      {"stick half left", -0.625f, 0, SDL_CONTROLLER_BUTTON_INVALID, true, {-0.5f, 0}},
      {"inside the dead zone", 0.2f, 0.1f, SDL_CONTROLLER_BUTTON_INVALID, false, {0, 0}},
      {"d-pad down", 0, 0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, {0, -1}},
      {"d-pad left", 0.1f, 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, {-1, 0}},
      {"stick beats d-pad", 1, 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
    if (c.dpad != SDL_CONTROLLER_BUTTON_INVALID) pad.Button(c.dpad, true);
    SDL_PumpEvents();
    Poll();
    EXPECT_EQ(Input::GetPointer(), c.finger);
    EXPECT_EQ(Input::stickFromKeys(), c.finger);
    if (c.finger) {
      // The press has to stay at the stick's centre while the pointer sits off it, because a
      // joystick reads its direction from the difference between the two.
      ExpectNear(Input::pointerPressPosition(), Input::StickPoint({0, 0}));
      ExpectNear(Input::pointerPosition(), Input::StickPoint(c.dir));
    }
    // Let go: the finger lifts.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    if (c.dpad != SDL_CONTROLLER_BUTTON_INVALID) pad.Button(c.dpad, false);
    SDL_PumpEvents();
    Poll();
    EXPECT_FALSE(Input::GetPointer());
  }

  // Buttons that are keys: A presses the selected button, Start pauses, the
  // shoulders move the selection.
  const std::pair<SDL_GameControllerButton, engine::Key> keys[] = {
      {SDL_CONTROLLER_BUTTON_A, engine::Key::Submit},
      {SDL_CONTROLLER_BUTTON_START, engine::Key::Escape},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, engine::Key::FocusNext},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, engine::Key::FocusPrevious},
  };
  for (auto [button, key] : keys) {
    pad.Button(button, true);
    SDL_PumpEvents();
    Poll();
    EXPECT_TRUE(Input::GetKeyDown(key)) << int(key);
    EXPECT_FALSE(Input::GetPointer()) << "buttons do not steer";
    pad.Button(button, false);
    SDL_PumpEvents();
    Poll();
    EXPECT_FALSE(Input::GetKey(key)) << int(key);
  }

  // A gamepad pulled out while pushed does not leave the finger held.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
  SDL_PumpEvents();
  Poll();
  ASSERT_TRUE(Input::GetPointer());
  pad.Detach();
  SDL_PumpEvents();
  Poll();
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(DesktopInputTest, TabAndShiftTabMoveTheSelectionWhateverShiftDoesMeanwhile) {
  // Unlike Key(), this sets the modifiers carried by the event, which tell Tab from Shift+Tab.
  auto tab = [&](bool down, Uint16 mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_TAB;
    e.key.keysym.mod = mod;
    e.key.windowID = id_;
    Push(e);
  };
  tab(true, KMOD_NONE);
  Poll();
  EXPECT_TRUE(Input::GetKeyDown(engine::Key::FocusNext));
  // The release and the next press wait in the queue together, so one poll has to handle both and
  // still report the new press.
  tab(false, KMOD_NONE);
  tab(true, KMOD_LSHIFT);
  Poll();
  EXPECT_TRUE(Input::GetKeyDown(engine::Key::FocusPrevious));
  // This release carries no Shift although the press did, so it must end the selection key that
  // the press started, not the one its own modifiers suggest.
  tab(false, KMOD_NONE);  // Shift let go first
  Poll();
  EXPECT_FALSE(Input::GetKey(engine::Key::FocusPrevious));
  tab(true, KMOD_LSHIFT);
  Poll();
  EXPECT_TRUE(Input::GetKeyDown(engine::Key::FocusPrevious)) << "not stuck from last time";
}

TEST_F(DesktopInputTest, F11SwitchesFullScreenAndTheScreenFollows) {
  ASSERT_FALSE(window_->fullscreen());
  // Press and release go in together, so the switch has to come from the press event and not from
  // the key still being held at the end of the poll.
  Key(SDL_SCANCODE_F11, true);
  Key(SDL_SCANCODE_F11, false);
  Poll();
  EXPECT_TRUE(window_->fullscreen());
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  EXPECT_EQ(Screen::width(), mode.w);
  EXPECT_EQ(Screen::height(), mode.h);
  Key(SDL_SCANCODE_F11, true);
  Key(SDL_SCANCODE_F11, false);
  Poll();
  EXPECT_FALSE(window_->fullscreen());
  // The window system may hand the old size back a little later.
  for (int i = 0; i < 100 && Screen::width() != kW; ++i) {
    // Waits at most 100 times 10 ms, about a second, before the checks below decide.
    SDL_Delay(10);
    Poll();
  }
  EXPECT_EQ(Screen::width(), kW);
  EXPECT_EQ(Screen::height(), kH);
}

}  // namespace
