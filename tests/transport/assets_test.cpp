// The shipped ladder segment, platform and the levels' elevators keep what the
// transport code relies on: the segment's child order and tags, and station
// volumes that stay off the ride paths at every depth.
#include <gtest/gtest.h>

#include <cmath>

#include "level/level1.h"
#include "level/level_fixture.h"
#include "platform/physics/physics.h"
#include "transport/elevator.h"
#include "transport/ladders.h"

namespace {

class ShippedTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    level_test::ResetServices();
    engine::Resources::ClearCache();
  }
  void TearDown() override { level_test::ResetServices(); }
  testing_support::TestWorld w;
};

TEST_F(ShippedTransport, SegmentHasItsVolumesThenItsPoints) {
  engine::GameObject* seg = engine::Resources::LoadTemplate("Prefabs/Ladder/Ladder");
  ASSERT_NE(seg, nullptr);
  ASSERT_NE(seg->GetComponent<Ladder>(), nullptr);
  ASSERT_GE(seg->transform().childCount(), 7);
  const char* tags[] = {"EnterPointDown", "ExitPointDown", "EnterPointUp", "ExitPointUp"};
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& v = seg->transform().GetChild(i)->gameObject();
    EXPECT_EQ(v.tag, tags[i]);
    auto* c = v.GetComponent<engine::BoxCollider>();
    ASSERT_NE(c, nullptr) << tags[i];
    EXPECT_TRUE(c->isTrigger) << tags[i];
  }
  // The move point is not inside the top exit, or a climb would end at once.
  const glm::vec3 move = seg->transform().GetChild(4)->localPosition();
  engine::Transform* exitUp = seg->transform().GetChild(3);
  const auto* box = exitUp->gameObject().GetComponent<engine::BoxCollider>();
  EXPECT_GT(exitUp->localPosition().y + box->center.y - box->size.y / 2, move.y + 0.9f);
}

TEST_F(ShippedTransport, PlatformHasNoCollider) {
  engine::GameObject* plane = engine::Resources::LoadTemplate("Prefabs/Ladder/ElevatorPlane");
  ASSERT_NE(plane, nullptr);
  EXPECT_NE(plane->GetComponent<ElevatorPlane>(), nullptr);
  EXPECT_TRUE(plane->GetComponentsInChildren<engine::Collider>(true).empty())
      << "a collider under a rider would join its body";
}

// A box in world space from a station's box volume (stations are not turned or scaled).
engine::Bounds VolumeAt(const engine::GameObject& station, float y) {
  const auto* c = station.GetComponent<engine::BoxCollider>();
  glm::vec3 p = station.transform().position();
  p.y = y;
  return {p + c->center, c->size * 0.5f};
}

// An upright capsule's box with its feet at `feet`.
engine::Bounds Capsule(glm::vec3 feet, float radius, float height) {
  return {feet + glm::vec3(0, height / 2, 0), {radius, height / 2, radius}};
}

bool Overlap(const engine::Bounds& a, const engine::Bounds& b) {
  const glm::vec3 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
  return lo.x < hi.x && lo.y < hi.y && lo.z < hi.z;
}

