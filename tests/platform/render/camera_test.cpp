#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render.h"
#include "platform/screen/screen.h"
#include "support/test_world.h"

namespace {

using engine::Camera;
using engine::GameObject;

// Keeps the virtual screen size a test sets from leaking into others.
class ScreenSize {
 public:
  // The members take the old size before the body sets the new one, so the destructor can put it
  // back. Declare it before anything that reads the screen size.
  ScreenSize(int w, int h) : w_(engine::Screen::width()), h_(engine::Screen::height()) {
    engine::Screen::SetSize(w, h);
  }
  ~ScreenSize() { engine::Screen::SetSize(w_, h_); }

 private:
  int w_, h_;
};

// The tag decides whether Camera::main() can find the camera, so tests that need a camera which is
// not the main one pass another tag.
Camera* MakeCamera(engine::World& w, glm::vec3 pos, glm::vec3 euler, float fov = 60.0f,
                   const char* tag = "MainCamera") {
  GameObject* go = w.CreateObject("Camera");
  go->tag = tag;
  go->transform().SetPosition(pos);
  go->transform().SetEulerAngles(euler);
  auto* cam = go->AddComponent<Camera>();
  cam->fieldOfView = fov;
  return cam;
}

// Slab test of a ray against an axis-aligned box; the distance of the hit, or -1.
float RayBox(const engine::Ray& r, glm::vec3 lo, glm::vec3 hi) {
  // The ray is inside the box between t0 and t1, and each axis narrows that span. Starting t0 at 0
  // ignores boxes behind the origin and gives 0 for a ray that starts inside.
  float t0 = 0.0f, t1 = 1e9f;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them, and dividing by its direction would
    // blow up. It misses if it starts outside the pair; otherwise this axis sets no limit.
    if (std::abs(r.direction[i]) < 1e-9f) {
      if (r.origin[i] < lo[i] || r.origin[i] > hi[i]) return -1;
      continue;
    }
    float a = (lo[i] - r.origin[i]) / r.direction[i];
    float b = (hi[i] - r.origin[i]) / r.direction[i];
    // A ray running in the negative direction meets the far face first, so the two distances are
    // put in order.
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    // The ray left one pair of faces before it entered another, so it misses the box.
    if (t0 > t1) return -1;
  }
  return t0;
}

struct Pose {
  glm::vec3 position;
  glm::vec3 euler;
  float fov;
  int width, height;
};

const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, 60, 540, 960},
    {{0, 10, -8}, {35, 0, 0}, 60, 540, 960},     // the follow camera's usual view
    {{3, 13, -2}, {45, 45, 0}, 40, 1080, 1920},  // the top view
    {{-5, 2, 7}, {10, 200, 15}, 75, 960, 540},   // rolled, landscape
};

TEST(CameraTest, WorldToScreenAndBackRoundTrips) {
  for (const Pose& p : kPoses) {
    ScreenSize screen(p.width, p.height);
    testing_support::TestWorld w;
    Camera* cam = MakeCamera(w.world(), p.position, p.euler, p.fov);
    const glm::vec3 screenPoints[] = {{0, 0, 1},
                                      {float(p.width), float(p.height), 5},
                                      {p.width * 0.5f, p.height * 0.5f, 12},
                                      {p.width * 0.2f, p.height * 0.9f, 100}};
    for (glm::vec3 s : screenPoints) {
      glm::vec3 world = cam->ScreenToWorldPoint(s);
      glm::vec3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, s.x, 1e-2f) << "pose at " << p.position.x << "," << p.position.y;
      EXPECT_NEAR(back.y, s.y, 1e-2f);
      // The tolerance grows with the distance, since float error does too: 0.001 at distance 1,
      // 0.1 at distance 100.
      EXPECT_NEAR(back.z, s.z, 1e-3f * s.z);
      // The distance is measured along the view axis, not to the eye.
      glm::vec3 fwd = cam->transform().forward();
      EXPECT_NEAR(glm::dot(world - p.position, fwd), s.z, 1e-3f * s.z);
    }
    const glm::vec3 worldPoints[] = {{1, 2, 30}, {-4, -1, 6}, {10, 0, 10}};
    for (glm::vec3 wp : worldPoints) {
      glm::vec3 s = cam->WorldToScreenPoint(wp);
      if (s.z <= cam->nearClip) continue;  // behind the camera: no round trip
      glm::vec3 again = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(glm::distance(again, wp), 0.0f, 1e-3f * glm::length(wp - p.position));
    }
  }
}

