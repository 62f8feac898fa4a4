// The shipped worlds can be played through: every place a player pays stands
// on ground the player can walk to, neighbouring mines are joined by a bridge,
// the ground's edges hold, the worker house's volume stays off the pit and
// its pad has room, and every mine has its own pit camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure.h"
#include "economy/structure_group.h"
#include "level/level1.h"
#include "level/level_fixture.h"
#include "level/pit_style.h"
#include "level/world_select.h"
#include "platform/files/files.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/scratch_folders.h"

namespace {

constexpr float kSurface = 1.0f;  // the ground's top
constexpr float kRadius = 0.22f;  // the miner's
constexpr float kHeight = 0.9f;

class ShippedWorlds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    level_test::ResetServices();
    engine::Resources::ClearCache();
    root = engine::Resources::LoadTemplate("Prefabs/Levels/Level" + std::to_string(GetParam()));
    ASSERT_NE(root, nullptr);
    mines = root->GetComponentsInChildren<Level1>(true);
    ASSERT_GE(mines.size(), 2u) << "a world of at least two mines";
    for (engine::NavSurface* s : root->GetComponentsInChildren<engine::NavSurface>(true))
      if (auto* c = s->gameObject().GetComponent<engine::BoxCollider>())
        walkable.push_back(Box(*c));
    for (engine::BoxCollider* c : root->GetComponentsInChildren<engine::BoxCollider>(true))
      if (!c->isTrigger) solids.push_back({c, Box(*c)});
  }
  void TearDown() override { level_test::ResetServices(); }

  // A box collider's world box (objects are turned by quarter turns only).
  static engine::Bounds Box(const engine::BoxCollider& c) {
    const engine::Transform& t = c.transform();
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 s{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
      const glm::vec3 p = t.TransformPoint(c.center + s * c.size);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  static engine::Bounds Capsule(glm::vec3 feet) {
    return {feet + glm::vec3(0, kHeight / 2, 0), {kRadius, kHeight / 2, kRadius}};
  }
  static bool Overlap(const engine::Bounds& a, const engine::Bounds& b) {
    const glm::vec3 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
    return lo.x < hi.x && lo.y < hi.y && lo.z < hi.z;
  }
  // Ground or deck at surface height under the point (x, z).
  bool OnGround(float x, float z) const {
    for (const engine::Bounds& b : walkable)
      if (std::abs(b.max().y - kSurface) < 0.05f && x >= b.min().x && x <= b.max().x &&
          z >= b.min().z && z <= b.max().z)
        return true;
    return false;
  }
  // Whether a miner standing on the surface at (x, z) is held by a wall that
  // it can neither step nor jump over.
  bool Held(float x, float z) const {
    const engine::Bounds me = Capsule({x, kSurface + 0.05f, z});
    for (const auto& [c, b] : solids)
      if (b.max().y >= kSurface + 1.5f && Overlap(me, b)) return true;
    return false;
  }
  // Walking from (x, z) along (dx, dz): held by a wall before the ground ends.
  bool HeldBeforeTheEdge(float x, float z, float dx, float dz) const {
    for (float d = 0.0f; d < 60.0f; d += 0.05f) {
      const float px = x + d * dx, pz = z + d * dz;
      if (Held(px, pz)) return true;
      if (!OnGround(px, pz)) return false;
    }
    return false;
  }
  static glm::vec3 Origin(const Level1& l) { return l.transform().position(); }

  engine::GameObject* root = nullptr;
  std::vector<Level1*> mines;
  std::vector<engine::Bounds> walkable;
  std::vector<std::pair<engine::BoxCollider*, engine::Bounds>> solids;
};

TEST_P(ShippedWorlds, EveryPayAreaStandsOnGround) {
  for (Level1* l : mines) {
    SCOPED_TRACE(l->gameObject().name);
    std::vector<std::pair<std::string, engine::Bounds>> areas;
    auto trigger = [](engine::GameObject* o) -> engine::BoxCollider* {
      for (engine::BoxCollider* c : o->GetComponents<engine::BoxCollider>())
        if (c->isTrigger) return c;
      return nullptr;
    };
    ASSERT_TRUE(l->passageway && l->slaveHouse && l->structureGroup);
    for (engine::GameObject* o : {l->passageway.get(), l->slaveHouse.get()}) {
      engine::BoxCollider* c = trigger(o);
      ASSERT_NE(c, nullptr) << o->name;
      areas.push_back({o->name, Box(*c)});
    }
    for (Structure* s : l->structureGroup->gameObject().GetComponentsInChildren<Structure>(true))
      if (engine::BoxCollider* c = trigger(&s->gameObject()))
        areas.push_back({s->gameObject().name, Box(*c)});
    // The workshop (a mine's own child) and its pad by the pit's rim.
    for (engine::Transform* child : l->transform().children())
      if (child->gameObject().GetComponent<Building>())
        if (engine::BoxCollider* c = trigger(&child->gameObject()))
          areas.push_back({child->gameObject().name, Box(*c)});
    for (const auto& [name, b] : areas) {
      // The middle and every corner of its footprint, a miner's radius in.
      const float in = kRadius;
      for (float fx : {0.0f, -1.0f, 1.0f})
        for (float fz : {0.0f, -1.0f, 1.0f}) {
          const float x = b.center.x + fx * std::max(0.0f, b.extents.x - in);
          const float z = b.center.z + fz * std::max(0.0f, b.extents.z - in);
          EXPECT_TRUE(OnGround(x, z)) << name << " pays over the void at " << x << ", " << z;
        }
    }
  }
}

TEST_P(ShippedWorlds, ABridgeJoinsEachMineToTheNext) {
  for (Level1* l : mines) {
    SCOPED_TRACE(l->gameObject().name);
    auto* pass = l->passageway->GetComponent<Passageway>();
    ASSERT_NE(pass, nullptr);
    engine::GameObject* next = pass->nextLevel.get();
    if (!next) continue;  // the last mine of the world
    ASSERT_NE(next->GetComponent<Level1>(), nullptr);
    // From the passageway's gate straight on to the next mine's origin.
    const glm::vec3 from = l->passageway->transform().position();
    const glm::vec3 to = next->transform().position();
    const glm::vec3 way = to - from;
    const float length = glm::length(glm::vec2(way.x, way.z));
    int gaps = 0;
    // Up to the next pit's rim (its ground goes round the pit).
    for (float d = 0.0f; d < length - 4.0f; d += 0.1f) {
      const glm::vec3 p = from + way * (d / length);
      if (!OnGround(p.x, p.z)) ++gaps;
    }
    EXPECT_EQ(gaps, 0) << "no way across to " << next->name;
    // The bridge has sides that hold.
    const glm::vec3 mid = (from + to) * 0.5f;
    EXPECT_TRUE(HeldBeforeTheEdge(mid.x, mid.z, 0, 1));
    EXPECT_TRUE(HeldBeforeTheEdge(mid.x, mid.z, 0, -1));
  }
}

TEST_P(ShippedWorlds, TheGroundsEdgesHold) {
  for (Level1* l : mines) {
    SCOPED_TRACE(l->gameObject().name);
    const glm::vec3 o = Origin(*l);
    // Walks out from the rim round the pit in every direction, off the lines
    // of the bridges as well as on them.
    for (float off : {-9.0f, -5.0f, 0.0f, 5.0f, 9.0f}) {
      SCOPED_TRACE(off);
      EXPECT_TRUE(HeldBeforeTheEdge(o.x + off, o.z + 6.0f, 0, 1)) << "north";
      EXPECT_TRUE(HeldBeforeTheEdge(o.x + off, o.z - 6.0f, 0, -1)) << "south";
      if (off != 0.0f) {
        EXPECT_TRUE(HeldBeforeTheEdge(o.x + 4.0f, o.z + off, 1, 0)) << "east";
        EXPECT_TRUE(HeldBeforeTheEdge(o.x - 6.0f, o.z + off, -1, 0)) << "west";
      }
    }
    // Along the bridges' line the way out ends at a closed passageway or
    // leads on over a bridge to the next mine, whose own edges hold.
    EXPECT_TRUE(HeldBeforeTheEdge(o.x + 4.0f, o.z, 1, 0)) << "east, through the passageway";
  }
}

TEST_P(ShippedWorlds, TheWorkerHouseIsReachedFromTheRimAndNeverFromThePit) {
  for (Level1* l : mines) {
    SCOPED_TRACE(l->gameObject().name);
    // The mine's own size of pit.
    const PitStyle* style = l->GetComponent<PitStyle>();
    ASSERT_NE(style, nullptr);
    engine::GameObject* layer = engine::Resources::LoadTemplate(style->layer);
    ASSERT_NE(layer, nullptr) << style->layer;
    engine::GameObject* house = l->slaveHouse.get();
    engine::BoxCollider* volume = nullptr;
    engine::BoxCollider* wall = nullptr;
    for (engine::BoxCollider* c : house->GetComponents<engine::BoxCollider>())
      (c->isTrigger ? volume : wall) = c;
    ASSERT_TRUE(volume && wall);
    const engine::Bounds area = Box(*volume);
    const glm::vec3 o = Origin(*l);
    // Digging any block, at any depth, keeps clear of the volume.
    for (int n : {0, 1, 8, 40}) {
      int inside = 0;
      for (engine::Transform* b : layer->transform().children()) {
        const glm::vec3 c = o + b->localPosition();
        if (Overlap(Capsule({c.x, 0.125f - 0.25f * float(n), c.z}), area)) ++inside;
      }
      EXPECT_EQ(inside, 0) << "blocks whose digging opens the hiring panel, depth " << n;
    }
    // Once the house stands and the pit's rim fence is up, a miner still
    // finds room on the ground inside the volume.
    std::vector<engine::Bounds> blocking{Box(*wall)};
    for (engine::BoxCollider* c : root->GetComponentsInChildren<engine::BoxCollider>(true))
      if (!c->isTrigger && c->gameObject().transform().parent() &&
          c->gameObject().transform().parent()->gameObject().name == "AirWall")
        blocking.push_back(Box(*c));
    bool room = false;
    for (float x = area.min().x; x <= area.max().x && !room; x += 0.02f)
      for (float z = area.min().z; z <= area.max().z && !room; z += 0.02f) {
        const engine::Bounds me = Capsule({x, kSurface + 0.01f, z});
        bool free = OnGround(x, z) && Overlap(me, area);
        for (const engine::Bounds& b : blocking) free = free && !Overlap(me, b);
        room = free;
      }
    EXPECT_TRUE(room) << "the house's pad cannot be reached";
  }
}

TEST_P(ShippedWorlds, EveryMineHasItsOwnPitCamera) {
  for (Level1* l : mines) {
    SCOPED_TRACE(l->gameObject().name);
    engine::Camera* cam = l->gameObject().GetComponentInChildren<engine::Camera>(true);
    ASSERT_NE(cam, nullptr) << "the top view's camera switch has nothing to switch to";
    const glm::vec3 d = cam->transform().position() - Origin(*l);
    EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 10.0f) << "the camera looks at another mine";
  }
}

