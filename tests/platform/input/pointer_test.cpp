/*
 * Feeds raw pointer and key events to the input layer and checks what a frame then sees. Fed
 * events take effect at the next NewFrame, and down and up are reported for that one frame.
 * Movement keys and the stick finger act as a pointer pressed at the joystick's centre and
 * dragged, so their positions depend on the screen size and the stick geometry. This state is
 * global, which is why the input tests begin with Reset and set the screen size where positions
 * matter.
 */
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/screen/screen.h"

namespace I = engine::Input;

TEST(Input, PointerPressHoldRelease) {
  I::Reset();
  I::FeedPointerDown({10, 20});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerDown());
  EXPECT_TRUE(I::GetPointer());
  EXPECT_FALSE(I::GetPointerUp());
  EXPECT_EQ(I::GetAxis("Mouse X"), 0.0f) << "a new touch has not moved";
  I::FeedPointerMove({30, 10});
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerDown());
  EXPECT_TRUE(I::GetPointer());
  // The pointer went from (10, 20) to (30, 10), and the axes report a tenth of that: 20 becomes 2
  // and -10 becomes -1.
  EXPECT_FLOAT_EQ(I::GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(I::GetAxis("Mouse Y"), -1.0f);
  I::FeedPointerUp({30, 10});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_FALSE(I::GetPointer());
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerUp());
}

TEST(Input, AStickFingerPressesAtTheCentreDragsAndLiftsWhereItIs) {
  I::Reset();
  engine::Screen::SetSize(540, 960);
  I::StickFinger finger;
  finger.Release();  // nothing held: nothing to lift
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerUp());
  // Pressing and dragging happen in one frame: the press position stays at the centre while the
  // pointer is already at full reach to the right.
  finger.Hold({1, 0});
  I::NewFrame();
  EXPECT_TRUE(finger.held());
  EXPECT_TRUE(I::GetPointerDown());
  EXPECT_EQ(I::pointerPressPosition(), I::StickPoint({0, 0}));
  EXPECT_EQ(I::pointerPosition(), I::StickPoint({1, 0}));
  finger.Hold({0, 1});  // held on: dragged, not pressed again
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerDown());
  EXPECT_EQ(I::pointerPosition(), I::StickPoint({0, 1}));
  finger.Release();
  I::NewFrame();
  EXPECT_FALSE(finger.held());
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_FALSE(I::GetPointer());
  I::Reset();
}

TEST(Input, TapWithinOneFrameIsSeenAsBothPressAndRelease) {
  I::Reset();
  I::FeedPointerDown({5, 5});
  // Down and up arrive before the same NewFrame, so both edges must survive although the pointer
  // ends up not held.
  I::FeedPointerUp({5, 5});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerDown());
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_FALSE(I::GetPointer());
}

TEST(Input, KeyDownOnlyInTheFrameItWentDown) {
  I::Reset();
  I::FeedKeyDown(engine::Key::Alpha3);
  I::NewFrame();
  EXPECT_TRUE(I::GetKeyDown(engine::Key::Alpha3));
  EXPECT_FALSE(I::GetKeyDown(engine::Key::Alpha1));
  // With no new event the key stays held, but its down edge is gone.
  I::NewFrame();
  EXPECT_FALSE(I::GetKeyDown(engine::Key::Alpha3));
  EXPECT_TRUE(I::GetKey(engine::Key::Alpha3));
  I::FeedKeyUp(engine::Key::Alpha3);
  I::NewFrame();
  EXPECT_FALSE(I::GetKey(engine::Key::Alpha3));
}

