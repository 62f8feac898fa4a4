#include <gtest/gtest.h>

#include "transport/transport_fixture.h"

namespace {

using transport_test::Enabled;
using transport_test::Scene;

constexpr float kSegment = 1.7f;

// Which of a segment's four volumes are on, in child order.
struct Volumes {
  bool enterDown, exitDown, enterUp, exitUp;
  bool operator==(const Volumes&) const = default;
};
Volumes On(const Ladder* l) {
  return {Enabled(l->enterPointDown), Enabled(l->exitPointDown), Enabled(l->enterPointUp),
          Enabled(l->exitPointUp)};
}
void PrintTo(const Volumes& v, std::ostream* os) {
  *os << "{enterDown " << v.enterDown << ", exitDown " << v.exitDown << ", enterUp " << v.enterUp
      << ", exitUp " << v.exitUp << "}";
}

// Segments hang 1.7 apart below the column, top first; only the top exit, the
// top entry (from the depth) and the bottom pair are on.
void ExpectColumn(const Ladders* c, int segments, bool topEntry) {
  ASSERT_EQ(int(c->ladders.size()), segments);
  ASSERT_EQ(c->transform().childCount(), segments);
  EXPECT_EQ(c->firstLadder.get(), c->ladders.front().get());
  EXPECT_EQ(c->lastLadder.get(), c->ladders.back().get());
  for (int i = 0; i < segments; ++i) {
    SCOPED_TRACE(i);
    const Ladder* l = c->ladders[size_t(i)].get();
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->transform().localPosition().y, -kSegment * float(i), 1e-5f);
    const bool top = i == 0, bottom = i == segments - 1;
    EXPECT_EQ(On(l), (Volumes{top && topEntry, bottom, bottom, top}));
  }
}

TEST(Ladders, FirstFrameBuildsTheSegmentsTheDepthNeeds) {
  struct Case {
    int layers, segments;
  };
  // S(n) = trunc(0.25 n / 1.7) + 1; 34 lands exactly on 5 and must not fall short.
  for (Case c : {Case{0, 1}, Case{6, 1}, Case{7, 2}, Case{13, 2}, Case{14, 3}, Case{20, 3},
                 Case{30, 5}, Case{34, 6}}) {
    SCOPED_TRACE(c.layers);
    Scene sc;
    sc.level->curMineralLayerCount = c.layers;
    Ladders* column = sc.Column({0, -0.125f, 2.45f});
    sc.s.Frame();
    ExpectColumn(column, c.segments, /*topEntry=*/c.layers >= 7);
    EXPECT_EQ(column->layerCount, c.layers);
    EXPECT_FLOAT_EQ(column->tempIndex, float(c.segments));
  }
}

TEST(Ladders, ColumnGrowsWithThePitAndKeepsOnlyItsEndsOn) {
  Scene sc;
  Ladders* column = sc.Column({0, -0.125f, 2.45f});
  sc.s.Frame();
  ExpectColumn(column, 1, false);
  sc.level->curMineralLayerCount = 6;
  sc.s.Frame();
  ExpectColumn(column, 1, false);
  sc.level->curMineralLayerCount = 7;
  sc.s.Frame();
  ExpectColumn(column, 2, true);
  // A jump of many layers adds every missing segment in one frame.
  sc.level->curMineralLayerCount = 30;
  sc.s.Frame();
  ExpectColumn(column, 5, true);
}

TEST(Ladders, TopEntryWaitsForASegmentAddedAtTheDepth) {
  Scene sc;
  GameManager::Instance().tuning.activeAirWallLayerIndex = 3;
  Ladders* column = sc.Column({0, -0.125f, 2.45f});
  sc.s.Frame();
  // Deep enough, but no segment was added on the way: the volumes stay as they were.
  sc.level->curMineralLayerCount = 5;
  sc.s.Frame();
  ExpectColumn(column, 1, false);
  sc.level->curMineralLayerCount = 7;
  sc.s.Frame();
  ExpectColumn(column, 2, true);
}

TEST(Ladders, ColumnOutsideALevelStaysAsItIs) {
  Scene sc;
  engine::GameObject* o = sc.s.world().CreateObject("Loose");
  Ladders* column = o->AddComponent<Ladders>();
  sc.s.Frames(2);
  EXPECT_TRUE(column->ladders.empty());
  EXPECT_EQ(o->transform().childCount(), 0);
}

