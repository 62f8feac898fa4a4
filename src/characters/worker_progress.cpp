/*
 * Keeps the best distance reached towards one goal and sums frame time until it improves.
 */
#include "characters/worker_progress.h"

bool WorkerProgress::Update(EBehaviourState state, int load, uint64_t goal, float distance,
                            float dt) {
  if (!started_ || state != state_ || load != load_ || goal != goal_ || distance < 0.0f) {
    started_ = true;
    state_ = state;
    load_ = load;
    goal_ = goal;
    best_ = distance;
    stuck_ = 0.0f;
    return false;
  }
  // Small gains add up, since best_ stays put: from 10, 9.8 still counts as stuck, 9.75 resets.
  if (distance <= best_ - kMinGain) {
    best_ = distance;
    stuck_ = 0.0f;
    return false;
  }
  stuck_ += dt;
  if (stuck_ < kStuckSeconds - 1e-3f) return false;  // summed frame times drift
  started_ = false;
  return true;
}
