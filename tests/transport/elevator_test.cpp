/*
 * Builds a mine with one elevator, puts a character on a station and steps frames to see whether
 * it is taken, how long the ride lasts and where it ends. The layer count drives everything: it
 * sets the height of the exit station, the landing height and the ride time, and the stations come
 * on only from a set depth. A ride shows in the character's behaviour being off and its body
 * kinematic, and both must be back to normal on arrival. Players and workers share the stations
 * but differ in who is taken, in where they land and in what they do next.
 */
#include <gtest/gtest.h>

#include <any>

#include "core/event_manager.h"
#include "economy/structure_group.h"
#include "platform/navigation/navigation.h"
#include "transport/transport_fixture.h"

namespace {

using transport_test::PlaneOf;
using transport_test::Scene;

constexpr glm::vec3 kEntrance{0, 1, 2};
// The exit's place with no layers dug; each layer lowers it by 0.25, while the entrance stays put.
constexpr glm::vec3 kExit{4, 0.2f, 2};
// Where a character stands to touch each station's volume (beside the ride path).
constexpr glm::vec3 kAtEntrance = kEntrance + glm::vec3(0, 0, 1);
// Fits a mine without layers only: tests with a deeper floor start from the exit's position at
// that moment.
constexpr glm::vec3 kAtExit = kExit + glm::vec3(0, -0.3f, 1);

struct Site : Scene {
  Lift lift;
  explicit Site(int layers = 0) {
    // Set before the frame below, so that a new Site already has its exit at the right depth: 0.2
    // - 30 = -29.8 for 120 layers.
    level->curMineralLayerCount = layers;
    lift = MakeLift(kEntrance, kExit);
    s.Frame();
  }
  // True for any character whose behaviour is off, so it says nothing about one that a test has
  // switched off itself.
  bool Riding(Player* p) const { return !p->enabled(); }
  // Frames until the character's behaviour is back on (at most `limit`).
  int RideFrames(Player* p, int limit = 600) {
    // The limit, 10 seconds at 60 frames a second, keeps a ride that never ends from hanging the
    // test. The count returned is then far above the longest ride expected, 3 seconds, and the
    // caller's check of the time fails.
    int n = 0;
    while (Riding(p) && n < limit) {
      s.Frame();
      ++n;
    }
    return n;
  }
};

TEST(Elevator, StationsAreOnFromTheLayerIndex) {
  struct Case {
    int index, layers;
    bool on;
  };
  // The stations are on when the layers dug have reached the index, equality included: 3 of 3 is
  // on, 2 of 3 is off.
  for (Case c : {Case{0, 0, true}, Case{3, 2, false}, Case{3, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.layers);
    Site site(c.layers);
    // Site has already stepped a frame with the earlier tuning, so the stations need another one
    // to follow this value.
    GameManager::Instance().tuning.activeElevatorLayerIndex = c.index;
    site.s.Frame();
    EXPECT_EQ(site.lift.entrance->activeSelf(), c.on);
    EXPECT_EQ(site.lift.exit->activeSelf(), c.on);
  }
  // Reaching the index later switches them on.
  Site site(0);
  GameManager::Instance().tuning.activeElevatorLayerIndex = 3;
  site.s.Frame();
  ASSERT_FALSE(site.lift.exit->activeSelf());
  site.level->curMineralLayerCount = 3;
  site.s.Frame();
  EXPECT_TRUE(site.lift.entrance->activeSelf());
  EXPECT_TRUE(site.lift.exit->activeSelf());
}

TEST(Elevator, ExitFollowsTheFloor) {
  Site site;
  engine::Transform& exit = site.lift.exit->transform();
  // The first frame places it whatever the scene said.
  EXPECT_NEAR(exit.position().y, 0.2f, 1e-5f);
  // The height comes from the layer count itself, not from the change since the last frame: going
  // from 1 to 40 at once lands on 0.2 - 10 = -9.8.
  for (int layers : {1, 40, 41}) {
    site.level->curMineralLayerCount = layers;
    site.s.Frame();
    EXPECT_NEAR(exit.position().y, 0.2f - 0.25f * float(layers), 1e-4f);
    EXPECT_FLOAT_EQ(exit.position().x, kExit.x);
    EXPECT_FLOAT_EQ(exit.position().z, kExit.z);
    EXPECT_EQ(site.lift.exit->GetComponent<ElevatorExit>()->currentLayer, layers);
  }
}

TEST(Elevator, RideTimeGrowsEveryFiftyLayers) {
  // Half a second, plus one for every full 50 layers: 49 still gives 0.5, 50 gives 1.5, and 120
  // holds two full fifties, so 2.5.
  for (auto [layers, seconds] : {std::pair{0, 0.5f}, {49, 0.5f}, {50, 1.5f}, {120, 2.5f}})
    EXPECT_FLOAT_EQ(ElevatorRideTime(layers), seconds) << layers;
}

TEST(Elevator, PlayerRidesDownToTheFloorOfTheDepth) {
  // 0 and 40 layers take the same time although the floors lie 10 apart, so the speed has to
  // follow the distance.
  for (auto [layers, seconds] : {std::pair{0, 0.5f}, {40, 0.5f}, {120, 2.5f}}) {
    SCOPED_TRACE(layers);
    Site site(layers);
    Player* p = site.Spawn(false, kAtEntrance);
    site.s.Frame();
    ASSERT_TRUE(site.Riding(p));
    EXPECT_TRUE(p->rb->isKinematic);
    EXPECT_TRUE(p->animator->IsName("Idle"));
    // Lifted 2.5 above the entrance, on a platform that rides along.
    EXPECT_NEAR(glm::distance(p->transform().position(), kEntrance + glm::vec3(0, 2.5f, 0)), 0,
                1e-4f);
    site.s.Frames(10);
    engine::GameObject* plane = PlaneOf(p);
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->transform().position().y, p->transform().position().y, 1e-5f);
    EXPECT_LT(p->transform().position().y, kEntrance.y + 2.5f);
    // The ten frames stepped above belong to the ride and are added back. The check below allows
    // 2.5 frames of difference, for the frames on which the ride starts and ends.
    const int frames = 10 + site.RideFrames(p);
    EXPECT_NEAR(float(frames) / 60.0f, seconds, 2.5f / 60.0f);
    EXPECT_FALSE(site.Riding(p));
    EXPECT_FALSE(p->rb->isKinematic);
    // The landing height is 1.5 less 0.25 a layer, -28.5 at 120 layers, and a quarter unit back
    // from the entrance.
    const glm::vec3 want{kEntrance.x, 1.5f - 0.25f * float(layers), kEntrance.z - 0.25f};
    EXPECT_NEAR(glm::distance(p->transform().position(), want), 0, 1e-4f);
    // The platform may last until the frame after the landing.
    site.s.Frame();
    EXPECT_EQ(PlaneOf(p), nullptr);
    // Landed clear of both stations: no second ride.
    site.s.Frames(5);
    EXPECT_FALSE(site.Riding(p));
    EXPECT_NEAR(glm::distance(p->transform().position(), want), 0, 1e-4f);
  }
}

TEST(Elevator, PlayerRidesUpToTheRim) {
  for (auto [layers, seconds] : {std::pair{0, 0.5f}, {120, 2.5f}}) {
    SCOPED_TRACE(layers);
    Site site(layers);
    // Read after Site's first frame, so this is the exit already lowered to the floor.
    const glm::vec3 exit = site.lift.exit->transform().position();
    Player* p = site.Spawn(false, exit + glm::vec3(0, -0.3f, 1));
    // Shown on purpose, so that the check below proves that boarding puts it away.
    p->shovel->SetActive(true);
    site.s.Frame();
    ASSERT_TRUE(site.Riding(p));
    EXPECT_FALSE(p->shovel->activeSelf());
    EXPECT_NEAR(glm::distance(p->transform().position(), exit + glm::vec3(0, 1, 0)), 0, 1e-4f);
    const int frames = site.RideFrames(p);
    EXPECT_NEAR(float(frames) / 60.0f, seconds, 2.5f / 60.0f);
    // The ride ends at the rim's height whatever the depth, 1.5 further along +z than the exit,
    // clear of the shaft.
    EXPECT_NEAR(glm::distance(p->transform().position(), glm::vec3(exit.x, 1.5f, exit.z + 1.5f)), 0,
                1e-4f);
    EXPECT_FALSE(p->rb->isKinematic);
  }
}

// The DOWN button takes the player from anywhere on the rim of his mine down
// the elevator to the floor where he digs; on the floor already, he stays.
TEST(Elevator, TheDownButtonTakesThePlayerToTheFloor) {
  constexpr int kLayers = 120;
  const float floor = 1.5f - 0.25f * float(kLayers);
  struct Case {
    glm::vec3 at;
    bool rides;
  };
  // Both places are far from the stations to the side, so only the button can start a ride; they
  // differ in height alone, rim or floor.
  for (Case c : {Case{{-3, 1.5f, -2}, true}, Case{{-3, floor, -2}, false}}) {
    SCOPED_TRACE(c.at.y);
    Site site(kLayers);
    Player* p = site.Spawn(false, c.at);
    site.s.Frame();
    ASSERT_FALSE(site.Riding(p));
    EventManager::Instance().DispatchEvent({EEventType::LevelTurnDown, std::any{}});
    EventManager::Instance().Update();
    // No frame is stepped between the event and this check, so handling the event must itself
    // start the ride.
    EXPECT_EQ(site.Riding(p), c.rides);
    if (!c.rides) continue;
    site.RideFrames(p);
    ASSERT_FALSE(site.Riding(p));
    const glm::vec3 want{kEntrance.x, floor, kEntrance.z - 0.25f};
    EXPECT_NEAR(glm::distance(p->transform().position(), want), 0, 1e-4f);
  }
}

// A station takes the player who overlaps it unless he is walking elsewhere
// (the stick more than 60 degrees off the way to its middle): a miner
// digging beside the exit, or landing beside it off a worker's shoulder,
// stays in the pit.
TEST(Elevator, PlayerWalkingPastAStationIsNotTaken) {
  struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec2 stick;  // UI units from the stick's centre; zero: at rest
    bool rides;
  };
  // Each volume's middle lies 1 further along +z than its station.
  const Case cases[] = {
      {"at rest on the exit", kAtExit, {0, 0}, true},
      {"walking into the exit", kAtExit + glm::vec3(0, 0, -0.25f), {0, 60}, true},
      {"walking into the exit at an angle", kAtExit + glm::vec3(0, 0, -0.25f), {50, 60}, true},
      {"walking along the exit", kAtExit + glm::vec3(0, 0, -0.25f), {60, 0}, false},
      {"walking away from the exit", kAtExit + glm::vec3(0, 0, -0.25f), {0, -60}, false},
      {"walking into the entrance", kAtEntrance + glm::vec3(0, 0, -0.25f), {0, 60}, true},
      {"walking past the entrance", kAtEntrance + glm::vec3(0, 0, -0.25f), {-60, 10}, false},
  };
  // From 0.25 before the middle the way to it is straight along +z. The stick at {50, 60} is about
  // 40 degrees off that and still rides; {-60, 10} is about 80 degrees off and {60, 0} is 90, so
  // both pass by.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    Player* p = site.Spawn(false, c.at);
    if (glm::length(c.stick) > 0) site.Hold(c.stick);
    site.s.Frame();
    EXPECT_EQ(site.Riding(p), c.rides);
  }
}