// The shipped segment in a pit at depth n: floor at -0.125 - n/4, rim at 1.
struct Pit : Scene {
  Ladders* column;
  explicit Pit(int layers) {
    level->curMineralLayerCount = layers;
    column = Column({0, -0.125f, 2.45f});
    Slab(-0.125f - 0.25f * float(layers), {-3, -3}, {3, 2.5f});
    Slab(1.0f, {-3, 2.5f}, {3, 6});
    s.Frame();
  }
  static glm::vec3 At(const engine::Handle<engine::GameObject>& point) {
    return point->transform().position();
  }
};

TEST(Ladders, ClimbUpFromTheFloorEndsOnTheRim) {
  for (int layers : {0, 6, 10}) {
    SCOPED_TRACE(layers);
    Pit pit(layers);
    const float floor = -0.125f - 0.25f * float(layers);
    Player* p = pit.Spawn(false, {0, floor, 1.9f});
    pit.s.Frame();
    pit.Hold({0, 100});  // straight up
    pit.s.Frame();
    ASSERT_EQ(p->curState, EBehaviourState::LadderUp);
    const Ladder* bottom = pit.column->lastLadder.get();
    // Put on at the bottom segment's move point, then one frame of climbing.
    glm::vec3 on = Pit::At(bottom->movePoint);
    EXPECT_NEAR(p->transform().position().x, on.x, 1e-4f);
    EXPECT_NEAR(p->transform().position().z, on.z, 1e-4f);
    EXPECT_FALSE(p->GetComponent<engine::CharacterMover>()->enabled());
    int frames = 0;
    while (p->curState == EBehaviourState::LadderUp && frames < 600) {
      pit.s.Frame();
      ++frames;
    }
    ASSERT_EQ(p->curState, EBehaviourState::MoveToBuilding);
    // Off at the top segment's exit point, on the rim; the held stick then
    // walks it one frame further along z.
    glm::vec3 off = Pit::At(pit.column->firstLadder->upExitPoint);
    EXPECT_NEAR(off.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p->transform().position().x, off.x, 1e-3f);
    EXPECT_NEAR(p->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(p->transform().position().z, off.z, 0.06f);
    EXPECT_TRUE(p->GetComponent<engine::CharacterMover>()->enabled());
    // The climb took the height from the move point to the rim at 2.5 per second.
    EXPECT_NEAR(float(frames) / 60.0f, (1.0f - on.y) / 2.5f, 0.1f);
    // Standing on the rim it does not go straight back down.
    pit.Release();
    pit.s.Frames(10);
    EXPECT_EQ(p->curState, EBehaviourState::MoveToBuilding);
  }
}

TEST(Ladders, ClimbDownFromTheRimEndsOnTheFloor) {
  for (int layers : {7, 13, 20}) {
    SCOPED_TRACE(layers);
    Pit pit(layers);
    const float floor = -0.125f - 0.25f * float(layers);
    ASSERT_TRUE(Enabled(pit.column->firstLadder->enterPointDown));
    Player* p = pit.Spawn(false, {0, 1.0f, 2.95f});
    pit.s.Frames(2);
    ASSERT_EQ(p->curState, EBehaviourState::LadderDown);
    glm::vec3 on = Pit::At(pit.column->firstLadder->movePoint) + glm::vec3(0, 0.75f, 0);
    EXPECT_NEAR(glm::distance(p->transform().position(), on), 0.0f, 1e-4f);
    pit.Hold({0, -100});
    int frames = 0;
    while (p->curState == EBehaviourState::LadderDown && frames < 600) {
      pit.s.Frame();
      ++frames;
    }
    ASSERT_EQ(p->curState, EBehaviourState::Mining);
    // Off at the bottom segment's exit point, which is never under the floor.
    glm::vec3 off = Pit::At(pit.column->lastLadder->downExitPoint);
    EXPECT_GE(off.y, floor - 1e-4f);
    EXPECT_NEAR(p->transform().position().x, off.x, 1e-3f);
    EXPECT_NEAR(p->transform().position().z, off.z, 0.06f);
    EXPECT_LE(p->transform().position().y, off.y + 1e-4f);
    EXPECT_TRUE(p->GetComponent<engine::CharacterMover>()->enabled());
    // Walking on, the press puts it on the floor.
    pit.s.Frames(10);
    EXPECT_EQ(p->curState, EBehaviourState::Mining);
    EXPECT_NEAR(p->transform().position().y, floor, 0.1f);  // the mover keeps its skin above
  }
}

}  // namespace