// Each world starts in a pit of its own size, and a world of more than two
// mines digs pits of more than one size; every mine's layer template exists.
TEST(ShippedWorldsPits, WorldsAndTheirMinesDigPitsOfTheirOwnSizes) {
  level_test::ResetServices();
  engine::Resources::ClearCache();
  std::vector<size_t> firsts;
  for (int w = 1; w <= worlds::Count(); ++w) {
    engine::GameObject* root =
        engine::Resources::LoadTemplate("Prefabs/Levels/Level" + std::to_string(w));
    ASSERT_NE(root, nullptr);
    std::vector<size_t> blocks;
    for (PitStyle* s : root->GetComponentsInChildren<PitStyle>(true)) {
      engine::GameObject* layer = engine::Resources::LoadTemplate(s->layer);
      ASSERT_NE(layer, nullptr) << s->layer;
      blocks.push_back(layer->transform().childCount());
    }
    ASSERT_FALSE(blocks.empty()) << "world " << w;
    for (size_t other : firsts) EXPECT_NE(other, blocks.front()) << "world " << w;
    firsts.push_back(blocks.front());
    if (blocks.size() > 2)
      EXPECT_GT(std::set<size_t>(blocks.begin(), blocks.end()).size(), 1u) << "world " << w;
  }
  level_test::ResetServices();
}

