/*
 * Copies the loader's percentage to a text and a bar on each late update, as long as the world has
 * a UIInitialScene.
 */
#include "screens/loading_progress.h"

#include <string>

#include "screens/ui_initial_scene.h"

QUARRY_COMPONENT(LoadingProgress);

void LoadingProgress::OnLateUpdate() {
  auto* loader = gameObject().world().FindComponent<UIInitialScene>();
  if (!loader) return;
  const int percent = loader->percent();
  if (auto* text = GetComponent<engine::Text>()) text->SetText(std::to_string(percent) + "%");
  if (engine::Image* image = bar.get()) {
    image->type = engine::ImageType::Filled;
    image->fillMethod = engine::FillMethod::Horizontal;
    image->fillOrigin = 0;
    // The fill is a share: 45 percent gives 0.45.
    image->fillAmount = static_cast<float>(percent) / 100.0f;
  }
}
