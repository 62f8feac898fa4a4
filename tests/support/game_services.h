// The game's services (events, timers, money and level state, screens,
// saves) outlive a world: each test or benchmark run starts them afresh.
#pragma once

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "saves/game_cfg_mgr.h"

namespace testing_support {

inline void ResetGameServices() {
  EventManager::ResetForTests();
  TimerMgr::ResetForTests();
  GameManager::ResetForTests();
  UiManager::ResetForTests();
  GameCfgMgr::ResetForTests();
}

}  // namespace testing_support