TEST_F(ShippedTransport, RidesStayClearOfTheStations) {
  engine::GameObject* character = engine::Resources::LoadTemplate("Prefabs/Player/Player");
  ASSERT_NE(character, nullptr);
  const auto* mover = character->GetComponent<engine::CharacterMover>();
  ASSERT_NE(mover, nullptr);
  const float r = mover->radius, h = mover->height, t = 0.25f;
  const float kFarWall = 2.5f;  // the pit's far wall, in the level's space
  engine::GameObject* layer = engine::Resources::LoadTemplate("Prefabs/MineralLayer");
  ASSERT_NE(layer, nullptr);
  for (const char* level :
       {"Prefabs/Levels/Level1", "Prefabs/Levels/Level2", "Prefabs/Levels/Level3"}) {
    SCOPED_TRACE(level);
    engine::GameObject* root = engine::Resources::LoadTemplate(level);
    ASSERT_NE(root, nullptr);
    for (Level1* l : root->GetComponentsInChildren<Level1>(true)) {
      ASSERT_TRUE(l->ladder) << "the level refers to its ladder column";
      ASSERT_TRUE(l->elevator) << "the level refers to its elevator";
      const Elevator* e = l->elevator.get();
      ASSERT_TRUE(e->entrance && e->exit);
      ASSERT_NE(e->entrance->GetComponent<EvevatorEntrance>(), nullptr);
      ASSERT_NE(e->exit->GetComponent<ElevatorExit>(), nullptr);
      // In the level's own space.
      const glm::vec3 origin = l->transform().position();
      const glm::vec3 in = e->entrance->transform().position() - origin;
      const glm::vec3 out = e->exit->transform().position() - origin;
      for (int n : {0, 1, 7, 40, 120}) {
        SCOPED_TRACE(n);
        const float depth = t * float(n);
        const engine::Bounds entrance = VolumeAt(*e->entrance, in.y);
        const engine::Bounds exit = VolumeAt(*e->exit, 0.2f - depth);
        auto shift = [&](engine::Bounds b) {
          b.center -= glm::vec3(origin.x, 0, origin.z);
          return b;
        };
        const engine::Bounds inBox = shift(entrance), outBox = shift(exit);
        // Down: the whole path from 2.5 above the entrance to 1.5 - t n.
        engine::Bounds down = Capsule({in.x, 1.5f - depth, in.z}, r, h);
        down.extents.y += (in.y + 2.5f - (1.5f - depth)) / 2;
        down.center.y += (in.y + 2.5f - (1.5f - depth)) / 2;
        EXPECT_FALSE(Overlap(down, inBox)) << "a rider going down meets the entrance";
        EXPECT_FALSE(Overlap(down, outBox)) << "a rider going down meets the exit";
        // Landed a quarter step back, and then standing on any floor below.
        const glm::vec3 landed{in.x, 1.5f - depth, in.z - 0.25f};
        engine::Bounds drop = Capsule({landed.x, -0.125f - depth - 0.25f, landed.z}, r, h);
        drop.extents.y += (landed.y - drop.min().y) / 2;
        drop.center.y += (landed.y - drop.min().y) / 2;
        EXPECT_FALSE(Overlap(drop, outBox)) << "a player who came down rides straight up";
        // Up: from 1 above the exit to 1.5, then 1.5 forward onto the rim.
        engine::Bounds up = Capsule({out.x, 1.2f - depth, out.z}, r, h);
        up.extents.y += (1.5f - (1.2f - depth)) / 2;
        up.center.y += (1.5f - (1.2f - depth)) / 2;
        EXPECT_FALSE(Overlap(up, outBox)) << "a rider going up meets the exit";
        EXPECT_FALSE(Overlap(up, inBox)) << "a rider going up meets the entrance";
        EXPECT_FALSE(Overlap(Capsule({out.x, 1.5f, out.z + 1.5f}, r, h), inBox))
            << "a player who came up rides straight down";
        // A player walking on the rim towards the shaft, up against the rim's
        // fence (0.1 thick on the far wall's face), does reach the entrance.
        EXPECT_TRUE(Overlap(Capsule({in.x, 1.0f, kFarWall + 0.1f + r + 0.01f}, r, h), inBox));
        // Stepping off the top landing in any direction but straight back
        // towards the shaft walks clear of the entrance.
        const glm::vec3 top{out.x, 1.0f, out.z + 1.5f};
        for (float deg : {0.f, 45.f, 90.f, 135.f, 180.f, 225.f, 315.f}) {
          SCOPED_TRACE(deg);  // 0 is east, 90 north (away from the pit), 225 south-west
          const glm::vec3 dir{std::cos(glm::radians(deg)), 0.0f, std::sin(glm::radians(deg))};
          float hit = -1.0f;
          for (float d = 0.0f; d <= 2.0f && hit < 0.0f; d += 0.05f)
            if (Overlap(Capsule(top + d * dir, r, h), inBox)) hit = d;
          EXPECT_LT(hit, 0.0f) << "a player stepping off the landing rides straight back down";
        }
        // Digging any block of the layer never puts the miner in the exit.
        int lifting = 0;
        for (engine::Transform* block : layer->transform().children()) {
          const glm::vec3 c = block->localPosition();
          if (Overlap(Capsule({c.x, -0.125f - depth, c.z}, r, h), outBox)) ++lifting;
        }
        EXPECT_EQ(lifting, 0) << "blocks whose digging rides the miner up";
        // A worker heading for the exit's position meets its volume.
        EXPECT_TRUE(Overlap(Capsule({out.x, -0.125f - depth, out.z}, r, h), outBox));
      }
    }
  }
}

}  // namespace
