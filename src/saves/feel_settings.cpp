// Hands the saved shake and vibration switches to the rooms that obey them
// (core/feel_switches.h), which may not include the settings store.
#include "core/feel_switches.h"
#include "saves/game_cfg_mgr.h"

namespace {

const bool kHanded = [] {
  feel::SetReaders([] { return GameCfgMgr::Instance().ShakeOn(); },
                   [] { return GameCfgMgr::Instance().HapticsOn(); });
  return true;
}();

}  // namespace
