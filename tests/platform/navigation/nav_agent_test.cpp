// Navigation: baking a level's boxes into a mesh and agents walking it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/navigation/navigation.h"
#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::NavAgent;
using testing_support::TestWorld;
namespace NavMesh = engine::NavMesh;

namespace {

constexpr float kDt = 1.0f / 60.0f;

GameObject* AddBox(engine::World& w, GameObject* root, const char* name, glm::vec3 center,
                   glm::vec3 size, bool obstacle) {
  GameObject* o = w.CreateObject(name, &root->transform());
  o->transform().SetPosition(center);
  if (obstacle) {
    o->AddComponent<engine::NavObstacle>()->size = size;
  } else {
    o->AddComponent<engine::NavSurface>()->size = size;
  }
  return o;
}

// A 20 x 20 floor whose top is at y = 0, split across the middle by a wall
// from x = -6 to 6 (z from -0.5 to 0.5).
struct Level {
  GameObject* root;
  explicit Level(engine::World& w, bool wall = true) {
    root = w.CreateObject("Level");
    AddBox(w, root, "Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
    if (wall) AddBox(w, root, "Wall", {0, 1, 0}, {12, 2, 1}, true);
  }
};

NavAgent* MakeAgent(engine::World& w, glm::vec3 at, float speed) {
  GameObject* o = w.CreateObject("Worker");
  o->transform().SetPosition(at);
  auto* a = o->AddComponent<NavAgent>();
  a->speed = speed;
  return a;
}

bool InsideWall(glm::vec3 p) {
  return std::fabs(p.x) < 6.0f && std::fabs(p.z) < 0.5f;
}

}  // namespace

// The agent goes round the wall end, never through it, arrives, and covers
// its path at its speed.
TEST(NavAgent, WalksAroundAnObstacleToItsDestinationAtItsSpeed) {
  TestWorld w(kDt);
  Level level(w.world());
  ASSERT_TRUE(NavMesh::Bake(*level.root));
  NavAgent* a = MakeAgent(w.world(), {0, 0, -5}, 3.0f);
  ASSERT_TRUE(a->SetDestination({0, 0, 5}));
  EXPECT_TRUE(a->hasPath());
  const float pathLength = a->remainingDistance();
  // Round a wall end at x = +-6 plus clearance: about 2 x sqrt(6.3^2 + 5^2).
  EXPECT_GT(pathLength, 15.5f);
  EXPECT_LT(pathLength, 17.5f);

  int frames = 0;
  float travelled = 0;
  glm::vec3 last = a->transform().position();
  while (a->hasPath() && frames < 2000) {
    w.Frame();
    ++frames;
    const glm::vec3 p = a->transform().position();
    ASSERT_FALSE(InsideWall(p)) << "at frame " << frames;
    const float step = glm::distance(p, last);
    EXPECT_LE(step, 3.0f * kDt + 1e-4f);
    travelled += step;
    last = p;
  }
  ASSERT_FALSE(a->hasPath());
  const glm::vec3 end = a->transform().position();
  EXPECT_NEAR(end.x, 0.0f, 0.05f);
  EXPECT_NEAR(end.z, 5.0f, 0.05f);
  EXPECT_NEAR(travelled, pathLength, 0.05f);
  EXPECT_NEAR(frames * kDt, pathLength / 3.0f, 2 * kDt) << "walked at its speed";
  EXPECT_FLOAT_EQ(a->remainingDistance(), 0.0f);
  w.Frames(10);
  EXPECT_EQ(a->transform().position(), end) << "stays at the destination";
}

// A destination off the mesh, inside an obstacle or on an island out of reach
// leads to the reachable point nearest it, and the agent stops there.
TEST(NavAgent, UnreachableDestinationEndsAtTheNearestReachablePoint) {
  struct Case {
    const char* name;
    glm::vec3 target;
    glm::vec3 expect;  // x and z compared
    float tol;
  };
  const std::vector<Case> cases = {
      // Beyond the floor's edge at x = -10 (less the agent's clearance).
      {"off the edge", {-30, 0, -5}, {-9.7f, 0, -5}, 0.2f},
      // Inside the wall, nearer its north face: round the wall to that face.
      {"inside the wall", {0, 1, 0.2f}, {0, 0, 0.85f}, 0.2f},
      // On the island east of a gap, unreachable from the main floor.
      {"island", {8, 0, -5}, {4.7f, 0, -5}, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w(kDt);
    GameObject* root = w->CreateObject("Level");
    AddBox(w.world(), root, "Floor", {-2.5f, -0.5f, 0}, {15, 1, 20}, false);  // x -10..5
    AddBox(w.world(), root, "Island", {8.5f, -0.5f, 0}, {3, 1, 20}, false);   // x 7..10
    AddBox(w.world(), root, "Wall", {0, 1, 0}, {6, 2, 1}, true);
    ASSERT_TRUE(NavMesh::Bake(*root));
    NavAgent* a = MakeAgent(w.world(), {-2, 0, -5}, 4.0f);
    ASSERT_TRUE(a->SetDestination(c.target));
    EXPECT_NEAR(a->destination().x, c.expect.x, c.tol);
    EXPECT_NEAR(a->destination().z, c.expect.z, c.tol);
    w.Run(8.0f);
    EXPECT_FALSE(a->hasPath());
    const glm::vec3 p = a->transform().position();
    EXPECT_NEAR(p.x, c.expect.x, c.tol);
    EXPECT_NEAR(p.z, c.expect.z, c.tol);
  }
}

// The object stands on the surface: at the box's exact top plus the base
// offset, not at the voxel approximation of it.
TEST(NavAgent, KeepsItsObjectOnTheSurfaceAtItsBaseOffset) {
  TestWorld w(kDt);
  GameObject* root = w->CreateObject("Level");
  AddBox(w.world(), root, "Low", {0, -0.5f, 0}, {10, 1, 10}, false);   // top y 0
  AddBox(w.world(), root, "Step", {8, -0.33f, 0}, {6, 1, 10}, false);  // top y 0.17
  ASSERT_TRUE(NavMesh::Bake(*root));
  NavAgent* a = MakeAgent(w.world(), {-3, 2, 0}, 2.0f);
  a->baseOffset = 1.0f;
  ASSERT_TRUE(a->SetDestination({10, 0, 0}));
  bool sawLow = false, sawStep = false;
  while (a->hasPath() && w->time().frameCount < 2000) {
    w.Frame();
    const glm::vec3 p = a->transform().position();
    if (p.x < 4.5f) {
      EXPECT_NEAR(p.y, 1.0f, 1e-4f) << "x " << p.x;
      sawLow = true;
    } else if (p.x > 5.5f) {
      EXPECT_NEAR(p.y, 1.17f, 1e-4f) << "x " << p.x;
      sawStep = true;
    }
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawStep);
  EXPECT_NEAR(a->transform().position().x, 10.0f, 0.05f);
}

TEST(NavAgent, StopsAtItsStoppingDistanceAndFacesWhereItWalks) {
  TestWorld w(kDt);
  Level level(w.world(), false);
  ASSERT_TRUE(NavMesh::Bake(*level.root));
  NavAgent* a = MakeAgent(w.world(), {0, 0, 0}, 5.0f);
  a->stoppingDistance = 1.5f;
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  w.Run(3.0f);
  EXPECT_FALSE(a->hasPath());
  EXPECT_NEAR(a->transform().position().x, 4.5f, 0.02f);
  const glm::vec3 f = a->transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-3f);
  EXPECT_NEAR(f.y, 0.0f, 1e-3f);
}

// Switching the agent off drops its path, and a pause keeps it; an object
// moved by something else mid-walk still reaches its destination.
TEST(NavAgent, DisablePauseAndOutsideMoves) {
  TestWorld w(kDt);
  Level level(w.world());
  ASSERT_TRUE(NavMesh::Bake(*level.root));
  NavAgent* a = MakeAgent(w.world(), {-8, 0, -5}, 4.0f);
  ASSERT_TRUE(a->SetDestination({-8, 0, 5}));
  w.Run(0.5f);
  a->isStopped = true;
  const glm::vec3 held = a->transform().position();
  w.Run(1.0f);
  EXPECT_EQ(a->transform().position(), held);
  EXPECT_TRUE(a->hasPath());
  EXPECT_EQ(a->velocity(), glm::vec3(0.0f));
  a->isStopped = false;

  // Pushed to the far side of the wall's east end: the agent plans anew.
  a->transform().SetPosition({8, 0, -3});
  w.Run(8.0f);
  EXPECT_NEAR(a->transform().position().x, -8.0f, 0.05f);
  EXPECT_NEAR(a->transform().position().z, 5.0f, 0.05f);

  ASSERT_TRUE(a->SetDestination({8, 0, 5}));
  w.Run(0.5f);
  a->SetEnabled(false);
  EXPECT_FALSE(a->hasPath());
  const glm::vec3 stopped = a->transform().position();
  a->SetEnabled(true);
  w.Run(1.0f);
  EXPECT_EQ(a->transform().position(), stopped) << "no path until a new destination";
}

TEST(NavAgent, NoMeshOrFarFromItMeansNoPath) {
  TestWorld w(kDt);
  NavAgent* a = MakeAgent(w.world(), {0, 0, 0}, 3.0f);
  EXPECT_FALSE(NavMesh::HasMesh());
  EXPECT_FALSE(a->SetDestination({5, 0, 5}));
  EXPECT_FALSE(a->hasPath());

  Level level(w.world());
  ASSERT_TRUE(NavMesh::Bake(*level.root));
  a->transform().SetPosition({0, 50, -5});  // high above the floor
  EXPECT_FALSE(a->SetDestination({5, 0, 5}));
  w.Frames(3);
  EXPECT_EQ(a->transform().position(), glm::vec3(0, 50, -5));
  EXPECT_TRUE(a->Warp({0, 50, -5}) == false);
  EXPECT_TRUE(a->Warp({0, 1, -5}));
  EXPECT_NEAR(a->transform().position().y, 0.0f, 1e-4f);
  EXPECT_TRUE(a->SetDestination({5, 0, 5}));
}

// Baking a root again replaces its mesh (an opened wall is walked through);
// destroying the root takes its mesh away; each level's agents use the mesh
// under them.
TEST(NavMesh, RebakeReplacesAndRootsOwnTheirMeshes) {
  TestWorld w(kDt);
  Level level(w.world());
  ASSERT_TRUE(NavMesh::Bake(*level.root));
  std::vector<glm::vec3> corners;
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, &corners));
  EXPECT_GT(corners.size(), 2u);
  EXPECT_GT(NavMesh::lastBakeSeconds(), 0.0);

  level.root->transform().Find("Wall")->gameObject().SetActive(false);
  ASSERT_TRUE(NavMesh::Bake(*level.root));
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, &corners));
  EXPECT_EQ(corners.size(), 2u) << "straight through where the wall was";

  // A second level far away has its own mesh.
  GameObject* other = w->CreateObject("Level2");
  other->transform().SetPosition({100, 0, 0});
  AddBox(w.world(), other, "Floor", {100, -0.5f, 0}, {10, 1, 10}, false);
  ASSERT_TRUE(NavMesh::Bake(*other));
  NavAgent* a = MakeAgent(w.world(), {100, 0, 0}, 3.0f);
  ASSERT_TRUE(a->SetDestination({103, 0, 3}));
  EXPECT_NEAR(a->destination().x, 103.0f, 0.05f);

  engine::Destroy(level.root);
  w.Frame();
  glm::vec3 p;
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -5}, 2.0f, &p));
  EXPECT_TRUE(NavMesh::SamplePosition({100, 0.5f, 0}, 2.0f, &p));
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);

  NavMesh::Clear(*other);
  EXPECT_FALSE(NavMesh::HasMesh());
}

