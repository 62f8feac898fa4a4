// The part of the shadow map a view can read: every lit point in view must
// fall inside it, with the filter's reach, or its shadow would come from
// texels left over from another frame.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "platform/render/render_internal.h"

namespace {

using namespace engine;
using render_internal::Bounds;
using render_internal::Frustum;
using render_internal::ShadowTexelsInView;

constexpr int kMap = 1024;

// A square of `size` world units lit along `toLight`, centred on `centre`.
glm::mat4 ShadowMatrix(glm::vec3 centre, glm::vec3 toLight, float size) {
  glm::mat4 view = glm::lookAt(centre + glm::normalize(toLight) * 50.0f, centre, {0, 1, 0});
  float h = size * 0.5f;
  return glm::ortho(-h, h, -h, h, 0.0f, 150.0f) * view;
}

glm::mat4 ViewProj(glm::vec3 eye, glm::vec3 target, float aspect) {
  return glm::perspective(glm::radians(60.0f), aspect, 0.3f, 1000.0f) *
         glm::lookAt(eye, target, {0, 1, 0});
}

struct Case {
  const char* name;
  glm::vec3 eye, target;
  float aspect;
  glm::vec3 lo, hi;   // what is drawn
  float reach = 100;  // how far points are sampled
};

class ShadowTexelsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShadowTexelsTest, EveryDrawnPointInViewReadsInsideTheRegion) {
  const Case& c = GetParam();
  const glm::mat4 vp = ViewProj(c.eye, c.target, c.aspect);
  const glm::mat4 sm = ShadowMatrix(c.target, {0.3f, 0.9f, -0.3f}, 40.0f);
  const Frustum frustum(vp);
  Bounds drawn;
  drawn.Add(c.lo, c.hi);
  const glm::ivec4 r = ShadowTexelsInView(frustum, vp, sm, drawn, kMap);
  ASSERT_GT(r.z, 0);
  ASSERT_GT(r.w, 0);
  EXPECT_GE(r.x, 0);
  EXPECT_GE(r.y, 0);
  EXPECT_LE(r.x + r.z, kMap);
  EXPECT_LE(r.y + r.w, kMap);

  // Points all over the screen out to `reach`, kept where something is drawn.
  const glm::mat4 inv = glm::inverse(vp);
  auto unproject = [&](float x, float y, float z) {
    glm::vec4 w = inv * glm::vec4(x, y, z, 1.0f);
    return glm::vec3(w) / w.w;
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f), along(0.0f, c.reach / 1000.0f);
  int inside = 0;
  for (int i = 0; i < 2000000 && inside < 20000; ++i) {
    const float x = u(rng), y = u(rng);
    const glm::vec3 nearP = unproject(x, y, -1.0f), farP = unproject(x, y, 1.0f);
    const glm::vec3 p = nearP + (farP - nearP) * along(rng);
    if (glm::any(glm::lessThan(p, c.lo)) || glm::any(glm::greaterThan(p, c.hi))) continue;
    ++inside;
    glm::vec4 l = sm * glm::vec4(p, 1.0f);
    glm::vec2 t = (glm::vec2(l) * 0.5f + 0.5f) * float(kMap);
    if (t.x < 0 || t.y < 0 || t.x >= kMap || t.y >= kMap) continue;  // outside the map: lit
    // The filter reads the texels within one of the point, clamped to the map.
    const glm::vec2 first = glm::max(t - 1.0f, 0.0f), last = glm::min(t + 1.0f, float(kMap));
    ASSERT_GE(first.x, float(r.x)) << p.x << " " << p.y << " " << p.z;
    ASSERT_GE(first.y, float(r.y)) << p.x << " " << p.y << " " << p.z;
    ASSERT_LE(last.x, float(r.x + r.z)) << p.x << " " << p.y << " " << p.z;
    ASSERT_LE(last.y, float(r.y + r.w)) << p.x << " " << p.y << " " << p.z;
  }
  EXPECT_GT(inside, 1000) << "the case sees too little of what is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Views, ShadowTexelsTest,
    ::testing::Values(
        // A portrait camera over a pit in a wide field.
        Case{"PitFromAbove", {0, 12, -9}, {0, 0, 0}, 0.5625f, {-15, -6, -17}, {15, 3, 30}},
        // Low over the ground, seeing to the horizon.
        Case{"Horizon", {0, 1.5f, -10}, {0, 1.5f, 10}, 1.6f, {-60, -1, -60}, {60, 4, 60}},
        // The camera inside what is drawn.
        Case{"Inside", {0, 1, 0}, {3, 0, 2}, 0.5625f, {-5, -2, -5}, {5, 5, 5}},
        // Only a small box in view.
        Case{"SmallBox",
             {2, 6, -6},
             {0, 0, 0},
             0.5625f,
             {-0.5f, -0.5f, -0.5f},
             {0.5f, 0.5f, 0.5f},
             12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShadowTexels, AViewOfPartOfTheSquareReadsOnlyPartOfTheMap) {
  const glm::mat4 vp = ViewProj({0, 12, -9}, {0, 0, 0}, 0.5625f);
  const glm::mat4 sm = ShadowMatrix({0, 0, 0}, {0.3f, 0.9f, -0.3f}, 40.0f);
  Bounds drawn;
  drawn.Add({-15, -6, -17}, {15, 3, 30});
  const glm::ivec4 r = ShadowTexelsInView(Frustum(vp), vp, sm, drawn, kMap);
  EXPECT_LT(double(r.z) * r.w, 0.75 * kMap * kMap);
}

TEST(ShadowTexels, NothingDrawnInViewReadsNothing) {
  const glm::mat4 vp = ViewProj({0, 2, -6}, {0, 0, 0}, 0.5625f);
  const glm::mat4 sm = ShadowMatrix({0, 0, 0}, {0.3f, 0.9f, -0.3f}, 40.0f);
  Bounds behind;
  behind.Add({-1, -1, -12}, {1, 1, -10});
  EXPECT_EQ(ShadowTexelsInView(Frustum(vp), vp, sm, behind, kMap).z, 0);
}

TEST(ShadowTexels, NoBoundsReadTheWholeMap) {
  const glm::mat4 vp = ViewProj({0, 2, -6}, {0, 0, 0}, 0.5625f);
  const glm::mat4 sm = ShadowMatrix({0, 0, 0}, {0.3f, 0.9f, -0.3f}, 40.0f);
  EXPECT_EQ(ShadowTexelsInView(Frustum(vp), vp, sm, Bounds{}, kMap), glm::ivec4(0, 0, kMap, kMap));
}

}  // namespace
