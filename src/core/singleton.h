// The recipe of the game's services (GameManager, UiManager, TimerMgr, ...):
// one instance, made on first use and kept for the run. A service derives
// from Singleton<itself>, declares `extern template class Singleton<S>;` after
// itself and instantiates the recipe once in its .cpp with
// `template class Singleton<S>;`, so that every binary shares that one slot.
// A service with a public `OnFirstUse()` has it called right after creation.
#pragma once

#include <memory>
#include <utility>

template <class T>
class Singleton {
 public:
  static T& Instance();
  // Drops the instance; the next use makes a fresh one (tests).
  static void ResetForTests();

 protected:
  Singleton() = default;

 private:
  static std::unique_ptr<T>& Slot();
};

template <class T>
T& Singleton<T>::Instance() {
  std::unique_ptr<T>& slot = Slot();
  if (!slot) {
    slot = std::make_unique<T>();
    if constexpr (requires { std::declval<T&>().OnFirstUse(); }) slot->OnFirstUse();
  }
  return *slot;
}

template <class T>
void Singleton<T>::ResetForTests() {
  Slot().reset();
}

template <class T>
std::unique_ptr<T>& Singleton<T>::Slot() {
  static std::unique_ptr<T> slot;
  return slot;
}
