// Frames per second of the renderer at the phone's portrait size (540x960)
// with 2,000 cube renderers in view, with instanced batches and with one draw
// per object. Needs a display (run under xvfb-run); skipped otherwise.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_render_frames
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/window/window.h"

namespace {

using namespace engine;

std::unique_ptr<Window>& TheWindow() {
  static std::unique_ptr<Window> w = [] {
    if (!std::getenv("DISPLAY")) return std::unique_ptr<Window>();
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.vsync = false;
    o.audio = false;
    return CreateWindow(o);
  }();
  return w;
}

// A field of `count` small cubes in a few shared colours, all in view of a
// camera looking down at it, with the usual light and ground shadows.
void BuildField(World& world, int count) {
  GameObject* cam = world.CreateObject("Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 26, -22});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<Camera>();
  world.CreateObject("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
  std::vector<std::shared_ptr<Material>> colours;
  for (glm::vec4 c : {glm::vec4(0.8f, 0.5f, 0.3f, 1), glm::vec4(0.5f, 0.4f, 0.3f, 1),
                      glm::vec4(0.9f, 0.8f, 0.2f, 1), glm::vec4(0.4f, 0.8f, 1.0f, 1)}) {
    colours.push_back(std::make_shared<Material>());
    colours.back()->SetColor(c);
  }
  const int side = 40;
  for (int i = 0; i < count; ++i) {
    GameObject* go = world.CreateObject("Block");
    float x = float(i % side) - side * 0.5f, z = float(i / side) - (count / side) * 0.5f;
    go->transform().SetPosition({x * 0.35f, 0, z * 0.35f});
    go->transform().SetLocalScale(glm::vec3(0.3f));
    go->AddComponent<MeshRenderer>()->sharedMaterials = {colours[size_t(i * 7 % 4)]};
  }
}

void RenderFrames(benchmark::State& state) {
  auto& window = TheWindow();
  if (!window) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const bool batched = state.range(0) != 0;
  const int count = int(state.range(1));
  Graphics::SetBatching(batched);
  World world;
  world.MakeCurrent();
  BuildField(world, count);
  auto frame = [&] {
    Input::NewFrame();
    world.Step(1.0f / 60.0f);
    window->Present();
    glFinish();  // count the GPU's work, not just the submission
  };
  frame();
  if (Graphics::lastFrameStats().culled != 0 || Graphics::lastFrameStats().instances != count) {
    state.SkipWithError(("not every cube is in view: " +
                         std::to_string(Graphics::lastFrameStats().culled) + " culled")
                            .c_str());
    return;
  }
  for (auto _ : state) frame();
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = Graphics::lastFrameStats().drawCalls;
  Graphics::SetBatching(true);
}

BENCHMARK(RenderFrames)
    ->ArgNames({"batched", "cubes"})
    ->Args({1, 2000})
    ->Args({0, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
