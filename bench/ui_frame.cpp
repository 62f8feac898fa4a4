// The UI's cost per frame: laying out every rectangle (every frame, for
// drawing) and, while a finger is down, a second layout with hit-testing.
// Screens of the game hold tens to a few hundred controls; 1,000 shows the trend.
#include <benchmark/benchmark.h>

#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace {

// `controls` images in panels of ten: a panel with a label, an icon and a
// button each, stacked by a layout group like a list screen.
engine::GameObject* BuildScreen(engine::World& w, int controls) {
  engine::GameObject* root = w.CreateObject("UICanvas");
  root->AddComponent<engine::Canvas>();
  engine::GameObject* list = w.CreateObject("List", &root->transform());
  auto* rt = engine::RectTransform::Ensure(*list);
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  list->AddComponent<engine::LayoutGroup>()->spacing = 4;
  for (int p = 0; p < controls / 10; ++p) {
    engine::GameObject* panel = w.CreateObject("Panel", &list->transform());
    engine::RectTransform::Ensure(*panel)->sizeDelta = {0, 40};
    panel->AddComponent<engine::Image>();
    for (int i = 0; i < 9; ++i) {
      engine::GameObject* c = w.CreateObject("Item", &panel->transform());
      auto* crt = engine::RectTransform::Ensure(*c);
      crt->anchorMin = crt->anchorMax = {float(i) / 9.0f, 0.5f};
      crt->sizeDelta = {60, 30};
      if (i % 3 == 0) {
        c->AddComponent<engine::Text>()->text = "Worker 1";
      } else {
        c->AddComponent<engine::Image>();
        if (i % 3 == 2) c->AddComponent<engine::Button>();
      }
    }
  }
  return root;
}

void BM_UiFrame(benchmark::State& state) {
  engine::Screen::SetSize(540, 960);
  engine::Input::Reset();
  engine::World w;
  w.MakeCurrent();
  BuildScreen(w, int(state.range(0)));
  const bool fingerDown = state.range(1) != 0;
  if (fingerDown) engine::Input::FeedPointerDown({270, 480});
  for (auto _ : state) {
    if (fingerDown) engine::Input::FeedPointerMove({270, 480 + float(state.iterations() % 2)});
    engine::Input::NewFrame();
    w.Step(1.0f / 60.0f);
  }
  state.counters["controls"] = double(state.range(0));
  engine::Input::Reset();
}
BENCHMARK(BM_UiFrame)
    ->ArgsProduct({{100, 300, 1000}, {0, 1}})
    ->ArgNames({"controls", "finger"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
