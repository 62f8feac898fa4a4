#include "screens/ui_initial_scene.h"

#include <algorithm>
#include <cstdint>

#include "platform/time/time.h"

QUARRY_COMPONENT(UIInitialScene);

namespace {
constexpr float kLoaded = 0.9f;
}  // namespace

bool LoadingCounter::Step(float progress) {
  // The load never goes back once loaded, whatever a later reading says.
  if (!loaded_ && progress < kLoaded) {
    target_ = static_cast<int>(progress * 100.0f);
    if (displayed_ < target_) ++displayed_;
    return false;
  }
  loaded_ = true;
  target_ = 100;
  if (displayed_ < 100) {
    ++displayed_;
    return false;
  }
  return true;
}

void UIInitialScene::Reflect(engine::TypeBuilder<UIInitialScene>& t) {
  t.Method("LoadGameMethod", &UIInitialScene::LoadGameMethod);
  t.Method("StartGameButton", &UIInitialScene::StartGameButton);
}

void UIInitialScene::OnStart() {
  LoadGameMethod();
}

void UIInitialScene::LoadGameMethod() {
  StartRoutine(StartLoading(kGameScene));
}

engine::Routine UIInitialScene::StartLoading(int scene) {
  auto load = gameObject().world().LoadSceneAsync(scene);
  load->allowSceneActivation = false;
  return CountUp(std::move(load));
}

engine::Routine UIInitialScene::CountUp(std::shared_ptr<engine::SceneLoad> load) {
  LoadingCounter counter;
  int64_t lastStep = -1;
  for (;;) {
    // A routine started during a frame is also resumed later in that frame;
    // the counter still moves only once per frame.
    const int64_t frame = engine::Time::frameCount();
    if (frame != lastStep) {
      lastStep = frame;
      const bool ready = counter.Step(load->progress());
      // Two loads may count side by side; the screen shows the one further on.
      percent_ = std::max(percent_, counter.displayed());
      if (ready) break;
    }
    co_await engine::NextFrame{};
  }
  load->allowSceneActivation = true;
  handedOver_ = true;
}
