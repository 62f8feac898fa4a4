/*
 * Drives the on-screen joystick through its drag handlers and checks the knob, the base and the
 * direction that other code reads. Stick clones the joystick template under the UI root, sets its
 * mode and runs one frame before the test starts. Points are written in UI units from the screen's
 * centre and turned into pixels on the way in, while results are read back as local positions. Two
 * tests leave the handlers aside: one feeds pointer input to the engine, the other checks where
 * the movement keys place their finger.
 */
#include <gtest/gtest.h>

#include "characters/ui_joystick.h"
#include "level/level_fixture.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"

namespace {

using level_test::LevelScene;

// A joystick in the middle of a screen canvas whose base has a radius of 100
// UI units (a 200-wide base); the knob's parent is the base.
struct Stick {
  LevelScene s;
  UIJoystick* js;
  engine::RectTransform* base;
  engine::RectTransform* knob;
  engine::Canvas* canvas;

  explicit Stick(JoystickType type) {
    canvas = s.uiRoot()->GetComponent<engine::Canvas>();
    engine::GameObject* tmpl = GameManager::Instance().uiJoystick.get();
    engine::GameObject* obj = engine::Instantiate(tmpl, &s.uiRoot()->transform());
    js = obj->GetComponent<UIJoystick>();
    // The mode is set before the first frame, since it decides whether the joystick is visible at
    // rest.
    js->type = type;
    base = js->background.get();
    knob = js->thumb.get();
    s.Frame();
  }
  // Screen pixels of a point given in UI units from the screen's centre.
  glm::vec2 Screen(glm::vec2 ui) const {
    // UI units grow from the centre by the canvas scale, so the same offsets hold for any screen
    // size.
    glm::vec2 centre(float(engine::Screen::width()) / 2, float(engine::Screen::height()) / 2);
    return centre + ui * canvas->scaleFactor();
  }
  engine::PointerEventData At(glm::vec2 ui) const {
    engine::PointerEventData e;
    e.position = Screen(ui);
    // Press and current position are the same here, so a Drag() event carries its own point as the
    // press point, not the one given to Begin().
    e.pressPosition = e.position;
    return e;
  }
  void Begin(glm::vec2 ui) {
    auto e = At(ui);
    js->OnBeginDrag(e);
  }
  void Drag(glm::vec2 ui) {
    auto e = At(ui);
    js->OnDrag(e);
  }
  void End() {
    engine::PointerEventData e;
    js->OnEndDrag(e);
  }
  glm::vec2 Local(engine::RectTransform* r) const {
    return glm::vec2(r->transform().localPosition());
  }
  bool Shown() const { return base->gameObject().activeSelf() && knob->gameObject().activeSelf(); }
};

void ExpectNear(glm::vec2 a, glm::vec2 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(UIJoystick, RadiusIsHalfTheBaseWidthAndTheParts) {
  Stick st(JoystickType::Normal);
  EXPECT_FLOAT_EQ(st.js->MaxDragDist(), 100.0f);
  EXPECT_FALSE(st.base->gameObject().GetComponent<engine::Image>()->raycastTarget);
  EXPECT_FALSE(st.knob->gameObject().GetComponent<engine::Image>()->raycastTarget);
  EXPECT_EQ(st.js->GetDir(), glm::vec2(0.0f));
}

// The direction has length 1 even for a 5 unit drag, while the raw vector keeps the length, so
// callers can choose between the two.
TEST(UIJoystick, ShortDragGivesAUnitDirectionAndTheRawVector) {
  Stick st(JoystickType::Normal);
  st.Begin({0, 0});
  st.Drag({5, 0});
  ExpectNear(st.js->GetDir(), {1, 0});
  ExpectNear(st.js->GetDirAndDist(), {5, 0});
  ExpectNear(st.Local(st.knob), {5, 0});
}

TEST(UIJoystick, LongDragStopsTheKnobAtTheRimAndFollowMoveSlidesTheBase) {
  struct Case {
    JoystickType type;
    glm::vec2 baseAfter;  // the base's local position after the drag, from the press point
  };
  // A drag of 300 passes the rim at 100 by 200 units. The fixed modes leave the base alone;
  // FollowMove slides it by those 200, which keeps the finger on the rim.
  for (Case c : {Case{JoystickType::Normal, {0, 0}}, Case{JoystickType::PosCanChange, {0, 0}},
                 Case{JoystickType::FollowMove, {0, 200}}}) {
    SCOPED_TRACE(int(c.type));
    Stick st(c.type);
    const glm::vec2 before = st.Local(st.base);
    st.Begin({0, 0});
    const glm::vec2 pressed = st.Local(st.base);
    st.Drag({0, 300});
    ExpectNear(st.Local(st.knob), {0, 100});
    // The raw vector is not cut at the rim: it still reports 300 while the knob stops at 100.
    ExpectNear(st.js->GetDirAndDist(), {0, 300});
    ExpectNear(st.js->GetDir(), {0, 1});
    ExpectNear(st.Local(st.base) - pressed, c.baseAfter, 1e-2f);
    if (c.type == JoystickType::Normal) ExpectNear(pressed, before);
  }
}

TEST(UIJoystick, MovingModesPlaceTheBaseUnderTheFingerAndShowItOnlyWhileDragging) {
  struct Case {
    JoystickType type;
    bool shownAtRest;
  };
  for (Case c : {Case{JoystickType::Normal, true}, Case{JoystickType::PosCanChange, false},
                 Case{JoystickType::FollowMove, false}}) {
    SCOPED_TRACE(int(c.type));
    Stick st(c.type);
    EXPECT_EQ(st.Shown(), c.shownAtRest);
    st.Begin({-120, -300});
    EXPECT_TRUE(st.Shown());
    // Both moving modes jump to the press point itself, before any drag event arrives.
    if (c.type != JoystickType::Normal) ExpectNear(st.Local(st.base), {-120, -300}, 1e-2f);
    st.Drag({-100, -300});
    st.End();
    EXPECT_EQ(st.Shown(), c.shownAtRest);
  }
}

TEST(UIJoystick, ReleaseStopsAtOnceWhileTheKnobEasesBack) {
  Stick st(JoystickType::Normal);
  st.Begin({0, 0});
  st.Drag({60, 0});
  st.s.Frames(3);  // no easing during a drag
  ExpectNear(st.Local(st.knob), {60, 0});
  st.End();
  // The direction drops to exactly zero on release although the knob is still drawn 60 units out,
  // so a character stops without waiting for the easing.
  EXPECT_EQ(st.js->GetDir(), glm::vec2(0.0f));
  EXPECT_TRUE(JoystickAtRest(st.js));
  ExpectNear(st.Local(st.knob), {60, 0});
  st.s.Frame();
  // One frame keeps nine tenths of the offset: 60 becomes 54, and after five frames 60 * 0.9^5
  // leaves about 35.4.
  ExpectNear(st.Local(st.knob), {54, 0});
  st.s.Frames(4);
  EXPECT_NEAR(st.Local(st.knob).x, 60.0f * std::pow(0.9f, 5.0f), 1e-2f);
  st.s.Frames(200);
  EXPECT_NEAR(st.Local(st.knob).x, 0.0f, 1e-3f);
}

TEST(UIJoystick, SetZeroStopsAHeldStick) {
  Stick st(JoystickType::FollowMove);
  st.Begin({0, 0});
  st.Drag({0, 40});
  EXPECT_FALSE(JoystickAtRest(st.js));
  // No end-of-drag event is sent, so the stop comes from SetZero() alone.
  st.js->SetZero();
  EXPECT_TRUE(JoystickAtRest(st.js));
  EXPECT_EQ(st.js->GetDirAndDist(), glm::vec2(0.0f));
}

TEST(UIJoystick, PointerDragsOnTheScreenReachIt) {
  Stick st(JoystickType::FollowMove);
  const glm::vec2 press = st.Screen({0, -200});
  engine::Input::FeedPointerDown(press);
  // Press, move and release each get a frame of their own, so the input system handles them as
  // three separate steps.
  st.s.Frame();
  engine::Input::FeedPointerMove(press + glm::vec2(0, 60));
  st.s.Frame();
  EXPECT_TRUE(st.js->InDrag());
  // The move is 60 pixels, not UI units; the unit direction comes out the same at any canvas
  // scale.
  ExpectNear(st.js->GetDir(), {0, 1});
  engine::Input::FeedPointerUp(press + glm::vec2(0, 60));
  st.s.Frame();
  EXPECT_FALSE(st.js->InDrag());
  EXPECT_TRUE(JoystickAtRest(st.js));
}

TEST(UIJoystick, TheMovementKeysPressItsFingerOnTheLowerMiddleOfTheScreen) {
  Stick st(JoystickType::FollowMove);
  const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  ExpectNear(engine::Input::StickPoint({0, 0}), {w / 2, h / 4});
  // Full deflection is 150 pixels on a screen 1920 high and scales with the height. There the
  // finger goes from 480 to 630.
  ExpectNear(engine::Input::StickPoint({0, 1}), {w / 2, h / 4 + 150 * h / 1920});
}

TEST(UIJoystick, TheUiRootsFirstChildIsTheJoystickOthersRead) {
  LevelScene s;
  s.MakeLevel();  // creates the joystick as the UI root's first child
  UIJoystick* js = UiRootJoystick();
  ASSERT_NE(js, nullptr);
  EXPECT_EQ(&js->gameObject(), &s.uiRoot()->transform().GetChild(0)->gameObject());
  // A missing joystick counts as resting, so callers may pass null.
  EXPECT_TRUE(JoystickAtRest(nullptr));
}

}  // namespace
