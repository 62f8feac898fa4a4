// The screens' part of the `dump` line: the loading screen's percentage while
// it is up (null once the game scene has taken over), and the save notice
// line on screen (null when none is).
#include "persistence/save_notice.h"
#include "platform/debug/state_dump.h"
#include "platform/scene/scene.h"
#include "screens/ui_initial_scene.h"

namespace {
const bool registered = [] {
  engine::StateDump::Register(50, "screens", [](engine::Json& out) {
    const UIInitialScene* loading = engine::World::HasCurrent()
                                        ? engine::World::Current().FindComponent<UIInitialScene>()
                                        : nullptr;
    out["loadingPercent"] = loading ? engine::Json(loading->percent()) : engine::Json(nullptr);
    const SaveNotice* notice = engine::World::HasCurrent()
                                   ? engine::World::Current().FindComponent<SaveNotice>()
                                   : nullptr;
    out["saveNotice"] =
        notice && !notice->shown().empty() ? engine::Json(notice->shown()) : engine::Json(nullptr);
  });
  return true;
}();
}  // namespace
