// Resumable routines on C++20 coroutines: a component starts one, and it is
// resumed once a frame until it finishes. Inside a routine:
//   co_await NextFrame{};           // resume next frame
//   co_await WaitSeconds{0.5f};     // resume after 0.5 s of scaled time
//   co_await WaitUntil{[&]{ return op->isDone(); }};
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "platform/portable/coroutine.h"

namespace engine {

struct NextFrame {};
struct WaitSeconds {
  float seconds;
};
struct WaitUntil {
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    float waitSeconds = 0.0f;
    bool waitFrame = false;
    std::function<bool()> until;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    std::suspend_always await_transform(NextFrame) {
      waitFrame = true;
      return {};
    }
    std::suspend_always await_transform(WaitSeconds w) {
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) {
      until = std::move(w.condition);
      return {};
    }
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool done() const { return !handle_ || handle_.done(); }

  // Advances by one frame of `dt` scaled seconds; resumes the body when its
  // wait is over. Returns false once the routine has finished.
  bool Tick(float dt) {
    if (done()) return false;
    auto& p = handle_.promise();
    if (p.waitFrame) {
      p.waitFrame = false;
    } else if (p.waitSeconds > 0.0f) {
      p.waitSeconds -= dt;
      if (p.waitSeconds > 1e-6f) return true;
      p.waitSeconds = 0.0f;
    } else if (p.until) {
      if (!p.until()) return true;
      p.until = nullptr;
    }
    handle_.resume();
    return !done();
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
