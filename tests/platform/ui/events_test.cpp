/*
 * Drives fed pointer and key input through a headless world and checks which UI object is hit,
 * which handler receives each event and when buttons fire. Each test builds controls on the
 * fixture canvas, feeds input, runs a frame so that the input is processed, then reads counters or
 * a recorded event list. Helper components do the observing: one counts bound method calls, one
 * logs events with their coordinates, one counts drags. Positions are screen pixels while control
 * sizes are UI units, and at the fixture's 540 x 960 window one unit is half a pixel.
 */
#include <gtest/gtest.h>

#include "app/script.h"
#include "platform/ui/ui.h"
#include "ui_fixture.h"

using engine::Button;
using engine::GameObject;
using engine::PointerEventData;
using engine::RectTransform;
using engine::EventSystem::currentSelected;
using engine::Input::FeedPointerDown;
using engine::Input::FeedPointerMove;
using engine::Input::FeedPointerUp;
using ui_test::Placement;

namespace {

// Counts clicks; registered by name so prefab data can bind to it.
class ClickCounter : public engine::Component {
 public:
  int count = 0;
  static void Reflect(engine::TypeBuilder<ClickCounter>& t) {
    // Click bindings in these tests quote this string, so it has to stay in step with them when
    // the method is renamed.
    t.Method("Bump", &ClickCounter::Bump);
  }
  void Bump() { ++count; }
};
QUARRY_COMPONENT(ClickCounter);

// Records every pointer event, with the position as a local point of the
// parent rectangle (as a joystick measures its knob).
class Recorder : public engine::Component, public engine::PointerHandler {
 public:
  struct Event {
    std::string kind;
    // The first three are copied from the event in screen pixels; local is derived from position,
    // in the parent rectangle's own units.
    glm::vec2 position, delta, pressPosition, local;
    engine::Camera* camera;
  };
  std::vector<Event> events;
  // Copies the values at the moment of the call, so later changes to the event data do not alter
  // what was recorded. The object must have a parent, since its rectangle is looked up without a
  // check.
  void Record(const char* kind, PointerEventData& e) {
    // Starts as NaN so that a conversion that writes nothing fails the later EXPECT_NEAR checks
    // instead of passing as zero.
    glm::vec2 local{NAN};
    auto* parent = transform().parent()->gameObject().GetComponent<RectTransform>();
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, e.position,
                                                                     e.pressCamera, local);
    events.push_back({kind, e.position, e.delta, e.pressPosition, local, e.pressCamera});
  }
  // Joins the kinds in arrival order with single spaces, for example "down up click", so one
  // string comparison checks both the order and the number of events.
  std::string Kinds() const {
    std::string s;
    for (auto& e : events) s += (s.empty() ? "" : " ") + e.kind;
    return s;
  }
  void OnPointerDown(PointerEventData& e) override { Record("down", e); }
  void OnPointerUp(PointerEventData& e) override { Record("up", e); }
  void OnPointerClick(PointerEventData& e) override { Record("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Record("begin", e); }
  void OnDrag(PointerEventData& e) override { Record("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Record("end", e); }
};

// Only drags, like a joystick.
class DragOnly : public engine::Component,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  int begins = 0, drags = 0, ends = 0;
  // Screen position of the latest begin or drag; the end event leaves it alone.
  glm::vec2 last{0.0f};
  void OnBeginDrag(PointerEventData& e) override {
    ++begins;
    last = e.position;
  }
  void OnDrag(PointerEventData& e) override {
    ++drags;
    last = e.position;
  }
  void OnEndDrag(PointerEventData&) override { ++ends; }
};

}  // namespace

class PointerEvents : public ui_test::UiTest {
 protected:
  // Three overlapping squares: A, then B drawn over it, then C (no raycast
  // target) over both; A's child drawn after A but before B.
  void BuildStack() {
    // At half a pixel per unit, 400 units become 200 px, so around the centre at (270, 480) A
    // spans 270 - 100 to 270 + 100 across.
    a = Add("A", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}});
    aChild = Add("AChild", a, Placement{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0}});
    // The 200 unit offset moves B 100 px to the right, so it shares x 270..370 with A.
    b = Add("B", nullptr,
            Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {200, 0}});
    c = Add("C", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0}});
    // C covers A exactly and comes last in the tree, so with raycasts left on it would win the
    // hits expected for A and its child.
    c->GetComponent<engine::Image>()->raycastTarget = false;
  }
  // Relies on RaycastAll putting the topmost hit first; gives null when nothing is hit.
  GameObject* Top(glm::vec2 px) {
    auto hits = engine::EventSystem::RaycastAll(px);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
  }
  // Null until BuildStack runs; the world creates the objects and the fixture just points at them.
  GameObject *a = nullptr, *aChild = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(PointerEvents, HitTestingPicksTheTopMostTargetAndSkipsOthers) {
  BuildStack();
  // Screen: A spans x 170..370, B 270..470, both y 380..580; AChild 170..220 x 380..430.
  struct Case {
    glm::vec2 px;
    GameObject* want;
    const char* why;
  };
  for (Case k : {Case{{200, 480}, a, "only A there (C has no raycast target)"},
                 Case{{300, 480}, b, "B is later in the tree than A"},
                 Case{{190, 400}, aChild, "a child is drawn over its parent"},
                 Case{{420, 400}, b, "only B"}, Case{{100, 480}, nullptr, "nothing"}}) {
    EXPECT_EQ(Top(k.px), k.want) << k.why;
  }
  // No frame runs between these changes and the raycasts, so hit testing has to notice them at
  // once.
  b->SetActive(false);
  EXPECT_EQ(Top({300, 480}), a) << "an inactive control is not hit";
  b->SetActive(true);
  b->GetComponent<engine::Image>()->SetEnabled(false);
  EXPECT_EQ(Top({300, 480}), a) << "a disabled image is not hit";

  // A later canvas with a higher sorting order lies over the first one.
  auto* overlay = w->CreateObject("Overlay");
  overlay->AddComponent<engine::Canvas>()->sortingOrder = 5;
  auto* cover = w->CreateObject("Cover", &overlay->transform());
  cover->AddComponent<engine::Image>();
  // x 250 lies left of B, which starts at 270, so A is the one left to win when the overlay's
  // order drops below the first canvas.
  EXPECT_EQ(Top({250, 480}), cover);
  overlay->GetComponent<engine::Canvas>()->sortingOrder = -1;
  EXPECT_EQ(Top({250, 480}), a);
}

