// Whole-game frames of the first level headless, the way the player plays it:
// an input script digs most of the pit row by row, climbs a ramp to the first
// structure and delivers, then goes back down, finishes the layer (the pit
// deepens) and digs on through the next ones. Every
// frame is timed on its own (CPU time of the thread); the worst one is the
// hitch a player would see.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "game_session.h"
#include "level/level1.h"
#include "level/mineral.h"
#include "platform/input/input.h"
#include "platform/json/json.h"
#include "platform/scene/scene.h"

namespace {

using bench::CpuMs;
using bench::kDt;

// Rows of the pit 0.5 apart dig it out; a ramp from the pit floor to the rim
// gives the stick a plain walk up to the first structure's pad.
std::string PlayScript() {
  auto rows = [](int from, int to) {
    std::string s;
    for (int row = from; row < to; ++row) {
      const bool left = row % 2 == 0;
      const std::string z = std::to_string(-2.2f + 0.49f * float(row));
      s += "walkto " + std::string(left ? "-2.2 " : "2.2 ") + z + " 4\n";
      s += "walkto " + std::string(left ? "2.2 " : "-2.2 ") + z + " 4\n";
    }
    return s;
  };
  // Most of the first layer, up to the pad to deliver, back down to finish
  // the layer (the pit deepens), then on through the next one.
  return "wait 1\n" + rows(0, 8) +
         "walkto -1.25 0.6 6\nwalkto -1.25 3.4 8\nwait 4\nwalkto -1.25 0.6 6\n" + rows(8, 10) +
         rows(0, 10) + rows(0, 10);
}

engine::Json Box(const char* name, glm::vec3 p, glm::vec3 euler, glm::vec3 scale) {
  engine::Json o;
  o["name"] = name;
  o["position"] = {p.x, p.y, p.z};
  o["rotation"] = {euler.x, euler.y, euler.z};
  o["scale"] = {scale.x, scale.y, scale.z};
  engine::Json box;
  box["type"] = "BoxCollider";
  box["size"] = {1, 1, 1};
  o["components"] = engine::Json::array({box});
  return o;
}

void AddRamp(engine::World& world) {
  const float x = -1.25f, thick = 0.1f, z0 = 0.2f, y0 = -0.125f, z1 = 2.35f, y1 = 1.0f;
  const float angle = std::atan2(y1 - y0, z1 - z0);
  const float length = std::hypot(z1 - z0, y1 - y0);
  glm::vec3 centre{x, (y0 + y1) / 2 - thick / 2 / std::cos(angle), (z0 + z1) / 2};
  world.SpawnFromJson(Box("BenchRamp", centre, {-glm::degrees(angle), 0, 0}, {1, thick, length}));
  world.SpawnFromJson(Box("BenchRampTop", {x, y1 - thick / 2, 2.7f}, {0, 0, 0}, {1, thick, 0.8f}));
}

struct Session {
  std::vector<double> frameMs;
  std::vector<double> deepenMs;  // frames in which the pit deepened, and the next
  int deepenings = 0;
};

Session Play() {
  Session out;
  engine::World world;
  bench::SaveFolder data("game");
  bench::LoadGameScene(world, data, 7);
  std::string error;
  std::optional<app::Script> script = app::ParseScript("play", PlayScript(), error);
  app::ScriptRunner runner(std::move(*script), kDt);
  bool rampAdded = false, wasUp = false;
  int lastDepth = -1, sinceDeepen = 2;
  while (true) {
    if (!runner.Before(world)) break;  // the script's input, not the game's frame
    const double start = CpuMs();
    engine::Input::NewFrame();
    world.Step(kDt);
    const double ms = CpuMs() - start;
    Level1* level = world.FindComponent<Level1>();
    if (!level) continue;  // the scene is still loading
    if (!rampAdded) {
      AddRamp(world);
      rampAdded = true;
      lastDepth = level->curMineralLayerCount;
      continue;  // the ramp's own first frame is set-up, not play
    }
    out.frameMs.push_back(ms);
    // The stick cannot reach the blocks along the rim; once the player is
    // back from delivering they go as if dug.
    engine::GameObject* player = world.FindWithTag("Player");
    const bool up = player && player->transform().position().y > 0.9f;
    if (!up && wasUp && level->curMineralLayer)
      for (engine::Transform* block : level->curMineralLayer->transform().children())
        if (auto* m = block->gameObject().GetComponent<Mineral>()) m->isDug = true;
    wasUp = up;
    if (level->curMineralLayerCount != lastDepth) {
      lastDepth = level->curMineralLayerCount;
      ++out.deepenings;
      sinceDeepen = 0;
    }
    if (sinceDeepen < 2) out.deepenMs.push_back(ms), ++sinceDeepen;
  }
  return out;
}

void BM_GamePlay(benchmark::State& state) {
  double worst = 0, worstDeepen = 0, total = 0;
  size_t frames = 0;
  int deepenings = 0;
  for (auto _ : state) {
    Session s = Play();
    for (double ms : s.frameMs) worst = std::max(worst, ms), total += ms;
    for (double ms : s.deepenMs) worstDeepen = std::max(worstDeepen, ms);
    frames += s.frameMs.size();
    deepenings += s.deepenings;
  }
  state.counters["worstFrameMs"] = worst;
  state.counters["worstDeepenFrameMs"] = worstDeepen;
  state.counters["meanFrameUs"] = frames ? 1000.0 * total / double(frames) : 0.0;
  state.counters["frames"] = double(frames) / double(state.iterations());
  state.counters["deepenings"] = double(deepenings) / double(state.iterations());
}
BENCHMARK(BM_GamePlay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
