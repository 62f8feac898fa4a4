// Tells a worker that is getting nowhere from one that is on its way: every
// frame it is given the worker's state, its load and the distance to what it
// is heading for, and it counts the time since anything last got better.
#pragma once

#include <cstdint>

#include "characters/behaviour_state.h"

class WorkerProgress {
 public:
  // Seconds without progress after which a worker is put back on its way.
  static constexpr float kStuckSeconds = 8.0f;
  // How much closer a worker must get to count as moving on.
  static constexpr float kMinGain = 0.25f;

  // One frame of `dt` seconds. `goal` names what the worker heads for (any
  // key: a new one is progress) and `distance` is how far it is from it, or
  // a negative value when its state has none (waiting counts as progress
  // then). A new state or a changed load is progress too. True once the
  // worker has made none for kStuckSeconds; the count then starts again.
  bool Update(EBehaviourState state, int load, uint64_t goal, float distance, float dt);
  // Forgets the history (after a rescue or a teleport).
  void Reset() { started_ = false; }
  float stuckSeconds() const { return stuck_; }

 private:
  bool started_ = false;
  EBehaviourState state_ = EBehaviourState::MoveToLadder;
  int load_ = 0;
  uint64_t goal_ = 0;
  float best_ = 0.0f;
  float stuck_ = 0.0f;
};
