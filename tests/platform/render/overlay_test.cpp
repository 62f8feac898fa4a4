#include <gtest/gtest.h>

#include "platform/render/render.h"

namespace {

using namespace engine;

// The backend switches the overlay on with a window; without one nothing is kept.
class ActiveOverlay {
 public:
  ActiveOverlay() { Overlay::SetActive(true); }
  ~ActiveOverlay() { Overlay::SetActive(false); }
};

TEST(OverlayTest, HeadlessKeepsNothing) {
  ASSERT_FALSE(Overlay::active());
  Overlay::Quad({0, 0, 10, 10}, {1, 1, 1, 1});
  TextRun run;
  run.text = "x";
  Overlay::Text(run);
  EXPECT_TRUE(Overlay::vertices().empty());
  EXPECT_TRUE(Overlay::batches().empty());
  // Measuring still works, for layout.
  EXPECT_GT(Overlay::MeasureText("abc", 20).x, 0);
}

TEST(OverlayTest, SubmissionsKeepTheirOrderInBatches) {
  ActiveOverlay on;
  auto a = Texture::Solid({1, 0, 0, 1});
  auto b = Texture::Solid({0, 1, 0, 1});
  Overlay::Quad({0, 0, 10, 10}, {1, 1, 1, 1}, a);
  Overlay::Quad({5, 5, 10, 10}, {1, 1, 1, 1}, a);  // same texture: same batch
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 1}, b);
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 1}, a);  // back to a: a new batch, drawn last
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 0});     // invisible: dropped
  TextRun run;
  run.text = "OK";
  run.rect = {0, 0, 100, 40};
  Overlay::Text(run);
  const auto& batches = Overlay::batches();
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].texture, a);
  EXPECT_EQ(batches[0].vertexCount, 12u);
  EXPECT_EQ(batches[1].texture, b);
  EXPECT_EQ(batches[2].texture, a);
  EXPECT_TRUE(batches[3].distanceField);
  EXPECT_EQ(batches[3].vertexCount, 12u);
  EXPECT_EQ(batches[3].firstVertex, 24u);
  // Corners go bottom left, bottom right, top right, top left.
  const auto& v = Overlay::vertices();
  EXPECT_EQ(v[0].position, glm::vec2(0, 0));
  EXPECT_EQ(v[1].position, glm::vec2(10, 0));
  EXPECT_EQ(v[2].position, glm::vec2(10, 10));
  EXPECT_EQ(v[5].position, glm::vec2(0, 10));
  EXPECT_EQ(v[2].uv, glm::vec2(1, 1));
  Overlay::Clear();
  EXPECT_TRUE(Overlay::vertices().empty());
}

TEST(OverlayTest, ClipsNestAsIntersections) {
  ActiveOverlay on;
  Overlay::PushClip({0, 0, 100, 100});
  Overlay::PushClip({50, 50, 100, 100});
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 1});
  Overlay::PopClip();
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 1});
  Overlay::PushClip({500, 500, 10, 10});  // disjoint from the outer clip: shows nothing
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 1});
  Overlay::PopClip();
  Overlay::PopClip();
  Overlay::PopClip();  // one too many is harmless
  Overlay::Quad({0, 0, 1, 1}, {1, 1, 1, 1});
  const auto& b = Overlay::batches();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].clip, glm::vec4(50, 50, 50, 50));
  EXPECT_EQ(b[1].clip, glm::vec4(0, 0, 100, 100));
  EXPECT_GT(b[2].clip.z, 0);
  EXPECT_LT(b[2].clip.z, 0.01f);
  EXPECT_EQ(b[3].clip, glm::vec4(0.0f));
  Overlay::Clear();
}

}  // namespace