// The GL matrices must put things where the CPU projection says they are,
// or taps would land beside what is drawn.
TEST(CameraTest, ViewProjectionMatrixAgreesWithScreenPoints) {
  for (const Pose& p : kPoses) {
    ScreenSize screen(p.width, p.height);
    testing_support::TestWorld w;
    Camera* cam = MakeCamera(w.world(), p.position, p.euler, p.fov);
    glm::mat4 vp = cam->viewProjectionMatrix();
    for (glm::vec3 s : {glm::vec3(10, 20, 3), glm::vec3(p.width - 5.0f, p.height * 0.5f, 40)}) {
      glm::vec4 clip = vp * glm::vec4(cam->ScreenToWorldPoint(s), 1.0f);
      // After the division by w the view spans -1 to 1 on each axis. Halving and adding 0.5 maps
      // that to 0 to 1, so on a screen 540 wide an x of 0 lands at pixel 270.
      glm::vec3 ndc = glm::vec3(clip) / clip.w;
      EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * p.width, s.x, 0.05f);
      EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * p.height, s.y, 0.05f);
      EXPECT_GT(ndc.z, -1.0f);
      EXPECT_LT(ndc.z, 1.0f);
    }
  }
}

TEST(CameraTest, ScreenOriginIsBottomLeftAndRightIsRight) {
  ScreenSize screen(540, 960);
  testing_support::TestWorld w;
  Camera* cam = MakeCamera(w.world(), {0, 0, 0}, {0, 0, 0});
  glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  glm::vec3 upRight = cam->WorldToScreenPoint({1, 1, 10});
  EXPECT_GT(upRight.x, 270);
  EXPECT_GT(upRight.y, 480);
  // Behind the camera the distance is negative, so callers can tell.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST(CameraTest, RayThroughScreenCentreHitsWhatTheCameraLooksAt) {
  ScreenSize screen(540, 960);
  testing_support::TestWorld w;
  Camera* cam = MakeCamera(w.world(), {4, 9, -6}, {0, 0, 0});
  glm::vec3 target(1, 0.5f, 3);
  cam->transform().LookAt(target);
  glm::vec3 lo = target - glm::vec3(0.5f), hi = target + glm::vec3(0.5f);

  engine::Ray centre = cam->ScreenPointToRay(glm::vec2(270, 480));
  EXPECT_NEAR(glm::length(centre.direction), 1.0f, 1e-5f);
  float d = RayBox(centre, lo, hi);
  ASSERT_GT(d, 0.0f);
  // The box is one unit wide, so along the centre ray its surface lies between 0.5 and about 0.87
  // before the target. The ray also starts nearClip in front of the eye, and the tolerance covers
  // the angle at which it enters.
  EXPECT_NEAR(d, glm::distance(cam->transform().position(), target) - 0.5f - cam->nearClip, 0.6f);
  // The ray starts on the near plane, in front of the eye.
  EXPECT_NEAR(glm::dot(centre.origin - cam->transform().position(), cam->transform().forward()),
              cam->nearClip, 1e-4f);

  // A ray near the corner of the screen passes the box, for which RayBox returns -1.
  EXPECT_LT(RayBox(cam->ScreenPointToRay(glm::vec2(5, 5)), lo, hi), 0.0f);

  // A box off to the side is hit through the point where it appears on screen.
  glm::vec3 side = target + glm::vec3(2.5f, 0, 1);
  glm::vec3 s = cam->WorldToScreenPoint(side);
  EXPECT_GT(RayBox(cam->ScreenPointToRay(s), side - glm::vec3(0.2f), side + glm::vec3(0.2f)), 0);
}

