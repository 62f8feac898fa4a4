/*
 * Steps a small scene frame by frame and compares where the follow camera and the bars above
 * characters end up with positions worked out by hand. Follow builds the player and the main
 * camera; a test then moves the player, runs one or more frames and reads the camera back through
 * At(). The first frame puts the camera straight onto its follow point and later frames ease
 * toward it, so the number of frames run before a check matters.
 */
#include "characters/camera_move.h"

#include <gtest/gtest.h>

#include "characters/blood_strip.h"
#include "level/level_fixture.h"
#include "platform/render/render.h"

namespace {

using level_test::LevelScene;

struct Follow {
  LevelScene s;
  engine::GameObject* player;
  engine::GameObject* cam;
  CameraMove* move;
  explicit Follow(float dt = 1.0f / 60.0f) : s(dt) {
    player = s.MakePlayerTag({0, 0, 0});
    cam = s.world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 10, -8});
    cam->transform().SetEulerAngles({45, 0, 0});
    cam->AddComponent<engine::Camera>();
    move = cam->AddComponent<CameraMove>();
  }
  glm::vec3 At() const { return cam->transform().position(); }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CameraMove, StartsAtItsFollowPointAndEasesAfterThePlayer) {
  Follow f;
  f.player->transform().SetPosition({1, 0, 2});
  const glm::quat rot = f.cam->transform().rotation();
  f.s.Frame();
  EXPECT_EQ(f.move->StartVector(), glm::vec3(0, 10, -8));
  // The placed position is the offset from the player, taken up at once.
  ExpectNear(f.At(), glm::vec3(1, 10, -6));
  f.player->transform().SetPosition({0, 0, 0});
  // The ease covers 5 times the frame time of the remaining gap. At 1/60 s that is 1/12 per frame,
  // so the gap of (-1, 0, -2) shrinks by about (-0.083, 0, -0.167).
  const float t = 5.0f / 60.0f;
  glm::vec3 before = f.At();
  f.s.Frame();
  ExpectNear(f.At(), before + (glm::vec3(0, 10, -8) - before) * t);
  f.s.tw().Run(5.0f);
  ExpectNear(f.At(), {0, 10, -8}, 1e-3f);

  // The height is followed too: the player's -1 brings the camera from 10 down to 9, while its
  // rotation stays exactly as placed.
  f.player->transform().SetPosition({3, -1, 4});
  f.s.tw().Run(5.0f);
  ExpectNear(f.At(), {3, 9, -4}, 1e-3f);
  EXPECT_EQ(f.cam->transform().rotation(), rot);
}

// Leaning toward the nearest pit: half the way there, at most maxLean units,
// and none without a level.
TEST(CameraMove, TheFollowPointLeansTowardTheNearestPit) {
  Follow f;
  f.move->pitLean = 0.5f;
  f.move->maxLean = 2.0f;
  const glm::vec3 offset(0, 10, -8);
  f.s.Frame();
  ExpectNear(f.move->FollowPoint(*f.player), offset);  // no level manager yet
  Level1* near = f.s.MakeLevel(1);
  Level1* far = f.s.MakeLevel(2);
  far->transform().SetPosition({30, 0, 0});
  f.s.world().CreateObject("Levels")->AddComponent<LevelManager>()->levels = {near, far};
  struct Case {
    glm::vec3 player, lean;
  };
  // Half of 3 gives 1.5 and half of 2 gives 1. At 10 units the half would be 5, so the cap of 2
  // applies. At x = 26 the second pit is 4 away and the first 26, so the lean turns toward +x.
  for (const Case& c : {Case{{0, 0, -3}, {0, 0, 1.5f}}, Case{{2, 0, 0}, {-1, 0, 0}},
                        Case{{0, 0, 10}, {0, 0, -2}}, Case{{26, 0, 0}, {2, 0, 0}}}) {
    f.player->transform().SetPosition(c.player);
    ExpectNear(f.move->FollowPoint(*f.player), c.player + offset + c.lean);
  }
}

TEST(CameraMove, LongFramesJumpOntoTheTarget) {
  Follow f(0.25f);
  f.s.Frame();
  ExpectNear(f.At(), {0, 10, -8});
}

// The offset is kept, not measured again from the held camera. A new measurement would give (6,
// 10, -10) and leave the camera where it stands; the kept (0, 10, -8) brings it to (-6, 10, -6).
TEST(CameraMove, ResumesWithTheSameOffsetOnANewPlayer) {
  Follow f;
  f.s.tw().Run(5.0f);
  engine::Destroy(f.player);
  f.s.Frame();
  glm::vec3 held = f.At();
  engine::GameObject* next = f.s.MakePlayerTag({-6, 0, 2});
  f.s.Frame();  // found again; nothing moves in this frame
  ExpectNear(f.At(), held);
  EXPECT_EQ(f.move->curPlayer.get(), next);
  f.s.tw().Run(5.0f);
  ExpectNear(f.At(), {-6, 10, -6}, 1e-3f);
}

TEST(BloodStrip, HangsOneUnitAboveItsCharacterFacingTheScreen) {
  Follow f;
  f.player->transform().SetPosition({2, 0, 5});
  engine::GameObject* bar = f.s.world().CreateObject("Bar");
  auto* strip = bar->AddComponent<BloodStrip>();
  strip->InitItemInfo(f.player, CurAttribute(1));
  f.s.Frame();
  ExpectNear(bar->transform().position(), {2, 1, 5});
  ExpectNear(bar->transform().forward(), f.cam->transform().forward());
  f.cam->transform().SetEulerAngles({60, 30, 0});
  f.s.Frame();
  ExpectNear(bar->transform().position(), {2, 1, 5});
  ExpectNear(bar->transform().forward(), f.cam->transform().forward());
  // Forward alone would leave the roll around the view axis open, so up is compared as well.
  ExpectNear(bar->transform().up(), f.cam->transform().up());
}

TEST(BloodStrip, AnUnboundBarStaysPut) {
  Follow f;
  engine::GameObject* bar = f.s.world().CreateObject("Bar");
  bar->transform().SetPosition({7, 7, 7});
  bar->AddComponent<BloodStrip>();
  f.s.Frame();
  ExpectNear(bar->transform().position(), {7, 7, 7});
}

}  // namespace
