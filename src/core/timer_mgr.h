// Named timers on scaled game time that call an action once or every so
// many seconds. The service advances only when someone calls Update.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/singleton.h"

enum class ETimerType : int32_t { OneShot = 0, Repeated = 1 };

class Timer {
 public:
  Timer(std::string key, float time, ETimerType type, std::function<void()> action)
      : key(std::move(key)), time(time), type(type), action(std::move(action)) {}

  std::string key;
  float time;            // the interval, seconds
  float curTime = 0.0f;  // gathered since made or last fired
  ETimerType type;
  std::function<void()> action;

 private:
  friend class TimerMgr;
  uint64_t serial_ = 0;  // tells a timer from a later one under the same key
};

class TimerMgr : public Singleton<TimerMgr> {
 public:
  // False, and the running timer untouched, when the key is taken.
  bool AddTimer(Timer timer);
  bool DeleteTimer(const std::string& key);
  bool AllDeleteTimer();
  bool OneShot(const std::string& key, float time, std::function<void()> action);
  bool Repeated(const std::string& key, float time, std::function<void()> action);

  // One pass with this frame's scaled frame time.
  void Update();
  // One pass with an explicit frame time. Every timer that was present when the
  // pass began and is still present advances exactly once; timers added by an
  // action wait for the next pass. A due timer fires once, whatever dt is.
  void Update(float dt);

  std::map<std::string, Timer, std::less<>> mAll;

 private:
  uint64_t nextSerial_ = 1;
};
extern template class Singleton<TimerMgr>;
