// The screens' part of the `dump` line: the loading screen's percentage while
// it is up (null once the game scene has taken over), the HUD's hint line
// (null without a HUD) and the hints for what comes later shown so far.
#include "core/hints.h"
#include "platform/debug/state_dump.h"
#include "platform/scene/scene.h"
#include "screens/ui_feedback.h"
#include "screens/ui_initial_scene.h"

namespace {
const bool registered = [] {
  engine::StateDump::Register(50, "screens", [](engine::Json& out) {
    const UIInitialScene* loading = engine::World::HasCurrent()
                                        ? engine::World::Current().FindComponent<UIInitialScene>()
                                        : nullptr;
    out["loadingPercent"] = loading ? engine::Json(loading->percent()) : engine::Json(nullptr);
    const UIFeedback* hud = engine::World::HasCurrent()
                                ? engine::World::Current().FindComponent<UIFeedback>()
                                : nullptr;
    const engine::Text* line = hud ? hud->hint.get() : nullptr;
    out["hint"] = line ? engine::Json(line->text) : engine::Json(nullptr);
    out["hintsShown"] = Hints::Shown();
  });
  return true;
}();
}  // namespace