TEST(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  testing_support::TestWorld w;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = MakeCamera(w.world(), {}, {}, 60, "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* main = MakeCamera(w.world(), {}, {});
  Camera* pit = MakeCamera(w.world(), {}, {}, 60, "Untagged");
  EXPECT_EQ(Camera::main(), main);

  // Switching the way the top view does: enable and tag the pit camera.
  main->SetEnabled(false);
  // The pit camera is enabled but not yet tagged, so for a moment there is no main camera.
  EXPECT_EQ(Camera::main(), nullptr);
  pit->gameObject().tag = "MainCamera";
  main->gameObject().tag = "Untagged";
  EXPECT_EQ(Camera::main(), pit);
  main->SetEnabled(true);
  pit->SetEnabled(false);
  main->gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), main);

  // Here the camera component stays enabled, yet an inactive object must take it out of the
  // running as well.
  main->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main->gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(), main);

  w->Destroy(&main->gameObject());
  w.Frame();
  EXPECT_EQ(Camera::main(), nullptr);
  // Two cameras still exist, but pit was disabled above and is not listed.
  EXPECT_EQ(Camera::allCameras().size(), 1u);
  EXPECT_EQ(Camera::allCameras()[0], other);
}

TEST(CameraTest, CameraFieldsLoadFromPrefabData) {
  testing_support::TestWorld w;
  engine::Json data = engine::Json::parse(
      R"({"name": "Rig", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 40}]})");
  GameObject* live = w->SpawnFromJson(data);
  ASSERT_NE(live, nullptr);
  // Finding the camera through main() also shows that the tag was loaded, not just the component.
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 40.0f);
}

// A sign that keeps clear of the bottom strip is left out while any of it
// would be off the screen or in the strip, and drawn whole otherwise; one
// without the setting is drawn wherever it falls.
TEST(WorldTextCutOff, LeftOutWhileAnyOfItIsOffTheScreenOrInTheBottomStrip) {
  ScreenSize screen(540, 960);
  testing_support::TestWorld w;
  Camera* cam = MakeCamera(w.world(), {0, 0, -10}, {0, 0, 0});
  auto* sign = w->CreateObject("Sign")->AddComponent<engine::WorldText>();
  sign->text = "DEPTH";
  sign->size = 0.5f;
  sign->faceCamera = true;
  struct Case {
    const char* where;
    glm::vec3 at;
    float clear;
    bool cut;
  };
  const Case cases[] = {
      {"the middle of the screen", {0, 0, 0}, 0.08f, false},
      {"just above the strip", {0, -4.3f, 0}, 0.08f, false},
      {"across the strip's edge", {0, -4.85f, 0}, 0.08f, true},
      {"across the right edge", {3.2f, 0, 0}, 0.08f, true},
      {"across the top edge", {0, 5.8f, 0}, 0.08f, true},
      {"across the strip, not asked to keep clear", {0, -4.85f, 0}, -1.0f, false},
      {"behind the camera (not drawn at all)", {0, 0, -20}, 0.08f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    sign->transform().SetPosition(c.at);
    sign->clearOfBottom = c.clear;
    EXPECT_EQ(sign->CutOff(*cam), c.cut);
  }

  // A number and its caption on one board: the caption in the clear goes
  // with the number cut by the screen's edge.
  GameObject* board = w->CreateObject("Board");
  auto* number = w->CreateObject("Number")->AddComponent<engine::WorldText>();
  auto* caption = w->CreateObject("Caption")->AddComponent<engine::WorldText>();
  for (engine::WorldText* t : {number, caption}) {
    t->gameObject().transform().SetParent(&board->transform(), false);
    t->size = 0.5f;
    t->faceCamera = true;
    t->clearOfBottom = 0.08f;
  }
  number->text = "12";
  caption->text = "DEPTH";
  number->transform().SetPosition({3.1f, 0, 0});
  caption->transform().SetPosition({1.0f, 0, 0});
  EXPECT_TRUE(number->CutOff(*cam));
  EXPECT_TRUE(caption->CutOff(*cam));
  number->transform().SetPosition({2.0f, 0, 0});
  EXPECT_FALSE(caption->CutOff(*cam));
}

}  // namespace
