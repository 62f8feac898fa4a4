// The core section of the `dump` line: money, level number, switches and the
// names of the open screens.
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "platform/debug/state_dump.h"

namespace {
const bool registered = [] {
  engine::StateDump::Register(10, "core", [](engine::Json& out) {
    const GameManager& gm = GameManager::Instance();
    out["money"] = gm.state.wallet.Balance();
    out["nowLevel"] = gm.state.nowLevel;
    out["gameSwitch"] = gm.gameSwitch;
    out["topViewMode"] = gm.topViewMode;
    engine::Json screens = engine::Json::array();
    for (const auto& screen : UiManager::Instance().GetUIList())
      if (const engine::GameObject* s = screen.get()) screens.push_back(s->name);
    out["screens"] = std::move(screens);
  });
  return true;
}();
}  // namespace
