// The per-frame cost of the core services: one event pump with 1,000 queued
// events, and one timer pass over 1,000 timers (a few of them due).
#include <benchmark/benchmark.h>

#include <string>

#include "core/event_manager.h"
#include "core/timer_mgr.h"

namespace {

struct Receiver {
  long count = 0;
  void OnEvent(const EventDate::Event&) { ++count; }
};

// 1,000 events spread over four types with two listeners each, plus a type
// nobody listens to; the queue is refilled outside the timed region.
void BM_EventPump1000(benchmark::State& state) {
  EventManager::ResetForTests();
  EventManager& bus = EventManager::Instance();
  Receiver a, b;
  const EEventType types[] = {EEventType::SaveEvent, EEventType::LoadEvent,
                              EEventType::BuySlaveButtonEvent, EEventType::LevelTurnUp,
                              EEventType::LevelTurnDown};
  for (int t = 0; t < 4; ++t) {
    bus.AddListener(types[t], EventListener(&a, &Receiver::OnEvent));
    bus.AddListener(types[t], EventListener(&b, &Receiver::OnEvent));
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i)
      bus.DispatchEvent(EventDate::Event(types[i % 5], i % 5 == 2 ? std::any(i) : std::any()));
    state.ResumeTiming();
    bus.Update();
  }
  benchmark::DoNotOptimize(a.count);
  state.SetItemsProcessed(state.iterations() * 1000);
  EventManager::ResetForTests();
}
BENCHMARK(BM_EventPump1000);

// 1,000 repeated timers with intervals from 1 to 10 s at 60 frames a second:
// a pass advances every one and fires the few that are due.
void BM_TimerPass1000(benchmark::State& state) {
  TimerMgr::ResetForTests();
  TimerMgr& timers = TimerMgr::Instance();
  long fired = 0;
  for (int i = 0; i < 1000; ++i)
    timers.Repeated("timer" + std::to_string(i), 1.0f + float(i % 10), [&fired] { ++fired; });
  for (auto _ : state) timers.Update(1.0f / 60.0f);
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["firedPerPass"] = benchmark::Counter(double(fired) / double(state.iterations()));
  TimerMgr::ResetForTests();
}
BENCHMARK(BM_TimerPass1000);

// The same pass when every timer fires (interval 0): the worst case.
void BM_TimerPass1000AllDue(benchmark::State& state) {
  TimerMgr::ResetForTests();
  TimerMgr& timers = TimerMgr::Instance();
  long fired = 0;
  for (int i = 0; i < 1000; ++i)
    timers.Repeated("timer" + std::to_string(i), 0.0f, [&fired] { ++fired; });
  for (auto _ : state) timers.Update(1.0f / 60.0f);
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * 1000);
  TimerMgr::ResetForTests();
}
BENCHMARK(BM_TimerPass1000AllDue);

}  // namespace

BENCHMARK_MAIN();
