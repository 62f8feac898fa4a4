/*
 * Follows a worker through its round: mining in the pit, going up by elevator or ladder,
 * delivering at a structure and heading back down. Site adds the places of that round to the
 * shared Scene, and PitWalk adds solid ground and walls for tests about collisions. Tests set the
 * state, load and position by hand, run frames and read the next state, the destination and
 * whether the navigation agent is on. The destination has two meanings: on the surface it is a
 * world point for the agent, in the pit it is an offset from the worker, walked without the agent.
 */
#include <gtest/gtest.h>

#include "characters/character_fixture.h"
#include "drives/worker_brain.h"
#include "economy/structure_group.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "transport/elevator.h"

namespace {

using character_test::MakeColumn;
using character_test::Scene;
using character_test::Volume;

// A level with an elevator, a worker house and two structures, each with its
// delivery area as child 0.
struct Site : Scene {
  // Where a worker on the surface heads in order to go down; a full worker in the pit heads for
  // `exit` instead.
  engine::GameObject* entrance;
  engine::GameObject* exit;
  engine::GameObject* house;
  StructureGroup* group;
  Structure* first;
  Structure* second;

  // Builds the places, links them into the level and runs one frame before naming the current
  // structure.
  Site() {
    auto make = [this](const char* name, glm::vec3 at, engine::GameObject* parent = nullptr) {
      engine::GameObject* o = s.world().CreateObject(name, parent ? &parent->transform() : nullptr);
      o->transform().SetPosition(at);
      return o;
    };
    engine::GameObject* lift = make("Elevator", {0, 0, 0});
    entrance = make("Entrance", {-3, 1, 4}, lift);
    exit = make("Exit", {-3, 0.2f, 2}, lift);
    auto* e = lift->AddComponent<Elevator>();
    e->entrance = entrance;
    e->exit = exit;
    level->elevator = e;
    house = make("SlaveHouse", {6, 1, -2});
    level->slaveHouse = house;
    engine::GameObject* g = make("Structures", {0, 1, 8});
    engine::GameObject* a = make("Shed", {-2, 1, 8}, g);
    // The first object made under the structure, so it becomes child 0, where DeliveryPoint looks.
    make("Area", {-2, 1, 6.5f}, a);
    engine::GameObject* b = make("Tower", {2, 1, 8}, g);
    make("Area", {2, 1, 6.5f}, b);
    first = a->AddComponent<Structure>();
    second = b->AddComponent<Structure>();
    group = g->AddComponent<StructureGroup>();
    level->structureGroup = group;
    s.Frame();
    // Set after the frame, so every test starts from this structure whatever the components'
    // set-up did.
    group->currentStructure = first;
  }
  // A worker in `state`; its first frame (set-up, body swap, first step)
  // comes with the test's first frame.
  Player* Worker(glm::vec3 at, EBehaviourState state, int grade = 1) {
    Player* w = Spawn(true, at, grade);
    w->curState = state;
    return w;
  }
  glm::vec3 DeliveryPoint(Structure* st) const { return st->transform().GetChild(0)->position(); }
};

// A worker without an agent counts as off, just like one whose agent is disabled.
bool AgentOn(Player* w) {
  return w->agent && w->agent->enabled();
}

TEST(Worker, FullBackpackSendsItUpToTheElevatorExit) {
  // Grade 1 carries 11 + 1 = 12, so 11 is one short of full.
  for (int carried : {11, 12}) {
    SCOPED_TRACE(carried);
    Site site;
    Player* w = site.Worker({1, 0, 1}, EBehaviourState::Mining);
    w->curLoadCapacity = carried;
    site.s.Frame();  // picks a block
    // Taken before the deciding frame, because the offset is measured from where the worker stands
    // then. The tolerance of 0.1 below covers the step of a single frame.
    glm::vec3 at = w->transform().position();
    site.s.Frame();
    if (carried < 12) {
      EXPECT_EQ(w->curState, EBehaviourState::Mining);
      continue;
    }
    EXPECT_EQ(w->curState, EBehaviourState::MoveToLadder);
    glm::vec3 off = site.exit->transform().position() - at;
    EXPECT_NEAR(w->destinationPosition.x, off.x, 0.1f);
    // The offset is kept flat: the difference in height to the exit is dropped.
    EXPECT_EQ(w->destinationPosition.y, 0.0f);
    EXPECT_NEAR(w->destinationPosition.z, off.z, 0.1f);
  }
}

TEST(Worker, InThePitItWalksAtTheStoredOffsetsPace) {
  Site site;
  Player* w = site.Worker({1, 0, 1}, EBehaviourState::MoveToLadder);
  w->destinationPosition = {-4, 0, 1};  // the exit (-3, 2) from (1, 1)
  glm::vec3 before = w->transform().position();
  site.s.Frame();
  EXPECT_LT(w->transform().position().x, before.x);
  before = w->transform().position();
  site.s.tw().Run(0.25f);
  glm::vec3 moved = w->transform().position() - before;
  // At its own speed of 2.0 a grade 1 worker would cover 0.5 in a quarter of a second. Passing 1.0
  // shows that the length of the offset sets the pace: 4 units along x, walked at 4 units per
  // second.
  EXPECT_LT(moved.x, -1.0f);
  EXPECT_GT(moved.z, 0.2f);
  EXPECT_FALSE(AgentOn(w));
}

// A static box of `size` centred at `at`.
engine::GameObject* Box(Site& site, glm::vec3 at, glm::vec3 size, bool trigger = false) {
  engine::GameObject* o = site.s.world().CreateObject("Box");
  o->transform().SetPosition(at);
  auto* c = o->AddComponent<engine::BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
  return o;
}

// The pit walk to the exit station: a floor, the station's volume in front of
// a wall, and a worker whose stored offset no longer points at the station
// (the crowd pushed it aside after its backpack filled).
struct PitWalk : Site {
  engine::GameObject* floor;
  engine::Collider* volume;
  Player* w;
  PitWalk() {
    // A centre at -0.5 and a height of 1 put the top of the floor at y = 0.
    floor = Box(*this, {0, -0.5f, 0}, {20, 1, 20});
    Box(*this, {0, 1, 2.75f}, {20, 2, 0.5f});  // the pit's wall behind the station
    exit->transform().SetPosition({-3, 0.2f, 2});
    auto* c = exit->AddComponent<engine::BoxCollider>();
    c->isTrigger = true;
    // With the exit at z = 2 the volume spans z 2.15 to 2.55. The wall's face is at 2.5, so a
    // worker has to enter from the front.
    c->center = {0, 0, 0.35f};
    c->size = {0.9f, 1.4f, 0.4f};
    volume = c;
    w = Worker({1, 0.05f, 0}, EBehaviourState::MoveToLadder);
    // Followed from the real start (1, 0), this offset ends at z = 1.4, while AtStation needs more
    // than 1.95. Keeping to the stored offset would therefore miss the station.
    w->destinationPosition = {-4, 0, 1.4f};  // aimed from (1, 0.6): it would pass in front
  }
  // Whether the worker's capsule reaches into the station's volume.
  bool AtStation() const {
    const engine::Bounds b = volume->bounds();
    const glm::vec3 p = w->transform().position();
    // The extents are widened by 0.2 for the capsule's radius, so testing the worker's centre is
    // enough. The height check rejects a worker above the volume.
    return std::abs(p.x - b.center.x) < b.extents.x + 0.2f &&
           std::abs(p.z - b.center.z) < b.extents.z + 0.2f && p.y < b.max().y;
  }
};

TEST(Worker, APushedWorkerStillWalksIntoTheExitStation) {
  PitWalk pit;
  bool reached = false;
  // Stops at the first touch, since what the worker does afterwards does not matter here.
  for (int i = 0; i < 240 && !reached; ++i) {
    pit.s.Frame();
    reached = pit.AtStation();
  }
  EXPECT_TRUE(reached) << "stopped at " << pit.w->transform().position().x << ", "
                       << pit.w->transform().position().z;
}

TEST(Worker, WalkingOutOfThePitItStaysOnTheSinkingFloor) {
  PitWalk pit;
  // A short offset together with the distant exit keeps the worker walking on the floor for the
  // whole test.
  pit.w->destinationPosition = {0.2f, 0, 0};
  pit.exit->transform().SetPosition({60, 0.2f, 2});  // far away: a long walk
  pit.s.Frames(10);
  const float start = pit.w->transform().position().y;
  EXPECT_NEAR(start, 0.0f, 0.1f);
  for (int layer = 1; layer <= 4; ++layer) {
    // The centre lies half a unit under the top: layer 4 puts it at -1.5 and the top at -1.0, the
    // height expected of the worker.
    pit.floor->transform().SetPosition({0, -0.5f - 0.25f * float(layer), 0});
    // Ten frames give the worker time to come down onto the lowered floor.
    pit.s.Frames(10);
    EXPECT_NEAR(pit.w->transform().position().y, -0.25f * float(layer), 0.1f) << layer;
  }
}

TEST(Worker, OneThatGetsNowhereIsPutBackOnItsWayFromTheHouse) {
  struct Case {
    int carried;
    EBehaviourState then;
  };
  // The load decides where a stuck worker resumes: empty it goes back down, with 5 on its back it
  // goes on to deliver.
  for (Case c :
       {Case{0, EBehaviourState::MoveToLadder}, Case{5, EBehaviourState::MoveToBuilding}}) {
    SCOPED_TRACE(c.carried);
    PitWalk pit;
    // Boxed in on the floor, far from the station: it cannot get any closer.
    pit.w->transform().SetPosition({8, 0.05f, -6});
    // The four walls leave a cell of 0.8 by 0.8 around (8, -6), enough for the capsule but with no
    // way out.
    Box(pit, {8, 1, -5.5f}, {2, 2, 0.2f});
    Box(pit, {8, 1, -6.5f}, {2, 2, 0.2f});
    Box(pit, {7.5f, 1, -6}, {0.2f, 2, 2});
    Box(pit, {8.5f, 1, -6}, {0.2f, 2, 2});
    pit.w->curLoadCapacity = c.carried;
    // Half a second before the limit nothing may have changed; the second run then goes past the
    // limit by half a second.
    pit.s.tw().Run(WorkerProgress::kStuckSeconds - 0.5f);
    EXPECT_EQ(pit.w->curState, EBehaviourState::MoveToLadder);
    EXPECT_NEAR(pit.w->transform().position().x, 8, 0.5f);
    pit.s.tw().Run(1.0f);
    // In front of the house's door, clear of the house once it stands.
    const glm::vec3 home = pit.house->transform().TransformPoint({0, 1.5f, -1.6f});
    EXPECT_NEAR(glm::distance(pit.w->transform().position(), home), 0.0f, 0.5f);
    EXPECT_EQ(pit.w->curState, c.then);
    EXPECT_TRUE(AgentOn(pit.w));
    // State and destination must change together: the delivery point goes with MoveToBuilding, the
    // entrance with MoveToLadder.
    EXPECT_EQ(pit.w->destinationPosition,
              c.carried ? pit.DeliveryPoint(pit.first) : pit.entrance->transform().position());
  }
}

TEST(Worker, ArrivesAtTheStructureWithinOneAndAHalf) {
  // The limit is inclusive: 1.5 counts as arrived, 1.51 does not.
  for (float d : {1.5f, 1.51f}) {
    SCOPED_TRACE(d);
    Site site;
    Player* w = site.Worker({0, 1, 0}, EBehaviourState::MoveToBuilding);
    // On the surface the destination is a world point, so it is placed d away from the worker.
    w->destinationPosition = w->transform().position() + glm::vec3(d, 0, 0);
    site.s.Frame();
    EXPECT_EQ(w->curState, d <= 1.5f ? EBehaviourState::Building : EBehaviourState::MoveToBuilding);
  }
}

TEST(Worker, EmptyAtTheStructureGoesBackDownLoadedFollowsTheGroup) {
  Site site;
  Player* w = site.Worker({-2, 1, 6}, EBehaviourState::Building);
  w->destinationPosition = site.DeliveryPoint(site.first);
  w->curLoadCapacity = 1;
  // With something to deliver and the structure unchanged, the worker stands and waits, however
  // many of these frames pass.
  site.s.Frames(3);
  EXPECT_EQ(w->curState, EBehaviourState::Building);
  EXPECT_EQ(w->animator->currentStateName(), "Idle");

  // Changing the group's current structure is enough; the worker notices it on its next frame.
  site.group->currentStructure = site.second;
  site.s.Frame();
  EXPECT_EQ(w->curState, EBehaviourState::MoveToBuilding);
  EXPECT_EQ(w->destinationPosition, site.DeliveryPoint(site.second));
  EXPECT_TRUE(AgentOn(w));

  // Put back by hand to save the walk, so that only the empty backpack can cause the next change.
  w->curState = EBehaviourState::Building;
  w->curLoadCapacity = 0;
  site.s.Frame();
  EXPECT_EQ(w->curState, EBehaviourState::MoveToLadder);
  EXPECT_EQ(w->destinationPosition, site.entrance->transform().position());
  EXPECT_TRUE(AgentOn(w));
}

TEST(Worker, OnTheSurfaceItHeadsForTheWayDown) {
  struct Case {
    int elevatorFrom;
    bool ladder;
  };
  // An index of 0 gives the elevator route; with 5, this level still uses the ladder.
  for (Case c : {Case{0, false}, Case{5, true}}) {
    SCOPED_TRACE(c.elevatorFrom);
    Site site;
    GameManager::Instance().tuning.activeElevatorLayerIndex = c.elevatorFrom;
    // The column stands in both cases, so the elevator case also shows that a ladder within reach
    // is ignored.
    Ladders* column = MakeColumn(site.s);
    column->transform().SetPosition({4, 1, 4});
    site.level->ladder = column;
    Player* w = site.Worker({0, 1.0f, 0}, EBehaviourState::MoveToLadder);
    site.s.Frame();
    glm::vec3 want = c.ladder ? column->transform().GetChild(0)->position()
                              : site.entrance->transform().position();
    EXPECT_EQ(w->destinationPosition, want);
    EXPECT_TRUE(AgentOn(w));
    EXPECT_EQ(w->animator->currentStateName(), "Walk");

    // From the pit, full: the way up is the column itself or the elevator exit.
    w->curState = EBehaviourState::Mining;
    // Any load above the capacity of 12 counts as full.
    w->curLoadCapacity = 99;
    // A height just below zero places the worker in the pit, so the destination becomes an offset
    // again.
    w->transform().SetPosition({1, -0.1f, 1});
    site.s.Frame();
    glm::vec3 up = c.ladder ? column->transform().position() : site.exit->transform().position();
    glm::vec3 off = up - w->transform().position();
    EXPECT_NEAR(w->destinationPosition.x, off.x, 0.1f);
    EXPECT_NEAR(w->destinationPosition.z, off.z, 0.1f);
  }
}

TEST(Worker, FallingTwentyUnitsBelowTheDigIsRescuedToTheHouse) {
  // Ten layers of 0.25 put the dig at -2.5, and twenty units below that is -22.5. The limit itself
  // already triggers the rescue.
  for (float y : {-22.4f, -22.5f}) {
    SCOPED_TRACE(y);
    Site site;
    site.level->curMineralLayerCount = 10;
    Player* w = site.Worker({3, 1, 3}, EBehaviourState::Building);
    w->destinationPosition = site.DeliveryPoint(site.first);
    // One item keeps the worker in Building, so any change of state comes from the rescue.
    w->curLoadCapacity = 1;
    w->transform().SetPosition({3, y, 3});
    site.s.Frame();
    const bool rescued = y <= -22.5f;
    if (rescued) {
      // The house is at (6, 1, -2) without rotation, which puts this point at (6, 2.5, -3.6).
      EXPECT_EQ(w->transform().position(),
                site.house->transform().TransformPoint({0, 1.5f, -1.6f}));
      // Unlike a stuck worker with a load, one that fell is sent to the way down even though it
      // carried an item.
      EXPECT_EQ(w->curState, EBehaviourState::MoveToLadder);
      EXPECT_EQ(w->destinationPosition, site.entrance->transform().position());
    } else {
      EXPECT_EQ(w->curState, EBehaviourState::Building);
    }
  }
}

TEST(Worker, APlayerWhoFallsOffTheWorldIsRescuedLikeAWorker) {
  for (float y : {-22.4f, -22.5f}) {
    SCOPED_TRACE(y);
    Site site;
    site.level->curMineralLayerCount = 10;
    Player* p = site.Spawn(false, {3, 1, 3});
    // Set-up runs before the move, so the next frame tests only the fall.
    site.s.Frame();
    p->transform().SetPosition({30, y, -40});
    site.s.Frame();
    if (y <= -22.5f) {
      const glm::vec3 door = site.house->transform().TransformPoint({0, 1.5f, -1.6f});
      EXPECT_EQ(p->transform().position(), door);
    } else {
      EXPECT_EQ(p->transform().position().y, y);
    }
  }
}

TEST(Worker, PicksAnotherBlockOnceItsBlockIsGone) {
  Site site;
  Player* w = site.Worker({53, -0.1f, 53}, EBehaviourState::Mining);
  site.s.Frame();
  engine::Handle<engine::GameObject> target = WorkerBrain::Of(*w)->DestinationMineral();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->transform().parent(), &site.level->curMineralLayer->transform());
  // The brain holds a handle, which reads as null once the block is destroyed, so it does not
  // point at a dead object.
  engine::Destroy(target.get());
  site.s.Frame();
  // Losing a block and choosing the next take separate frames: this one ends without a target and
  // the following one picks it.
  EXPECT_EQ(WorkerBrain::Of(*w)->DestinationMineral(), nullptr);
  site.s.Frame();
  ASSERT_NE(WorkerBrain::Of(*w)->DestinationMineral(), nullptr);
  EXPECT_EQ(WorkerBrain::Of(*w)->DestinationMineral()->transform().parent(),
            &site.level->curMineralLayer->transform());
}

