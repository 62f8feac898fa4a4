/*
 * Keeps timers in a map sorted by key and walks it once per Update, firing those whose gathered
 * time has reached their interval. Actions run inside that walk and may change the map, so the
 * position is found again by key after each one. Rising serial numbers tell the timers a pass
 * started with from those added while it runs.
 */
#include "core/timer_mgr.h"

#include "platform/time/time.h"

template class Singleton<TimerMgr>;

bool TimerMgr::AddTimer(Timer timer) {
  if (mAll.find(timer.key) != mAll.end()) return false;
  timer.serial_ = nextSerial_++;
  std::string key = timer.key;
  mAll.emplace(std::move(key), std::move(timer));
  return true;
}

bool TimerMgr::DeleteTimer(const std::string& key) {
  auto it = mAll.find(key);
  if (it == mAll.end()) return false;
  mAll.erase(it);
  return true;
}

bool TimerMgr::AllDeleteTimer() {
  if (mAll.empty()) return false;
  mAll.clear();
  return true;
}

bool TimerMgr::OneShot(const std::string& key, float time, std::function<void()> action) {
  return AddTimer(Timer(key, time, ETimerType::OneShot, std::move(action)));
}

bool TimerMgr::Repeated(const std::string& key, float time, std::function<void()> action) {
  return AddTimer(Timer(key, time, ETimerType::Repeated, std::move(action)));
}

void TimerMgr::Update() {
  Update(engine::Time::deltaTime());
}

void TimerMgr::Update(float dt) {
  // A timer added during this pass gets a serial of at least this value and is skipped: if
  // passStart is 5, the first one added gets 5.
  const uint64_t passStart = nextSerial_;
  auto it = mAll.begin();
  while (it != mAll.end()) {
    Timer& t = it->second;
    if (t.serial_ >= passStart) {
      ++it;
      continue;
    }
    t.curTime += dt;
    if (!(t.curTime >= t.time)) {
      ++it;
      continue;
    }
    // The overshoot is dropped, not carried over: with an interval of 10 and 9.9 gathered, a dt of
    // 0.3 fires and the extra 0.2 is lost.
    t.curTime = 0.0f;
    // The action may add or delete timers, its own included, so nothing of
    // the table is held across the call but the key and the serial.
    const std::string key = it->first;
    const uint64_t serial = t.serial_;
    const bool oneShot = t.type == ETimerType::OneShot;
    std::function<void()> action = t.action;
    if (action) action();
    auto cur = mAll.find(key);
    // The action may have replaced this timer with a new one under the same key; the serial
    // differs then, and the new timer must survive.
    if (oneShot && cur != mAll.end() && cur->second.serial_ == serial) {
      it = mAll.erase(cur);
    } else {
      it = mAll.upper_bound(key);
    }
  }
}