// A worker in a state other than MoveToLadder passes through both stations.
TEST(Elevator, WorkersRideOnlyOnTheirWayToTheLadder) {
  for (EBehaviourState state :
       {EBehaviourState::LadderUp, EBehaviourState::LadderDown, EBehaviourState::Mining,
        EBehaviourState::MoveToBuilding, EBehaviourState::Building}) {
    SCOPED_TRACE(EBehaviourStateName(state));
    for (glm::vec3 at : {kAtEntrance, kAtExit}) {
      Site site;
      Player* w = site.Spawn(true, at);
      w->curState = state;
      site.s.Frame();
      // Its own behaviour would move on from most states; keep it in this one.
      w->SetEnabled(false);
      w->curState = state;
      // Taken after the first frame, during which the worker's own behaviour could still move it;
      // from here on only a station could.
      const glm::vec3 was = w->transform().position();
      site.s.Frames(3);
      // Riding() would be true here, as the test itself has switched the behaviour off, so the
      // platform, the body and the position tell instead.
      EXPECT_EQ(PlaneOf(w), nullptr);
      EXPECT_FALSE(w->rb->isKinematic);
      EXPECT_EQ(w->transform().position(), was);
    }
  }
}

TEST(Elevator, WorkerRidesDownAndStartsMining) {
  for (int layers : {0, 120}) {
    SCOPED_TRACE(layers);
    Site site(layers);
    Player* w = site.Spawn(true, kAtEntrance);
    w->curState = EBehaviourState::MoveToLadder;
    // Turned away on purpose: boarding has to set the rotation straight, which a worker already
    // facing forward would not show.
    w->transform().SetLocalEulerAngles({0, 90, 0});
    site.s.Frames(2);
    ASSERT_FALSE(w->enabled());
    EXPECT_FALSE(w->agent->enabled());
    EXPECT_TRUE(w->rb->isKinematic);
    EXPECT_NEAR(glm::angle(w->transform().localRotation()), 0, 1e-4f);
    EXPECT_NEAR(glm::angle(w->transform().GetChild(0)->localRotation()), 0, 1e-4f);
    ASSERT_NE(PlaneOf(w), nullptr);
    EXPECT_EQ(w->curState, EBehaviourState::MoveToLadder);  // until the ride completes
    const int frames = site.RideFrames(w);
    EXPECT_NEAR(float(frames) / 60.0f, ElevatorRideTime(layers), 2.5f / 60.0f);
    EXPECT_EQ(w->curState, EBehaviourState::Mining);
    EXPECT_FALSE(w->agent->enabled());
    EXPECT_FALSE(w->rb->isKinematic);
    // Workers land 0.75 back from the entrance, against a player's 0.25.
    const glm::vec3 want{kEntrance.x, 1.5f - 0.25f * float(layers), kEntrance.z - 0.75f};
    EXPECT_NEAR(glm::distance(w->transform().position(), want), 0, 1e-4f);
  }
}

