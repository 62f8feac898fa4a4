// The `topView` and `arrow` sections of the state dump.
#include "characters/player.h"
#include "level/level1.h"
#include "management/top_view_mode.h"
#include "management/tutorial_arrow.h"
#include "platform/debug/state_dump.h"
#include "platform/render/render.h"

namespace {

// Both callbacks look up their component again on each dump, so no pointer is kept across a change
// of world.
const bool kRegistered = [] {
  engine::StateDump::Register(50, "topView", [](engine::Json& out) {
    TopViewMode* view =
        engine::World::HasCurrent() ? engine::CurrentWorld().FindComponent<TopViewMode>() : nullptr;
    if (!view) {
      out["topView"] = nullptr;
      return;
    }
    engine::Json e = engine::Json::object();
    e["enabled"] = view->TopViewModeEnabled();
    e["isfollow"] = view->isfollow;
    e["curSelectedWorkerIndex"] = view->curSelectedWorkerIndex;
    // The handle is empty once the worker is gone, which is written as null.
    e["selectedWorker"] = view->selectedWorker
                              ? engine::Json(view->selectedWorker->gameObject().name)
                              : engine::Json(nullptr);
    Level1* level = view->curLevel.get();
    e["curLevel"] = level ? engine::Json(level->gameObject().name) : engine::Json(nullptr);
    e["workerNum"] = level ? static_cast<int>(level->Workers().size()) : 0;
    // CameraSwitch moves the main camera tag, so this name can be the pit camera's while
    // cameraPosition still comes from the view's own stored camera.
    engine::Camera* cam = engine::Camera::main();
    e["mainCamera"] = cam ? engine::Json(cam->gameObject().name) : engine::Json(nullptr);
    // Without a stored camera the key is left out, unlike the other keys, which fall back to null
    // or 0.
    if (engine::Camera* m = view->MainCamera())
      e["cameraPosition"] = engine::ToJson(m->transform().position());
    out["topView"] = std::move(e);
  });
  engine::StateDump::Register(55, "arrow", [](engine::Json& out) {
    TutorialArrow* arrow = engine::World::HasCurrent()
                               ? engine::CurrentWorld().FindComponent<TutorialArrow>()
                               : nullptr;
    if (!arrow) {
      out["arrow"] = nullptr;
      return;
    }
    engine::Json e = engine::Json::object();
    engine::GameObject* target = arrow->CurStructure();
    // An arrow with nothing to point at has a null target, but its position is still written.
    e["target"] = target ? engine::Json(target->name) : engine::Json(nullptr);
    e["position"] = engine::ToJson(arrow->transform().position());
    out["arrow"] = std::move(e);
  });
  return true;
}();

}  // namespace