TEST(NavMesh, BakeWithoutSurfacesFails) {
  TestWorld w(kDt);
  GameObject* root = w->CreateObject("Empty");
  AddBox(w.world(), root, "Rock", {0, 0, 0}, {2, 2, 2}, true);
  EXPECT_FALSE(NavMesh::Bake(*root));
  EXPECT_FALSE(NavMesh::HasMesh());
}

TEST(NavAgent, PrefabDataSetsItsFields) {
  TestWorld w(kDt);
  GameObject* o = w->SpawnFromJson(engine::Json::parse(R"({"name": "Level",
      "children": [{"name": "Floor", "position": [0, -0.5, 0],
                    "components": [{"type": "NavSurface", "size": [8, 1, 8]}]},
                   {"name": "Rock", "components": [{"type": "NavObstacle",
                    "center": [0, 1, 0], "size": [1, 2, 1]}]},
                   {"name": "Worker", "position": [-2, 0, 0],
                    "components": [{"type": "NavAgent", "speed": 2.5,
                    "stoppingDistance": 0.5, "baseOffset": 0.25}]}]})"));
  ASSERT_TRUE(NavMesh::Bake(*o));
  auto* a = o->GetComponentInChildren<NavAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
  EXPECT_FLOAT_EQ(a->stoppingDistance, 0.5f);
  ASSERT_TRUE(a->SetDestination({2, 0, 0}));
  w.Run(5.0f);
  EXPECT_NEAR(glm::distance(a->transform().position(), glm::vec3(2, 0.25f, 0)), 0.5f, 0.02f);
}

