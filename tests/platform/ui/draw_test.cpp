/*
 * Checks what the UI draws by reading back the overlay's vertices and batches after a frame. The
 * fixture switches the overlay on, each test places elements and draws one frame at a time, and
 * Quads() turns the vertices into screen rectangles to compare. Placements are in UI units and the
 * expected results in pixels, at two units to a pixel. The overlay is global state, so it is
 * cleared before each drawn frame and switched off after each test.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "ui_fixture.h"

using ui_test::Placement;

namespace {

struct Bounds {
  // Starts inside out, so the first vertex replaces both corners whatever its position.
  glm::vec2 lo{INFINITY}, hi{-INFINITY};
};

// Screen bounds of each quad (6 vertices) the overlay holds.
std::vector<Bounds> Quads() {
  std::vector<Bounds> out;
  const auto& v = engine::Overlay::vertices();
  for (size_t i = 0; i + 6 <= v.size(); i += 6) {
    Bounds b;
    for (size_t k = i; k < i + 6; ++k) {
      b.lo = glm::min(b.lo, v[k].position);
      b.hi = glm::max(b.hi, v[k].position);
    }
    out.push_back(b);
  }
  return out;
}

}  // namespace

class Drawing : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::Overlay::SetActive(true);
  }
  // Undoes SetUp in reverse, so the overlay is off before the base fixture tears down.
  void TearDown() override {
    engine::Overlay::SetActive(false);
    UiTest::TearDown();
  }
  void DrawFrame() {
    // Without this, vertices from an earlier draw could be counted with the new ones.
    engine::Overlay::Clear();
    w.Frame();
  }
};

TEST_F(Drawing, ImagesAreDrawnWhereTheirRectanglesAreInTreeOrder) {
  auto* back = Add("Back", nullptr, Placement{{0, 0}, {0, 0}, {0, 0}, {200, 100}, {40, 60}});
  back->GetComponent<engine::Image>()->color = {1, 0, 0, 1};
  // Centred on Back's far corner at (120, 80) and 10 px wide, so it starts 5 px before it, at
  // (115, 75). As Back's child it is drawn after it, on top.
  auto* front = Add("Front", back, Placement{{1, 1}, {1, 1}, {0.5f, 0.5f}, {20, 20}});
  front->GetComponent<engine::Image>()->color = {0, 0, 1, 0.5f};
  auto* hidden = Add("Hidden", nullptr, Placement{});
  hidden->GetComponent<engine::Image>()->color = {1, 1, 1, 0};
  DrawFrame();
  auto q = Quads();
  ASSERT_EQ(q.size(), 2u) << "fully transparent images are skipped";
  EXPECT_EQ(q[0].lo, glm::vec2(20, 30));
  EXPECT_EQ(q[0].hi, glm::vec2(120, 80));
  EXPECT_EQ(q[1].lo, glm::vec2(115, 75));
  EXPECT_EQ(engine::Overlay::vertices()[0].color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(engine::Overlay::vertices()[6].color, glm::vec4(0, 0, 1, 0.5f));
}

TEST_F(Drawing, FilledSlicedAndTintedImages) {
  auto* bar = Add("Bar", nullptr, Placement{{0, 0}, {0, 0}, {0, 0}, {400, 40}});
  auto* img = bar->GetComponent<engine::Image>();
  img->type = engine::ImageType::Filled;
  img->fillAmount = 0.25f;
  DrawFrame();
  ASSERT_EQ(Quads().size(), 1u);
  EXPECT_EQ(Quads()[0].hi, glm::vec2(50, 20)) << "a quarter of 200 px";

  auto tex = engine::Texture::Solid({1, 1, 1, 1}, 30, 30);
  auto sprite = std::make_shared<engine::Sprite>(tex, glm::vec4(0, 0, 30, 30));
  // Borders on all four sides cut the sprite into a 3 by 3 grid, hence nine quads. Index 4 is the
  // middle one, which takes up the stretch: 200 px less 5 at each end gives x from 5 to 195.
  sprite->border = {10, 10, 10, 10};
  img->sprite = sprite;
  img->type = engine::ImageType::Sliced;
  DrawFrame();
  auto q = Quads();
  ASSERT_EQ(q.size(), 9u);
  EXPECT_EQ(q[0].hi, glm::vec2(5, 5)) << "the corner keeps 10 UI units";
  EXPECT_EQ(q[4].lo, glm::vec2(5, 5));
  EXPECT_EQ(q[4].hi, glm::vec2(195, 15));

  img->type = engine::ImageType::Simple;
  img->sprite = nullptr;
  bar->AddComponent<engine::Button>()->interactable = false;
  DrawFrame();
  EXPECT_EQ(engine::Overlay::vertices()[0].color, glm::vec4(0.78f, 0.78f, 0.78f, 0.5f))
      << "a button greys its image while not interactable";
}

TEST_F(Drawing, MasksClipTheirDescendants) {
  auto* view =
      Add("View", nullptr, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}});
  view->AddComponent<engine::RectMask>();
  Add("Inside", view, Placement{});
  Add("Outside", view, Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {400, 0}});
  DrawFrame();
  const auto& batches = engine::Overlay::batches();
  ASSERT_FALSE(batches.empty());
  // The clip is a corner and a size: 200 units make 100 px, centred on (270, 480).
  EXPECT_EQ(batches.back().clip, glm::vec4(220, 430, 100, 100));
  // Outside is shifted by 400 units, or 200 px, so this point is its centre, well past the mask's
  // right edge at x = 320.
  auto hits = engine::EventSystem::RaycastAll({270 + 200, 480});
  EXPECT_TRUE(hits.empty()) << "a clipped-away child is not hit";
}

TEST_F(Drawing, TextScalesWithTheCanvasAndStaysInItsRectangle) {
  auto* label =
      Add("Label", nullptr, Placement{{0, 0}, {0, 0}, {0, 0}, {400, 100}, {100, 100}}, false);
  auto* text = label->AddComponent<engine::Text>();
  text->text = "HIRE";
  text->fontSize = 60;  // UI units: 30 px at this scale
  text->alignment = engine::TextAlign::Center;
  text->verticalAlignment = engine::TextVerticalAlign::Middle;
  DrawFrame();
  auto q = Quads();
  ASSERT_EQ(q.size(), 4u) << "one quad a letter";
  glm::vec2 lo{INFINITY}, hi{-INFINITY};
  for (auto& b : q) {
    lo = glm::min(lo, b.lo);
    hi = glm::max(hi, b.hi);
  }
  // The rectangle is x 50..250, y 50..100 on the screen.
  EXPECT_GT(lo.x, 50);
  EXPECT_LT(hi.x, 250);
  EXPECT_GT(lo.y, 50);
  EXPECT_LT(hi.y, 100);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 150, 3) << "centred";
  // Capitals of a 30 px font, each quad reaching a quarter of the font size
  // beyond its glyph (the distance field's reach, where outlines are drawn).
  EXPECT_GT(hi.y - lo.y, 15) << "capitals of a 30 px font";
  // The reach adds 7.5 px above and below, 15 in all, so the two limits leave the letters
  // themselves between 0 and 23 px.
  EXPECT_LT(hi.y - lo.y, 38);
}
