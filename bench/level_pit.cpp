// The first level headless: the cost of a frame of the game scene with a full
// pit (two layers of blocks, the current one all triggers), of a frame while
// the player walks through the blocks digging, and of one deepening of the
// pit (a layer cloned and its blocks burying their items on their first frame),
// with the worst round and the bodies left in the simulation at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <string>

#include "characters/player.h"
#include "core/game_manager.h"
#include "drives/player_control.h"
#include "game_session.h"
#include "items/prop.h"
#include "level/dirt_effect.h"
#include "level/level1.h"
#include "platform/physics/physics.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

using bench::CpuMs;
using bench::kDt;

// The game scene with an empty save folder, a few frames in.
struct Game {
  engine::World world;
  bench::SaveFolder data{"level"};
  Game() {
    bench::LoadGameScene(world, data, 1);
    Frames(10);
  }
  void Frames(int n) { bench::Frames(world, n); }
  Level1* level() { return world.FindComponent<Level1>(); }
};

void BM_PitFrameIdle(benchmark::State& state) {
  Game g;
  for (auto _ : state) g.Frames(1);
  state.counters["blocks"] = double(g.level()->curMineralLayer->transform().childCount());
}
BENCHMARK(BM_PitFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_PitFrameDigging(benchmark::State& state) {
  Game g;
  engine::GameObject* player = g.world.FindWithTag("Player");
  Player* p = player->GetComponent<Player>();
  // Back and forth across the pit; each pass restarts at the landing.
  int frame = 0;
  for (auto _ : state) {
    if (frame % 150 == 0)
      player->transform().SetPosition({-2.2f + 0.45f * float((frame / 150) % 10), 0, -3});
    PlayerControl::Move(*p, {0, 1, 0});
    g.Frames(1);
    ++frame;
  }
  state.counters["blocksLeft"] = double(g.level()->curMineralLayer->transform().childCount());
}
BENCHMARK(BM_PitFrameDigging)->Unit(benchmark::kMicrosecond);

// Each round deepens the pit once and times that frame and the next; with
// `loose` free items already lying in the pit, the way a player leaves them.
void Deepen(benchmark::State& state, int loose) {
  Game g;
  Level1* level = g.level();
  std::set<const Prop*> lying;
  if (engine::GameObject* tmpl = GameManager::Instance().props[EPropType::Soil].get()) {
    for (int i = 0; i < loose; ++i) {
      engine::GameObject* item = engine::Instantiate(tmpl);
      item->transform().SetPosition({-2.2f + 0.44f * float(i % 11), 0.5f + 0.3f * float(i / 121),
                                     -2.2f + 0.44f * float(i / 11 % 11)});
      Prop* p = item->GetComponent<Prop>();
      p->StateSwitch(EPropState::InFreedom);
      lying.insert(p);
    }
    g.Frames(120);  // they settle on the layer below
  }
  double worst = 0;
  for (auto _ : state) {
    const double start = CpuMs();
    level->MakeMineralLayerEvent();
    g.Frames(1);  // the new blocks bury their items
    worst = std::max(worst, CpuMs() - start);
    state.PauseTiming();
    // Keep the scene at two layers so every round costs the same.
    for (engine::Transform* t : level->transform().children())
      if (engine::GameObject& o = t->gameObject(); &o != level->curMineralLayer.get() &&
                                                   &o != level->downMineralLayer.get() &&
                                                   o.GetComponent<MineLayer>())
        engine::Destroy(&o);
    g.Frames(1);
    // The dropped layer frees the items it buried; gone too, as if picked up,
    // or they would pile up falling round after round.
    for (Prop* p : g.world.FindComponents<Prop>())
      if (p->propState == EPropState::InFreedom && !lying.count(p))
        engine::Destroy(&p->gameObject());
    g.Frames(1);
    state.ResumeTiming();
  }
  state.counters["worstMs"] = worst;
  state.counters["bodies"] = double(g.world.System<engine::PhysicsWorld>().bodyCount());
}

void BM_Deepen(benchmark::State& state) {
  Deepen(state, 0);
}
BENCHMARK(BM_Deepen)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_DeepenAmongLooseItems(benchmark::State& state) {
  Deepen(state, int(state.range(0)));
}
BENCHMARK(BM_DeepenAmongLooseItems)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
