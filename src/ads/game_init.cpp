/*
 * Starts analytics, then registers a repeating timer that asks the ad manager, if one exists, for
 * an interstitial; OnUpdate advances the timers.
 */
#include "ads/game_init.h"

#include "ads/ads_manager.h"
#include "core/analytics.h"
#include "core/timer_mgr.h"

QUARRY_COMPONENT(GameInit);

void GameInit::OnCreate() {
  Analytics::Initialize();
}

void GameInit::OnStart() {
  TimerMgr::Instance().Repeated("ShowFullScene", 300.0f, [] {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowFullscreen();
  });
}

void GameInit::OnUpdate() {
  TimerMgr::Instance().Update();
}