TEST(Input, StickGeometryIsScaledFromItsReferenceScreen) {
  struct Case {
    const char* what;
    bool set;
    glm::vec2 reference, centre;
    float reach;
    glm::vec2 dir, expected;
  };
  // On a 540 x 960 screen.
  const Case cases[] = {
      {"unset: middle, a tenth", false, {}, {}, 0, {1, 0}, {270 + 54, 480}},
      {"unset, cut to the reach (of the shorter side)", false, {}, {}, 0, {0, -5}, {270, 480 - 54}},
      {"half-size reference", true, {1080, 1920}, {540, 480}, 150, {0, 0}, {270, 240}},
      {"reach along x", true, {1080, 1920}, {540, 480}, 150, {-1, 0}, {270 - 75, 240}},
      {"a reference without area is refused", true, {0, 1920}, {0, 0}, 9, {0, 0}, {270, 480}},
  };
  for (const Case& c : cases) {
    // Keeps one case's geometry out of the next. The refused reference has to give the middle
    // (270, 480), not the (270, 240) of the case before it.
    I::Reset();
    engine::Screen::SetSize(540, 960);
    if (c.set) I::SetStickGeometry(c.reference, c.centre, c.reach);
    // Without geometry the reach is a tenth of the shorter side, 540 / 10 = 54. With the 1080 x
    // 1920 reference everything is halved: centre (540, 480) becomes (270, 240) and reach 150
    // becomes 75.
    glm::vec2 p = I::StickPoint(c.dir);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.what;
  }
}

TEST(Input, MovementKeysDriveAFingerOnTheJoystick) {
  I::Reset();
  engine::Screen::SetSize(540, 960);
  I::SetStickGeometry({1080, 1920}, {540, 480}, 150);
  const glm::vec2 centre = I::StickPoint({0, 0});
  EXPECT_EQ(centre, glm::vec2(270, 240));
  EXPECT_EQ(I::StickPoint({3, 0}), glm::vec2(270 + 75, 240)) << "cut to the reach";

  // D points right, so the finger lands one reach from the centre: 270 + 75 = 345.
  I::FeedKeyDown(engine::Key::D);
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerDown());
  EXPECT_TRUE(I::stickFromKeys());
  EXPECT_EQ(I::pointerPressPosition(), centre);
  EXPECT_EQ(I::pointerPosition(), glm::vec2(345, 240));
  I::FeedKeyDown(engine::Key::Up);  // diagonal, still one reach away
  I::NewFrame();
  EXPECT_FALSE(I::GetPointerDown());
  // Right and up together have length 1.41, which is cut to 1, so the distance stays 75.
  EXPECT_NEAR(glm::length(I::pointerPosition() - centre), 75.0f, 1e-3);
  EXPECT_GT(I::pointerPosition().y, 240);
  I::FeedKeyUp(engine::Key::D);
  I::FeedKeyUp(engine::Key::Up);
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_FALSE(I::GetPointer());
  EXPECT_FALSE(I::stickFromKeys());
}

TEST(Input, ARealPointerTakesOverFromTheKeys) {
  I::Reset();
  engine::Screen::SetSize(540, 960);
  I::FeedKeyDown(engine::Key::A);
  I::NewFrame();
  ASSERT_TRUE(I::stickFromKeys());
  // The A key is still down here, so one frame has to carry both the lift of the keys' finger and
  // the new press.
  I::FeedPointerDown({10, 900});
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerUp()) << "the keys' finger lifts";
  EXPECT_TRUE(I::GetPointerDown()) << "and the real press begins";
  EXPECT_EQ(I::pointerPosition(), glm::vec2(10, 900));
  EXPECT_FALSE(I::stickFromKeys());
  I::NewFrame();
  EXPECT_EQ(I::pointerPosition(), glm::vec2(10, 900)) << "held keys wait for the real pointer";
  I::FeedPointerUp({10, 900});
  // The same handover in reverse: the real pointer lifts and the held A key presses again within
  // one frame.
  I::NewFrame();
  EXPECT_TRUE(I::GetPointerUp());
  EXPECT_TRUE(I::GetPointerDown()) << "the keys press again once the pointer is free";
  EXPECT_TRUE(I::stickFromKeys());
  // Switching the keys off lifts their finger even though A was never released.
  I::SetKeysDriveStick(false);
  I::NewFrame();
  EXPECT_FALSE(I::GetPointer());
  // A is still down at this point, so the state is cleared for later tests.
  I::Reset();
}

TEST(Screen, DpiScaleKeepsAPositiveScaleAndFallsBackToOne) {
  // Only the first entry names std::pair; the list takes its element type from it.
  for (auto [set, want] : {std::pair{2.0f, 2.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {-3.0f, 1.0f}}) {
    engine::Screen::SetDpiScale(set);
    EXPECT_EQ(engine::Screen::dpiScale(), want) << set;
  }
  // The scale is global, so it goes back to 1 for the tests that follow.
  engine::Screen::SetDpiScale(1.0f);
}