TEST(Worker, AGradeRaisedOnTheWayChangesClimbingAtOnceButNotTheAgent) {
  Site site;
  Player* w = site.Worker({0, 1, 0}, EBehaviourState::Building);
  site.s.Frame();  // empty: heads down, and the agent takes the grade 1 speed
  ASSERT_TRUE(w->agent);
  EXPECT_FLOAT_EQ(w->agent->speed, 2.0f);
  // Climbing reads the attribute on each frame, while the agent keeps the speed it was given when
  // its walk began.
  w->curAttribute.SetCurGrade(5);
  EXPECT_FLOAT_EQ(w->agent->speed, 2.0f);
  w->curState = EBehaviourState::LadderUp;
  // With the agent off, the climb alone moves the worker, so the height gained is exactly 2.4 ×
  // dt.
  w->agent->SetEnabled(false);
  float y = w->transform().position().y;
  site.s.Frame();
  EXPECT_NEAR(w->transform().position().y - y, 2.4f * site.s.tw().dt(), 1e-4f);
}

TEST(Worker, LadderVolumesTakeItDownAndUp) {
  Site site;
  // Selects the ladder route; with the elevator route the volumes would not start a climb.
  GameManager::Instance().tuning.activeElevatorLayerIndex = 5;
  Ladders* column = MakeColumn(site.s);
  site.level->ladder = column;
  Player* w = site.Worker({3, 1, 3}, EBehaviourState::MoveToLadder);
  site.s.Frame();
  // The body is turned first, so that its reset on the ladder can be seen.
  w->transform().GetChild(0)->SetLocalEulerAngles({0, 90, 0});

  w->OnOverlapStay(Volume(column, 1));  // "ExitPointDown" does nothing on the surface way down
  w->curState = EBehaviourState::MoveToLadder;
  engine::GameObject* ladderTrigger = site.s.world().CreateObject("Rungs", &column->transform());
  // From the surface a worker mounts through a collider with this tag, while the player uses the
  // entry volumes.
  ladderTrigger->tag = "Ladder";
  auto* rungs = ladderTrigger->AddComponent<engine::BoxCollider>();
  rungs->isTrigger = true;
  w->OnOverlapStay(*rungs);
  EXPECT_EQ(w->curState, EBehaviourState::LadderDown);
  EXPECT_FALSE(AgentOn(w));
  EXPECT_TRUE(w->rb->isKinematic);
  EXPECT_EQ(w->transform().position(), glm::vec3(0, 1.25f, 0));
  EXPECT_EQ(w->transform().GetChild(0)->localRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(w->animator->currentStateName(), "ClimbDown");

  // The state gives this volume its meaning: it ends a climb down here, and starts a climb up once
  // the state is MoveToLadder again.
  w->OnOverlapStay(Volume(column, 1));
  EXPECT_EQ(w->curState, EBehaviourState::Mining);
  EXPECT_FALSE(w->rb->isKinematic);

  w->curState = EBehaviourState::MoveToLadder;
  w->OnOverlapStay(Volume(column, 1));
  EXPECT_EQ(w->curState, EBehaviourState::LadderUp);
  EXPECT_EQ(w->transform().position(), glm::vec3(0, 1.25f, 0));
  EXPECT_EQ(w->animator->currentStateName(), "ClimbUp");

  w->OnOverlapStay(Volume(column, 3));
  EXPECT_EQ(w->curState, EBehaviourState::MoveToBuilding);
  // Off the ladder the agent takes over again, with the current structure's delivery point as its
  // goal.
  EXPECT_TRUE(AgentOn(w));
  EXPECT_EQ(w->destinationPosition, site.DeliveryPoint(site.first));
}

TEST(Worker, ElevatorRouteNeverClimbsFromThePit) {
  Site site;
  Ladders* column = MakeColumn(site.s);
  site.level->ladder = column;
  Player* w = site.Worker({3, -0.1f, 3}, EBehaviourState::MoveToLadder);
  site.s.Frame();
  // The same call starts a climb on the ladder route; here the state must not change although the
  // column is there.
  w->OnOverlapStay(Volume(column, 1));
  EXPECT_EQ(w->curState, EBehaviourState::MoveToLadder);
}

}  // namespace
