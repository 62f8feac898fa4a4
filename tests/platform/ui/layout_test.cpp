/*
 * Checks how canvas scale, anchors, offsets, pivots, local scale and layout groups turn UI units
 * into screen pixels. Most tests place controls on the fixture canvas, run a frame to bring the
 * layout up to date and compare the resulting screen rectangles with values worked out by hand.
 * Others call the scale and point conversion functions directly. Screen rectangles start at their
 * lower left corner, with y growing upwards.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "ui_fixture.h"

using engine::Canvas;
using engine::CanvasScaleMode;
using engine::Rect;
using engine::RectTransform;
using ui_test::Placement;

namespace {

// Compares each side on its own with a small tolerance, since scales such as 720 / 1080 are not
// exact in floating point.
void ExpectRect(const Rect& r, Rect want, const char* what) {
  EXPECT_NEAR(r.x, want.x, 1e-3) << what;
  EXPECT_NEAR(r.y, want.y, 1e-3) << what;
  EXPECT_NEAR(r.width, want.width, 1e-3) << what;
  EXPECT_NEAR(r.height, want.height, 1e-3) << what;
}

}  // namespace

TEST(CanvasScale, ModesAgainstTheReferenceResolution) {
  struct Case {
    glm::vec2 screen;
    CanvasScaleMode mode;
    float match, scale;
  };
  const glm::vec2 ref{1080, 1920};
  // The two ratios are screen over reference per axis. Expand takes the smaller: 1920 x 1080 gives
  // 1.78 and 0.5625, so 0.5625. Shrink takes the larger, 2400 / 1920 = 1.25. Matching blends them
  // geometrically: ratios 0.5 and 1 at match 0.5 give the square root of 0.5, not 0.75. A screen
  // with zero width yields 1.
  for (Case c : {Case{{540, 960}, CanvasScaleMode::Expand, 0, 0.5f},
                 Case{{1080, 1920}, CanvasScaleMode::Expand, 0, 1.0f},
                 // A taller phone keeps the full width; a landscape window the full height.
                 Case{{1080, 2400}, CanvasScaleMode::Expand, 0, 1.0f},
                 Case{{1920, 1080}, CanvasScaleMode::Expand, 0, 0.5625f},
                 Case{{1080, 2400}, CanvasScaleMode::Shrink, 0, 1.25f},
                 Case{{540, 1920}, CanvasScaleMode::MatchWidthOrHeight, 0, 0.5f},
                 Case{{540, 1920}, CanvasScaleMode::MatchWidthOrHeight, 1, 1.0f},
                 Case{{540, 1920}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, std::sqrt(0.5f)},
                 Case{{0, 960}, CanvasScaleMode::Expand, 0, 1.0f}}) {
    EXPECT_NEAR(Canvas::ScaleFor(c.screen, ref, c.mode, c.match), c.scale, 1e-5)
        << c.screen.x << "x" << c.screen.y << " mode " << int(c.mode);
  }
}

class Layout : public ui_test::UiTest {};

// The same controls at two window sizes, one of them not 9:16.
TEST_F(Layout, AnchorsPlaceControlsAtTwoWindowSizes) {
  auto* corner = Add("Corner", nullptr, Placement{{1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -30}});
  auto* inner = Add("Inner", corner, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 20}});
  auto* bar = Add("Bar", nullptr, Placement{{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}});
  auto* barRt = bar->GetComponent<RectTransform>();
  // The anchors span the bottom edge, so these offsets leave a margin of 10 units at each side and
  // put the bar between 20 and 120 units above the edge.
  barRt->SetOffsetMin({10, 20});
  barRt->SetOffsetMax({-10, 120});

  struct Case {
    int w, h;
    float scale;
  };
  // The second window has ratios of 720 / 1080 and 1600 / 1920, and the smaller one, from the
  // width, is expected.
  for (Case c : {Case{540, 960, 0.5f}, Case{720, 1600, 720.0f / 1080.0f}}) {
    engine::Screen::SetSize(c.w, c.h);
    w.Frame();
    float s = c.scale;
    ASSERT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-5);
    // The pivot is the top right corner, placed 20 units in and 30 down. Adding the size of 200 x
    // 100 puts the lower left corner 220 units in and 130 down.
    ExpectRect(ScreenRect(corner), {c.w - 220 * s, c.h - 130 * s, 200 * s, 100 * s}, "corner");
    // The centre of the corner control is 120 units in and 80 down; half of 40 x 20 more gives 140
    // and 90.
    ExpectRect(ScreenRect(inner), {c.w - 140 * s, c.h - 90 * s, 40 * s, 20 * s}, "inner");
    ExpectRect(ScreenRect(bar), {10 * s, 20 * s, c.w - 20 * s, 100 * s}, "bar");
    // UI world space is screen pixels.
    glm::vec3 p = corner->transform().position();
    EXPECT_NEAR(p.x, c.w - 20 * s, 1e-3);
    EXPECT_NEAR(p.y, c.h - 30 * s, 1e-3);
    // The anchored position is in UI units, so resizing the window must not change it.
    EXPECT_EQ(corner->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(-20, -30));
  }
}

TEST_F(Layout, MovingTheTransformMovesTheAnchoredPosition) {
  auto* icon = Add("Icon", nullptr, Placement{{0, 0}, {0, 0}, {0.5f, 0.5f}, {50, 50}, {100, 100}});
  auto* rt = icon->GetComponent<RectTransform>();
  // The anchor is the canvas's lower left corner and the scale is 0.5, so 300 and 400 px read back
  // as 600 and 800 units.
  icon->transform().SetPosition({300, 400, 0});  // screen pixels
  EXPECT_NEAR(rt->anchoredPosition().x, 600, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition().y, 800, 1e-3);
  // Kept in UI units across a resize, so the icon stays put relative to its anchor.
  engine::Screen::SetSize(1080, 1920);
  w.Frame();
  EXPECT_NEAR(icon->transform().position().x, 600, 1e-3);
  EXPECT_NEAR(icon->transform().position().y, 800, 1e-3);
}

TEST_F(Layout, LocalScaleScalesTheRectangleAroundItsPivot) {
  auto* panel =
      Add("Panel", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}});
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  auto* child = Add("Child", panel, Placement{{1, 1}, {1, 1}, {1, 1}, {100, 100}});
  w.Frame();
  // 400 UI units = 200 px, halved again by the scale.
  ExpectRect(ScreenRect(panel), {270 - 50, 480 - 25, 100, 50}, "panel");
  // The child's 100 units shrink to 25 px through both the canvas scale and the panel's. It hangs
  // from the panel's top right corner at (320, 505).
  ExpectRect(ScreenRect(child), {270 + 50 - 25, 480 + 25 - 25, 25, 25}, "child");
  panel->transform().SetLocalScale({0, 0, 0});
  w.Frame();
  EXPECT_TRUE(engine::EventSystem::RaycastAll({270, 480}).empty()) << "a closed panel is not hit";
}

TEST_F(Layout, PrefabPlacementReachesClonesAndKeepsLiveMoves) {
  // The offsets take effect over the sizeDelta width of 0: they cut 20 units from each side,
  // leaving 1040 units or 520 px. In height, 170 - 20 gives 150 units or 75 px.
  engine::Json data = engine::Json::parse(R"({
    "name": "Row", "active": false,
    "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                    "pivot": [0.5, 1], "sizeDelta": [0, 150],
                    "offsetMin": [20, -170], "offsetMax": [-20, -20]},
                   {"type": "Image", "color": [1, 0, 0, 1], "raycastTarget": false}],
    "children": [{"name": "Label",
                  "components": [{"type": "RectTransform", "anchoredPosition": [5, 6]},
                                 {"type": "Text", "text": "HIRE", "alignment": "Center"}]}]})");
  engine::GameObject* source = w->SpawnFromJson(data, &canvas->transform());
  ASSERT_NE(source, nullptr);
  engine::GameObject* row = w->Instantiate(source, &canvas->transform());
  // The source is inactive in its data, so the clone is switched on before its layout is checked.
  row->SetActive(true);
  w.Frame();
  auto* rt = row->GetComponent<RectTransform>();
  EXPECT_EQ(rt->offsetMin(), glm::vec2(20, -170));
  EXPECT_EQ(rt->offsetMax(), glm::vec2(-20, -20));
  ExpectRect(ScreenRect(row), {10, 960 - 85, 520, 75}, "row");
  auto* label = row->transform().Find("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->gameObject().GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(5, 6));
  EXPECT_FALSE(row->GetComponent<engine::Image>()->raycastTarget);
  EXPECT_EQ(label->gameObject().GetComponent<engine::Text>()->alignment, engine::TextAlign::Center);

  // A clone of a live object starts where that object is now, not where its data said.
  rt->SetAnchoredPosition({0, -500});
  engine::GameObject* copy = w->Instantiate(row, &canvas->transform());
  w.Frame();
  EXPECT_EQ(copy->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(0, -500));
}

TEST_F(Layout, ObjectsBelowACanvasGetARectangle) {
  // Group is created without a rectangle or any UI component; after a frame it must have one, so
  // that the icon below it can be placed.
  engine::GameObject* group = w->CreateObject("Group", &canvas->transform());
  engine::GameObject* icon = w->CreateObject("Icon", &group->transform());
  icon->AddComponent<engine::Image>();
  w.Frame();
  ASSERT_NE(group->GetComponent<RectTransform>(), nullptr);
  ExpectRect(ScreenRect(icon), {245, 455, 50, 50}, "default 100 x 100 at the centre");
}

TEST_F(Layout, VerticalGroupStacksActiveChildrenFromTheTop) {
  auto* list = Add("List", nullptr, Placement{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}}, false);
  auto* group = list->AddComponent<engine::LayoutGroup>();
  group->spacing = 10;
  // Left, right, top and bottom, as the expected rows show: 20 units make the 10 px side margins
  // and 30 units the 15 px above the first row.
  group->padding = {20, 20, 30, 0};
  std::vector<engine::GameObject*> rows;
  for (int i = 0; i < 3; ++i)
    rows.push_back(Add("Row", list, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 100}}));
  // An inactive row must take neither height nor spacing, so the third moves up to directly below
  // the first.
  rows[1]->SetActive(false);
  w.Frame();
  // Rows are created 1 unit wide at the centre, yet come out 520 px wide: the group sets their
  // position and width and keeps their height of 100 units.
  ExpectRect(ScreenRect(rows[0]), {10, 960 - 15 - 50, 520, 50}, "first row");
  ExpectRect(ScreenRect(rows[2]), {10, 960 - 15 - 50 - 5 - 50, 520, 50},
             "third row, after the first");
}

TEST(RectUtility, ScreenPointToLocalPointFollowsRotationAndScale) {
  testing_support::TestWorld w;
  // This test does not use the fixture, so it sets the window size itself.
  engine::Screen::SetSize(540, 960);
  auto* canvas = w->CreateObject("UICanvas");
  canvas->AddComponent<Canvas>();
  auto* knobParent = w->CreateObject("Base", &canvas->transform());
  auto* rt = RectTransform::Ensure(*knobParent);
  rt->SetAnchoredPosition({-200, -400});  // UI units from the centre
  knobParent->transform().SetLocalEulerAngles({0, 0, 90});
  // Starts at a value that is not an expected result, so a call that writes nothing is noticed.
  glm::vec2 local{7, 7};
  // 20 px to the right of the pivot on screen is 40 UI units, turned by -90 degrees.
  ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
      rt, {270 - 100 + 20, 480 - 200}, nullptr, local));
  EXPECT_NEAR(local.x, 0, 1e-3);
  EXPECT_NEAR(local.y, -40, 1e-3);
  EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0},
                                                                                nullptr, local));
  EXPECT_NEAR(local.y, -40, 1e-3) << "left unchanged on failure";
  // The pivot is at pixel (170, 280) and the default 100 unit square reaches 25 px from it each
  // way, so a point 60 px above is outside.
  EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(rt, {170, 280}));
  EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(rt, {170, 340}));
}