TEST_F(PointerEvents, PointerOverAControlOnlyWhileHeldOverARaycastTarget) {
  BuildStack();
  using engine::EventSystem::IsPointerOverControl;
  w.Frame();
  EXPECT_FALSE(IsPointerOverControl()) << "no press";
  // Each feed is followed by a frame because the answer is checked after the input has been
  // processed. The walk goes from A to empty space to B, so the result has to follow the pointer
  // and not stay with the object first pressed.
  FeedPointerDown({200, 480});
  w.Frame();
  EXPECT_TRUE(IsPointerOverControl()) << "held over A";
  FeedPointerMove({100, 480});
  w.Frame();
  EXPECT_FALSE(IsPointerOverControl()) << "held over nothing";
  FeedPointerMove({420, 400});
  w.Frame();
  EXPECT_TRUE(IsPointerOverControl()) << "held over B";
  FeedPointerUp({420, 400});
  w.Frame();
  EXPECT_FALSE(IsPointerOverControl()) << "released";
}

TEST_F(PointerEvents, EventsGoToTheNearestHandlerOfTheTopMostHit) {
  BuildStack();
  auto* rec = a->AddComponent<Recorder>();  // on the parent of the hit child
  // The point lies in AChild, which has an image but no handler, so the events must climb to the
  // recorder on A.
  Tap({190, 400});
  EXPECT_EQ(rec->Kinds(), "down up click");
}

TEST_F(PointerEvents, ButtonsFireOnlyWhenInteractable) {
  auto* obj = Add("Hire", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}});
  auto* counter = obj->AddComponent<ClickCounter>();
  auto* button = obj->AddComponent<Button>();
  int listened = 0;
  // The button gets two kinds of target, a code listener and a binding by component and method
  // name, and one click must reach both.
  button->onClick.AddListener([&] { ++listened; });
  button->onClick.calls.push_back({obj, "ClickCounter", "Bump"});

  // The 200 x 100 unit button covers x 220..320 and y 455..505 in pixels, so this is its centre.
  Tap({270, 480});
  EXPECT_EQ(counter->count, 1);
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(currentSelected(), obj);

  button->interactable = false;
  Tap({270, 480});
  button->Click();
  EXPECT_EQ(counter->count, 1) << "neither a tap nor Click fires a non-interactable button";
  EXPECT_EQ(listened, 1);
  // The earlier tap had selected the button, so this also shows that pressing a non-interactable
  // one drops the old selection.
  EXPECT_EQ(currentSelected(), nullptr) << "pressing it does not select it";

  button->interactable = true;
  obj->SetActive(false);
  button->Click();
  EXPECT_EQ(counter->count, 1) << "nor Click on an inactive one";
  obj->SetActive(true);

  // Released away from the button: no click.
  FeedPointerDown({270, 480});
  w.Frame();
  FeedPointerMove({20, 20});
  w.Frame();
  FeedPointerUp({20, 20});
  w.Frame();
  EXPECT_EQ(counter->count, 1);

  // A press on empty space clears the selection.
  Tap({270, 480});
  EXPECT_EQ(currentSelected(), obj);
  Tap({20, 20});
  EXPECT_EQ(currentSelected(), nullptr);
}