// A level made of data alone gets its mesh when an agent first needs one; a
// level switched on later is added to it, and its agents find their way too.
TEST(NavMesh, SurfacesWithoutAnExplicitBakeAreBakedOnFirstNeed) {
  TestWorld w(kDt);
  GameObject* levels = w->CreateObject("Level");
  GameObject* first = w->CreateObject("Level1", &levels->transform());
  AddBox(w.world(), first, "Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
  GameObject* second = w->CreateObject("Level2", &levels->transform());
  AddBox(w.world(), second, "Floor", {100, -0.5f, 0}, {10, 1, 10}, false);
  second->SetActive(false);

  NavAgent* a = MakeAgent(w.world(), {0, 0, 0}, 3.0f);
  EXPECT_FALSE(NavMesh::HasMesh());
  ASSERT_TRUE(a->SetDestination({3, 0, 3}));
  EXPECT_NEAR(a->destination().x, 3.0f, 0.05f);

  second->SetActive(true);
  NavAgent* b = MakeAgent(w.world(), {100, 0, 0}, 3.0f);
  ASSERT_TRUE(b->SetDestination({103, 0, -3}));
  EXPECT_NEAR(b->destination().z, -3.0f, 0.05f);
  ASSERT_TRUE(a->SetDestination({-3, 0, 3}));
  w.Run(3.0f);
  EXPECT_NEAR(a->transform().position().x, -3.0f, 0.05f);
  EXPECT_NEAR(b->transform().position().x, 103.0f, 0.05f);
}
