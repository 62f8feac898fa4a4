// One physics step of a mining scene: characters walking with the mover,
// static blocks (a solid floor and a layer of trigger blocks above it) and
// dynamic items, at the scene's size (x1) and at four times its counts (x4).
// Each iteration is one frame holding exactly one fixed step: every character
// moves once, then the simulation steps and delivers the callbacks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"

namespace {

using engine::GameObject;

// Walks in a slowly turning direction, pressed to the ground like the game's
// characters, and counts the triggers it stands in.
class Walker : public engine::Component {
 public:
  engine::CharacterMover* mover = nullptr;
  float heading = 0.0f;
  long stays = 0;
  void OnUpdate() override {
    heading += 0.05f;
    float s = 3.0f * 0.02f;
    mover->Move({std::cos(heading) * s, -20.0f * s, std::sin(heading) * s});
  }
  void OnOverlapStay(engine::Collider&) override { ++stays; }
};

// Counts the characters passing through a block.
class Block : public engine::Component {
 public:
  long stays = 0;
  void OnOverlapStay(engine::Collider&) override { ++stays; }
};

struct Scene {
  int characters, solids, triggers, items;
};

Scene SceneAt(int scale) {
  return {20 * scale, 270 * scale, 130 * scale, 100 * scale};
}

GameObject* BoxAt(engine::World& w, glm::vec3 p, glm::vec3 size, bool trigger) {
  GameObject* o = w.CreateObject("Block");
  o->transform().SetPosition(p);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->size = size;
  box->isTrigger = trigger;
  if (trigger) o->AddComponent<Block>();
  return o;
}

void Build(engine::World& w, const Scene& s) {
  // Solid unit blocks in a square floor, top face at y = 0; trigger blocks in
  // a square on top of its middle.
  int side = static_cast<int>(std::ceil(std::sqrt(double(s.solids))));
  float half = side * 0.5f;
  for (int i = 0; i < s.solids; ++i)
    BoxAt(w, {i % side - half + 0.5f, -0.5f, i / side - half + 0.5f}, {1, 1, 1}, false);
  int tside = static_cast<int>(std::ceil(std::sqrt(double(s.triggers))));
  float thalf = tside * 0.5f;
  for (int i = 0; i < s.triggers; ++i)
    BoxAt(w, {i % tside - thalf + 0.5f, 0.5f, i / tside - thalf + 0.5f}, {1, 1, 1}, true);
  for (int i = 0; i < s.characters; ++i) {
    GameObject* o = w.CreateObject("Character");
    o->tag = "Worker";
    o->transform().SetPosition({engine::Random::Range(-half + 1, half - 1), 0.1f,
                                engine::Random::Range(-half + 1, half - 1)});
    auto* m = o->AddComponent<engine::CharacterMover>();
    m->center = {0, 0.6f, 0};
    m->radius = 0.3f;
    m->height = 1.2f;
    o->AddComponent<engine::Rigidbody>();
    auto* walker = o->AddComponent<Walker>();
    walker->mover = m;
    walker->heading = engine::Random::Range(0.0f, 6.28f);
  }
  for (int i = 0; i < s.items; ++i) {
    GameObject* o = w.CreateObject("Item");
    o->transform().SetPosition({engine::Random::Range(-half + 1, half - 1),
                                engine::Random::Range(0.5f, 3.0f),
                                engine::Random::Range(-half + 1, half - 1)});
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->size = {0.3f, 0.3f, 0.3f};
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->mass = 0.2f;
    rb->AddForce({0, engine::Random::Range(1.5f, 3.5f) * 0.2f, 0}, engine::ForceMode::Impulse);
  }
}

// The timed step in a function of its own, for callgrind's
// --toggle-collect='*TimedPhysicsStep*'.
[[gnu::noinline]] void TimedPhysicsStep(engine::World& world) {
  world.Step(0.02f);
}

void BM_PhysicsStep(benchmark::State& state) {
  engine::Random::InitState(7);
  auto world = std::make_unique<engine::World>();
  world->MakeCurrent();
  Scene s = SceneAt(static_cast<int>(state.range(0)));
  Build(*world, s);
  // Let the items land and settle as they would in play (bodies at rest fall
  // asleep after two seconds).
  for (int i = 0; i < 500; ++i) world->Step(0.02f);
  for (auto _ : state) TimedPhysicsStep(*world);
  auto& physics = world->System<engine::PhysicsWorld>();
  // Most of the step's work is the awake items' contacts, and how many stay
  // awake (pushed by the characters) is the scene's own chance.
  int awake = 0;
  for (GameObject* r : world->roots())
    if (r->name == "Item") awake += !r->GetComponent<engine::Rigidbody>()->IsSleeping();
  state.counters["awakeItems"] = double(awake);
  state.counters["colliders"] = double(physics.colliderCount());
  state.counters["bodies"] = double(physics.bodyCount());
  state.counters["pairsInProgress"] = double(physics.overlapPairCount());

  state.SetLabel("per step: " + std::to_string(s.characters) + " characters, " +
                 std::to_string(s.solids + s.triggers) + " static blocks (" +
                 std::to_string(s.triggers) + " triggers), " + std::to_string(s.items) +
                 " dynamic items");
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The same scene with every item kept awake: the worst case of the step.
void BM_PhysicsStepAwake(benchmark::State& state) {
  engine::Random::InitState(7);
  auto world = std::make_unique<engine::World>();
  world->MakeCurrent();
  Build(*world, SceneAt(static_cast<int>(state.range(0))));
  std::vector<engine::Rigidbody*> items;
  for (GameObject* r : world->roots())
    if (r->name == "Item") items.push_back(r->GetComponent<engine::Rigidbody>());
  for (int i = 0; i < 500; ++i) world->Step(0.02f);
  int n = 0;
  for (auto _ : state) {
    // A small hop every half second keeps every item simulating.
    if (++n % 25 == 0)
      for (auto* rb : items) rb->AddForce({0, 0.3f, 0}, engine::ForceMode::VelocityChange);
    world->Step(0.02f);
  }
}
BENCHMARK(BM_PhysicsStepAwake)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A ray cast down through the scene with a layer mask, as a pick would do.
void BM_Raycast(benchmark::State& state) {
  engine::Random::InitState(7);
  auto world = std::make_unique<engine::World>();
  world->MakeCurrent();
  Build(*world, SceneAt(static_cast<int>(state.range(0))));
  for (int i = 0; i < 10; ++i) world->Step(0.02f);
  engine::RaycastHit hit;
  long hits = 0;
  float x = 0;
  for (auto _ : state) {
    x = x > 5 ? -5 : x + 0.37f;
    hits += engine::Physics::Raycast({x, 20, x * 0.5f}, {0.1f, -1, 0}, 100, 1u, &hit);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Raycast)->Arg(1)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