TEST_F(PointerEvents, PrefabBindingCallsTheOperationByName) {
  // The counter sits on Panel and the button on its child Close, so the bindings have to reach
  // another object than their own. The first entry names the component, the second leaves it out,
  // and the third names a method that ClickCounter does not register.
  engine::Json data = engine::Json::parse(R"({
    "name": "Panel",
    "components": [{"type": "ClickCounter"}],
    "children": [{"name": "Close", "components": [
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "", "component": "ClickCounter", "method": "Bump"},
                                       {"target": "", "method": "Bump"},
                                       {"target": "", "component": "ClickCounter", "method": "Nope"}]}]}]})");
  GameObject* panel = w->SpawnFromJson(data, &canvas->transform());
  ASSERT_NE(panel, nullptr);
  GameObject* copy = w->Instantiate(panel, &canvas->transform());
  copy->SetActive(true);
  // Both panels lie at the same place; switching the source off leaves the clone's Close button as
  // the one to tap.
  panel->SetActive(false);
  // Capture begins after spawning and cloning, so the message about the unknown method has to come
  // from the click itself.
  testing_support::LogCapture log;
  Tap({270, 480});
  // Two of the three entries resolve to Bump, so one tap adds 2, and the bad entry does not stop
  // the good ones.
  EXPECT_EQ(copy->GetComponent<ClickCounter>()->count, 2)
      << "the clone's binding points into the clone";
  EXPECT_EQ(panel->GetComponent<ClickCounter>()->count, 0);
  EXPECT_TRUE(log.Contains("Nope"));
}

TEST_F(PointerEvents, DragsPastTheThresholdReachTheAreaBelowIgnoredImages) {
  // A lower-screen area with a base and knob that are no raycast targets, as a
  // joystick is built.
  auto* area = Add("Area", nullptr, Placement{{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}});
  auto* base = Add("Base", area, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}});
  base->GetComponent<engine::Image>()->raycastTarget = false;
  auto* knob = Add("Knob", base, Placement{});
  knob->GetComponent<engine::Image>()->raycastTarget = false;
  auto* drag = area->AddComponent<DragOnly>();

  FeedPointerDown({270, 240});
  w.Frame();
  FeedPointerMove({275, 240});
  w.Frame();
  EXPECT_EQ(drag->begins, 0) << "5 px is not a drag yet";
  // From the press at (270, 240) this is 20 px across and 10 up, about 22 px, which is past the
  // threshold.
  FeedPointerMove({290, 250});
  w.Frame();
  FeedPointerMove({290, 300});
  w.Frame();
  FeedPointerUp({290, 300});
  w.Frame();
  EXPECT_EQ(drag->begins, 1);
  // The frame that crosses the threshold delivers a begin and a drag together, and the next move
  // delivers the second drag.
  EXPECT_EQ(drag->drags, 2);
  EXPECT_EQ(drag->ends, 1);
  EXPECT_EQ(drag->last, glm::vec2(290, 300));
}

TEST_F(PointerEvents, DragPositionsAndDeltasInScreenAndLocalSpace) {
  auto* area = Add("Area", nullptr, Placement{{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}});
  auto* pad = Add("Pad", area, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}});
  // Pad's parent is Area, whose centre pivot is at pixel (270, 240), so the recorded local points
  // are measured from the press position.
  auto* rec = pad->AddComponent<Recorder>();
  FeedPointerDown({270, 240});
  FeedPointerMove({290, 250});  // pressed and moved past the threshold in one frame
  w.Frame();
  FeedPointerMove({270, 340});
  w.Frame();
  FeedPointerUp({270, 340});
  w.Frame();
  // Has to be an ASSERT: the loop below indexes the events by the table's length, and a shorter
  // list would be read past its end. It also fixes that up comes before end and that no click
  // follows a drag.
  ASSERT_EQ(rec->Kinds(), "down begin drag drag up end");
  struct Want {
    glm::vec2 position, delta, local;
  };
  // Local values are the pixel distance from (270, 240) divided by the scale of 0.5: (290, 250) is
  // (20, 10) px away, hence (40, 20). Deltas are taken from the previous pointer position, so the
  // second drag gives (270 - 290, 340 - 250) = (-20, 90).
  const Want want[] = {{{270, 240}, {0, 0}, {0, 0}},       // down
                       {{270, 240}, {0, 0}, {0, 0}},       // begin: where the press began
                       {{290, 250}, {20, 10}, {40, 20}},   // drag
                       {{270, 340}, {-20, 90}, {0, 200}},  // drag: 100 px = 200 UI units
                       {{270, 340}, {0, 0}, {0, 200}},     // up
                       {{270, 340}, {0, 0}, {0, 200}}};    // end
  for (size_t i = 0; i < std::size(want); ++i) {
    const auto& e = rec->events[i];
    EXPECT_EQ(e.position, want[i].position) << e.kind;
    EXPECT_EQ(e.delta, want[i].delta) << e.kind;
    EXPECT_EQ(e.pressPosition, glm::vec2(270, 240)) << e.kind;
    EXPECT_NEAR(e.local.x, want[i].local.x, 1e-3) << e.kind;
    EXPECT_NEAR(e.local.y, want[i].local.y, 1e-3) << e.kind;
  }
}

