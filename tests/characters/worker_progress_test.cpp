/*
 * Feeds made-up frames of state, load, goal and distance to the stuck detector and checks at which
 * frame it fires. Over() builds a sequence, StuckAt() runs it through a fresh detector, and the
 * table holds the expected index. The first frame just sets the values to compare with, so a
 * worker that stands still from index 0 is reported at index kLimit.
 */
#include "characters/worker_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kDt = 0.1f;

struct Frame {
  EBehaviourState state;
  int load;
  uint64_t goal;
  float distance;
};

// Feeds `frames` and says at which one (index) the worker counted as stuck,
// or -1.
int StuckAt(const std::vector<Frame>& frames) {
  WorkerProgress p;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    if (p.Update(f.state, f.load, f.goal, f.distance, kDt)) return int(i);
  }
  return -1;
}

// `seconds` of frames made by `make(i)`.
template <class F>
std::vector<Frame> Over(float seconds, F make) {
  std::vector<Frame> out;
  for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) out.push_back(make(i));
  return out;
}

constexpr auto kWalk = EBehaviourState::MoveToLadder;
// Adding 0.5 rounds to the nearest frame, since dividing by 0.1 as a float may land just below a
// whole number.
const int kLimit = int(WorkerProgress::kStuckSeconds / kDt + 0.5f);

TEST(WorkerProgress, OnlyAWorkerThatGetsNowhereCountsAsStuck) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    int stuckAt;
  };
  const Case cases[] = {
      {"standing still",
       Over(20,
            [](int) {
              return Frame{kWalk, 0, 1, 5.0f};
            }),
       kLimit},
      {"getting closer",
       Over(20,
            [](int i) {
              // Only 0.02 units per frame, yet each frame sets a new shortest distance, which is
              // enough to count as progress.
              return Frame{kWalk, 0, 1, 50.0f - 0.02f * i};
            }),
       -1},
      {"sliding back and forth",
       Over(20,
            [](int i) {
              // Every second frame is nearer than the one before but never nearer than the 5.0
              // already reached, so it is no progress.
              return Frame{kWalk, 0, 1, 5.0f + (i % 2) * 0.2f};
            }),
       kLimit},
      {"digging (the load grows)",
       Over(20,
            [](int i) {
              // The distance stands still; the load goes up by one every 50 frames, or 5 seconds.
              return Frame{kWalk, i / 50, 1, 5.0f};
            }),
       -1},
      {"a new goal now and then",
       Over(20,
            [](int i) {
              return Frame{kWalk, 0, uint64_t(i / 50), 5.0f};
            }),
       -1},
      {"nothing to head for",
       Over(20,
            [](int) {
              // A negative distance means there is no target, so no time is counted.
              return Frame{EBehaviourState::Building, 3, 5, -1.0f};
            }),
       -1},
      {"a new state restarts the count",
       Over(20,
            [](int i) {
              return Frame{i < 60 ? kWalk : EBehaviourState::Mining, 0, 1, 5.0f};
            }),
       60 + kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An index past the 200 frames fed can't be reached, so -1 is expected for it.
    EXPECT_EQ(StuckAt(c.frames), c.stuckAt < int(c.frames.size()) ? c.stuckAt : -1);
  }
}

TEST(WorkerProgress, CountsAgainAfterItFired) {
  WorkerProgress p;
  int fired = 0;
  // Two runs of kLimit frames plus one starting frame for each: the detector begins anew after it
  // has fired.
  for (int i = 0; i < 2 * kLimit + 2; ++i) fired += p.Update(kWalk, 0, 1, 5.0f, kDt);
  EXPECT_EQ(fired, 2);
}

}  // namespace
