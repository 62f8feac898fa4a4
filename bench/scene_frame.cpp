// Frame cost of the scene loop: a frame visits only components that have a
// per-frame hook, so 10,000 objects of which 500 update should cost about as
// much as the 500 alone.
#include <benchmark/benchmark.h>

#include "platform/scene/scene.h"

namespace {

class Ticker : public engine::Component {
 public:
  float acc = 0;
  void OnUpdate() override { acc += 1.0f; }
};

class Inert : public engine::Component {
 public:
  int value = 0;
};

void Populate(engine::World& w, int objects, int tickers) {
  for (int i = 0; i < objects; ++i) {
    engine::GameObject* o = w.CreateObject("o");
    if (i < tickers) {
      o->AddComponent<Ticker>();
    } else {
      o->AddComponent<Inert>();
    }
  }
  w.Step(1.0f / 60);  // first-frame hooks
}

void BM_Frame(benchmark::State& state) {
  engine::World w;
  w.MakeCurrent();
  Populate(w, int(state.range(0)), int(state.range(1)));
  for (auto _ : state) w.Step(1.0f / 60);
  state.counters["objects"] = double(state.range(0));
  state.counters["updating"] = double(state.range(1));
}
BENCHMARK(BM_Frame)
    ->Args({500, 500})
    ->Args({10000, 500})
    ->Args({10000, 5000})
    ->Unit(benchmark::kMicrosecond);

void BM_CloneTemplate(benchmark::State& state) {
  engine::World w;
  w.MakeCurrent();
  engine::GameObject* root = w.CreateObject("root");
  for (int i = 0; i < 20; ++i) w.CreateObject("child", &root->transform())->AddComponent<Inert>();
  for (auto _ : state) {
    engine::GameObject* c = w.Instantiate(root);
    w.Destroy(c);
    w.Step(0);
  }
}
BENCHMARK(BM_CloneTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