TEST_F(PointerEvents, DraggingSomethingElseCancelsTheClick) {
  auto* list = Add("List", nullptr, Placement{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}});
  // The drag handler is on the list and the button on the row inside it, so one press involves two
  // objects.
  auto* drag = list->AddComponent<DragOnly>();
  auto* obj = Add("Row", list, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}});
  auto* counter = obj->AddComponent<ClickCounter>();
  obj->AddComponent<Button>()->onClick.calls.push_back({obj, "", "Bump"});
  FeedPointerDown({270, 480});
  w.Frame();
  // Moves 40 px up, enough to start a drag, yet stays in the row's y range of 430..530. The click
  // is therefore lost to the drag and not to leaving the button.
  FeedPointerMove({270, 520});
  w.Frame();
  FeedPointerMove({270, 480});
  w.Frame();
  FeedPointerUp({270, 480});
  w.Frame();
  EXPECT_EQ(drag->begins, 1);
  EXPECT_EQ(counter->count, 0) << "released over the button, but it was a drag";
  EXPECT_FALSE(obj->GetComponent<Button>()->isPressed());
}

TEST_F(PointerEvents, AScriptTapReachesAButton) {
  auto* obj =
      Add("Start", nullptr, Placement{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 120}, {0, 200}});
  auto* counter = obj->AddComponent<ClickCounter>();
  obj->AddComponent<Button>()->onClick.calls.push_back({obj, "ClickCounter", "Bump"});
  std::string err;
  // Reference units: the button spans x 390..690 and y 200..320.
  auto script =
      app::ParseScript("s.txt", "tap 100 250\ntap 540 260\nwait 0.1\npress UICanvas/Start\n", err);
  ASSERT_TRUE(script) << err;
  for (auto [size, scale] :
       {std::pair{glm::ivec2(540, 960), 0.5f}, {glm::ivec2(1080, 1920), 1.0f}}) {
    // The same script runs at both sizes, so its reference units must be scaled to pixels: (540,
    // 260) is pixel (270, 130) in the smaller window.
    engine::Screen::SetSize(size.x, size.y);
    // The button and its counter outlive the loop pass, so the count starts over while a new
    // runner replays the script from the top.
    counter->count = 0;
    app::ScriptRunner runner(*script, w.dt());
    while (runner.Before(w.world())) w.Frame();
    EXPECT_FALSE(runner.failed()) << runner.error();
    EXPECT_EQ(counter->count, 2) << "one tap and one press, at scale " << scale;
  }
}

