// Navigation costs: baking one level's mesh (done at level set-up and when a
// level is rebuilt, so it must fit in a frame), planning a path, and one
// frame of walking agents.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/navigation/navigation.h"
#include "platform/scene/scene.h"

namespace {

// A surface ring around a pit, like a level's rim: four floor slabs around a
// square hole, with scattered obstacles (buildings, props) on them.
engine::GameObject* BuildLevel(engine::World& w, float size, int obstacles) {
  engine::GameObject* root = w.CreateObject("Level");
  const float pit = size * 0.3f;
  const float half = size * 0.5f;
  const float band = half - pit * 0.5f;
  auto slab = [&](glm::vec3 center, glm::vec3 extent) {
    engine::GameObject* o = w.CreateObject("Floor", &root->transform());
    o->transform().SetPosition(center);
    o->AddComponent<engine::NavSurface>()->size = extent;
  };
  slab({0, -0.5f, half - band * 0.5f}, {size, 1, band});
  slab({0, -0.5f, -half + band * 0.5f}, {size, 1, band});
  slab({half - band * 0.5f, -0.5f, 0}, {band, 1, pit});
  slab({-half + band * 0.5f, -0.5f, 0}, {band, 1, pit});
  for (int i = 0; i < obstacles; ++i) {
    // Spread along the rim, clear of the pit.
    const float a = 6.2831853f * float(i) / float(obstacles);
    const float r = pit * 0.5f + band * (0.3f + 0.4f * float(i % 3) / 2.0f);
    engine::GameObject* o = w.CreateObject("Prop", &root->transform());
    o->transform().SetPosition({r * std::cos(a) * 1.2f, 1, r * std::sin(a) * 1.2f});
    o->transform().SetLocalEulerAngles({0, float(i * 37 % 90), 0});
    o->AddComponent<engine::NavObstacle>()->size = {1.5f, 2, 1.0f + float(i % 4) * 0.5f};
  }
  return root;
}

void BM_Bake(benchmark::State& state) {
  engine::World w;
  w.MakeCurrent();
  const float size = float(state.range(0));
  engine::GameObject* level = BuildLevel(w, size, int(state.range(1)));
  for (auto _ : state) {
    if (!engine::NavMesh::Bake(*level)) state.SkipWithError("bake failed");
  }
  state.counters["area_m2"] = double(size * size);
  state.counters["obstacles"] = double(state.range(1));
}
// 30 m is about one level; 60 m and 120 m show how the cost grows with area.
BENCHMARK(BM_Bake)->Args({30, 20})->Args({60, 40})->Args({120, 80})->Unit(benchmark::kMillisecond);

void BM_Plan(benchmark::State& state) {
  engine::World w;
  w.MakeCurrent();
  engine::GameObject* level = BuildLevel(w, 30, 20);
  engine::NavMesh::Bake(*level);
  std::vector<glm::vec3> corners;
  int i = 0;
  for (auto _ : state) {
    // Across the pit, from one side of the rim to the other.
    const float s = (i++ % 2) ? 1.0f : -1.0f;
    benchmark::DoNotOptimize(
        engine::NavMesh::CalculatePath({-13 * s, 0, -12}, {13 * s, 0, 12}, &corners));
  }
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMicrosecond);

// One frame with `n` agents walking around the rim.
void BM_AgentsFrame(benchmark::State& state) {
  engine::World w;
  w.MakeCurrent();
  engine::GameObject* level = BuildLevel(w, 30, 20);
  engine::NavMesh::Bake(*level);
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    engine::GameObject* o = w.CreateObject("Worker");
    o->transform().SetPosition({-13.0f + float(i % 10) * 0.5f, 0, -13.0f + float(i / 10) * 0.5f});
    auto* a = o->AddComponent<engine::NavAgent>();
    a->speed = 2.0f;
    agents.push_back(a);
  }
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 300 == 0) {
      state.PauseTiming();
      for (size_t i = 0; i < agents.size(); ++i) {
        const float s = ((frame / 300 + int(i)) % 2) ? 1.0f : -1.0f;
        agents[i]->SetDestination({13 * s, 0, 13 * s});
      }
      state.ResumeTiming();
    }
    w.Step(1.0f / 60);
  }
  state.counters["agents"] = double(state.range(0));
}
BENCHMARK(BM_AgentsFrame)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
