// Frame cost of the backpacks: every character's stack recounts its 200 slots
// and every slot refreshes its flag each frame. Measured with the player and
// a level's worth of workers (20 characters), each carrying some items, and
// with the coin effect busy (icons in flight).
#include <benchmark/benchmark.h>

#include "characters/player.h"
#include "core/game_manager.h"
#include "items/prop.h"
#include "items/prop_stack.h"
#include "items/ui_display.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

void AddCarrier(engine::World& w, int index, int carried) {
  engine::GameObject* c = w.CreateObject(index == 0 ? "Player" : "Worker");
  c->tag = index == 0 ? "Player" : "Worker";
  c->transform().SetPosition({float(index % 5) * 2.0f, 0, float(index / 5) * 2.0f});
  auto* player = c->AddComponent<Player>();
  player->SetEnabled(false);  // the stack alone is measured
  player->curAttribute.loadCapacity = 50;
  engine::GameObject* back = w.CreateObject("Backpack", &c->transform());
  auto* stack = back->AddComponent<PropStack>();
  stack->stackWidth = 2;
  stack->stackLength = 2;
  w.Step(kDt);  // builds the slots
  engine::GameObject* tmpl = engine::Resources::LoadTemplate("Prefabs/Props/Stone");
  for (int i = 0; i < carried && tmpl; ++i) {
    engine::GameObject* item = w.Instantiate(tmpl);
    auto* prop = item->GetComponent<Prop>();
    prop->StateSwitch(EPropState::InStack);
    engine::Transform* slot = stack->AvailableSlot();
    item->transform().SetParent(slot, false);
    item->transform().SetLocalPosition(glm::vec3(0.0f));
    slot->gameObject().GetComponent<PropContainer>()->isContaining = true;
  }
}

void BM_BackpackFrame(benchmark::State& state) {
  engine::Random::InitState(1);
  GameManager::ResetForTests();
  engine::World w;
  w.MakeCurrent();
  const int characters = int(state.range(0));
  const int carried = int(state.range(1));
  for (int i = 0; i < characters; ++i) AddCarrier(w, i, carried);
  w.Step(kDt);
  for (auto _ : state) w.Step(kDt);
  state.counters["characters"] = characters;
  state.counters["slots"] = double(characters) * 200;
  state.counters["carried"] = double(characters) * carried;
}
BENCHMARK(BM_BackpackFrame)
    ->Args({1, 0})
    ->Args({20, 12})
    ->Args({20, 50})
    ->Unit(benchmark::kMicrosecond);

void BM_CoinEffect(benchmark::State& state) {
  engine::Random::InitState(1);
  GameManager::ResetForTests();
  engine::World w;
  w.MakeCurrent();
  engine::GameObject* obj = w.CreateObject("UIDisplay");
  auto* display = obj->AddComponent<UIDisplay>();
  w.CreateObject("Counter", &obj->transform());
  w.Step(kDt);
  // One payment a frame keeps about 90 icons in flight (1.5 s each).
  for (auto _ : state) {
    display->IconInit(5, 1, {100, 100, 0}, {20, 900, 0}, true, false);
    w.Step(kDt);
  }
  state.counters["inFlight"] = display->IconsInFlight();
}
BENCHMARK(BM_CoinEffect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