TEST_F(PointerEvents, WorldSpaceCanvasesAreHitThroughTheirCamera) {
  auto* camObj = w->CreateObject("Camera");
  // The canvas below is given no camera, and the test expects this tagged one to be used for its
  // hits.
  camObj->tag = "MainCamera";
  camObj->transform().SetPosition({0, 0, -10});
  auto* cam = camObj->AddComponent<engine::Camera>();
  auto* bar = w->CreateObject("Bar");
  bar->transform().SetPosition({3, 0, 0});
  auto* barCanvas = bar->AddComponent<engine::Canvas>();
  barCanvas->renderMode = engine::CanvasRenderMode::WorldSpace;
  // Here the size is in world units: centred on x 3, the bar spans x 2..4 and y -0.5..0.5, so the
  // point at x 4.2 must miss.
  bar->GetComponent<RectTransform>()->sizeDelta = {2, 1};
  auto* fill = w->CreateObject("Fill", &bar->transform());
  auto* frt = RectTransform::Ensure(*fill);
  // Stretches the fill over the whole bar, so hits on the bar are hits on the fill.
  frt->anchorMin = {0, 0};
  frt->anchorMax = {1, 1};
  frt->sizeDelta = {0, 0};
  fill->AddComponent<engine::Image>();
  auto* rec = fill->AddComponent<Recorder>();

  glm::vec2 centre = glm::vec2(cam->WorldToScreenPoint({3, 0, 0}));
  glm::vec2 edge = glm::vec2(cam->WorldToScreenPoint({4.2f, 0, 0}));
  EXPECT_EQ(Top(centre), fill);
  EXPECT_EQ(Top(edge), nullptr) << "outside the 2 x 1 world units";
  Tap(centre);
  // Guards the access to the first event below.
  ASSERT_EQ(rec->Kinds(), "down up click");
  EXPECT_EQ(rec->events[0].camera, cam) << "the press camera of a world-space canvas";
  engine::Rect r = ScreenRect(fill);
  EXPECT_NEAR(r.center().x, centre.x, 1e-2);
  // The bar is twice as wide as it is high, and the projected rectangle must keep that
  // orientation.
  EXPECT_GT(r.width, r.height);
}

namespace {

// Enter (or a gamepad's A) presses the selected button, if it still takes
// presses; with nothing selected it does nothing.
TEST_F(PointerEvents, SubmitPressesTheSelectedButton) {
  auto* obj = Add("Hire", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}});
  auto* button = obj->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // A full press and release with a frame after each, so that the next call counts as a new press.
  auto submit = [&] {
    engine::Input::FeedKeyDown(engine::Key::Submit);
    w.Frame();
    engine::Input::FeedKeyUp(engine::Key::Submit);
    w.Frame();
  };
  submit();
  EXPECT_EQ(clicks, 0) << "nothing is selected yet";
  // The tap both clicks the button and selects it, which gives the later Submit presses their
  // target.
  Tap({270, 480});
  ASSERT_EQ(clicks, 1);
  submit();
  EXPECT_EQ(clicks, 2);
  engine::Input::FeedKeyDown(engine::Key::Submit);
  w.Frames(5);
  EXPECT_EQ(clicks, 3) << "held down, it presses once";
  engine::Input::FeedKeyUp(engine::Key::Submit);
  button->interactable = false;
  submit();
  EXPECT_EQ(clicks, 3);
}

// The focus keys step through the buttons a player can see and press, in
// drawing order, wrapping round; Submit presses the one they reached.
TEST_F(PointerEvents, FocusKeysStepThroughTheUncoveredButtons) {
  struct Case {
    const char* name;
    glm::vec2 at;
    bool interactable;
  };
  const Case cases[] = {{"Left", {-150, 0}, true},
                        {"Off", {0, 0}, false},
                        {"Right", {150, 0}, true},
                        {"Covered", {0, 300}, true}};
  std::vector<std::string> clicked;
  for (const Case& sp : cases) {
    auto* obj = Add(sp.name, nullptr,
                    Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, sp.at});
    auto* b = obj->AddComponent<Button>();
    b->interactable = sp.interactable;
    // The listener runs after this loop pass has ended, so it keeps its own copy of the name; the
    // clicked list outlives it and is captured by reference.
    std::string name = sp.name;
    b->onClick.AddListener([&clicked, name] { clicked.push_back(name); });
  }
  // A panel drawn over the last button.
  Add("Panel", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}, {0, 300}});
  // Presses and releases a key, then gives the name of the selected object, or "-" when there is
  // none. The frame after the release lets the same key count again on the next call.
  auto press = [&](engine::Key k) {
    engine::Input::FeedKeyDown(k);
    w.Frame();
    engine::Input::FeedKeyUp(k);
    w.Frame();
    GameObject* sel = currentSelected();
    return sel ? sel->name : std::string("-");
  };
  using K = engine::Key;
  std::vector<std::string> seen;
  // With nothing selected the first step lands on Left. The next skips Off to Right, and the third
  // passes over Covered and wraps to Left; the two backward steps undo this in turn.
  for (K k : {K::FocusNext, K::FocusNext, K::FocusNext, K::FocusPrevious, K::FocusPrevious})
    seen.push_back(press(k));
  EXPECT_EQ(seen, (std::vector<std::string>{"Left", "Right", "Left", "Right", "Left"}));
  press(K::Submit);
  EXPECT_EQ(clicked, std::vector<std::string>{"Left"});
  EXPECT_EQ(press(K::FocusPrevious), "Right") << "from the first, back round to the last";
  press(K::Submit);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Left", "Right"}));
}

}  // namespace