TEST(Elevator, WorkerRidesUpForThreeSecondsAndWalksToTheStructure) {
  Site site(120);
  engine::GameObject* g = site.s.world().CreateObject("Structures", &site.level->transform());
  engine::GameObject* shed = site.s.world().CreateObject("Shed", &g->transform());
  shed->transform().SetPosition({-2, 1, 8});
  engine::GameObject* area = site.s.world().CreateObject("Area", &shed->transform());
  // Kept apart from the shed's own position, so that the check of the destination shows that the
  // worker heads for the area and not the shed.
  area->transform().SetPosition({-2, 1, 6.5f});
  Structure* st = shed->AddComponent<Structure>();
  StructureGroup* group = g->AddComponent<StructureGroup>();
  site.level->structureGroup = group;
  site.s.Frame();
  // Chosen after the group has had its first frame, so that nothing done in that frame can replace
  // it.
  group->currentStructure = st;

  const glm::vec3 exit = site.lift.exit->transform().position();
  Player* w = site.Spawn(true, exit + glm::vec3(0, -0.3f, 1), /*grade=*/3);
  w->curState = EBehaviourState::MoveToLadder;
  // Boarding may take a few frames; the loop stops on the first one that takes the worker, so the
  // position checked next is the start of the ride.
  for (int i = 0; i < 5 && w->enabled(); ++i) site.s.Frame();
  ASSERT_FALSE(w->enabled());
  EXPECT_NEAR(glm::distance(w->transform().position(), exit + glm::vec3(0, 1, 0)), 0, 1e-4f);
  const int frames = site.RideFrames(w);
  EXPECT_NEAR(float(frames) / 60.0f, 3.0f, 2.5f / 60.0f);  // not the player's 2.5 s
  EXPECT_EQ(w->curState, EBehaviourState::MoveToBuilding);
  EXPECT_FALSE(w->rb->isKinematic);
  EXPECT_TRUE(w->agent->enabled());
  EXPECT_TRUE(w->animator->IsName("Walk"));
  EXPECT_NEAR(glm::distance(w->destinationPosition, area->transform().position()), 0, 1e-5f);
  EXPECT_FLOAT_EQ(w->agent->speed, w->curAttribute.curMoveSpeed);
  // A worker steps off 1.0 beyond the exit, where a player goes 1.5. Only z is compared, since it
  // is already walking.
  EXPECT_NEAR(w->transform().position().z, exit.z + 1.0f, 1e-4f);
}

}  // namespace