TEST_P(ShippedWorlds, LevelIdsTellTheirWorld) {
  std::vector<int> ids;
  for (Level1* l : mines) {
    EXPECT_EQ(worlds::WorldOfLevelId(l->id), GetParam()) << l->id;
    for (int other : ids) EXPECT_NE(other, l->id);
    ids.push_back(l->id);
  }
}

// Every world shipped: the generator's table decides how many.
INSTANTIATE_TEST_SUITE_P(Worlds, ShippedWorlds, ::testing::Range(1, worlds::Count() + 1));

}  // namespace

namespace {

// The worlds are counted from the templates in the asset root: a fourth one
// written there is a fourth world, played after the third and wrapping back
// to the first; a gap ends the count.
TEST(WorldCount, FollowsTheTemplatesShipped) {
  struct Case {
    std::vector<int> shipped;
    int count;
  };
  for (const Case& c :
       {Case{{1, 2, 3, 4}, 4}, Case{{1, 2, 3}, 3}, Case{{1, 2, 4}, 2}, Case{{1}, 1}, Case{{}, 1}}) {
    testing_support::ScratchFolders folders("world-count");
    std::filesystem::create_directories(folders.assets() / "Prefabs/Levels");
    for (int w : c.shipped)
      engine::Files::WriteAllText(
          (folders.assets() / ("Prefabs/Levels/Level" + std::to_string(w) + ".json")).string(),
          R"({"name": "Level)" + std::to_string(w) + R"("})");
    SCOPED_TRACE(c.count);
    EXPECT_EQ(worlds::Count(), c.count);
    EXPECT_TRUE(worlds::IsLast(c.count));
    EXPECT_EQ(worlds::Next(c.count), 1);
    if (c.count > 1) {
      EXPECT_FALSE(worlds::IsLast(c.count - 1));
      EXPECT_EQ(worlds::Next(c.count - 1), c.count);
    }
    // The last world's level ids tell it; those of one past it the first.
    EXPECT_EQ(worlds::WorldOfLevelId(worlds::kIdsPerWorld * (c.count - 1) + 1), c.count);
    EXPECT_EQ(worlds::WorldOfLevelId(worlds::kIdsPerWorld * c.count + 1), 1);
  }
}

}  // namespace
