// The bot's watch on a dig target: given up after four seconds of pursuit
// without getting closer, never because of time spent doing something else
// (a ride down into a new world's pit, whose first block may be where the
// old world's last target was).
#include <gtest/gtest.h>

#include "autoplay/autoplay_bot.h"

namespace {

using autoplay::DigWatch;

constexpr double kDt = 1.0 / 60.0;

// Pursues `target` at `distance` for `seconds` from `t`, frame after frame
// from `frame`; whether it was given up on the way.
bool PursueFor(DigWatch& w, glm::vec3 target, float distance, double* t, int64_t* frame,
               double seconds) {
  bool gaveUp = false;
  for (double end = *t + seconds; *t < end; *t += kDt, ++*frame)
    gaveUp = w.Pursue(target, distance, *t, *frame) || gaveUp;
  return gaveUp;
}

TEST(DigWatchTest, GivesUpATargetThatComesNoCloser) {
  DigWatch w;
  double t = 0;
  int64_t frame = 0;
  const glm::vec3 block{2.75f, 0.0f, -0.75f};
  EXPECT_FALSE(PursueFor(w, block, 3.0f, &t, &frame, 3.9));
  EXPECT_TRUE(PursueFor(w, block, 3.0f, &t, &frame, 0.2));
  // Once given up, the next four seconds are watched anew.
  EXPECT_FALSE(PursueFor(w, block, 3.0f, &t, &frame, 3.5));
}

TEST(DigWatchTest, GettingCloserOrANewTargetKeepsItGoing) {
  DigWatch w;
  double t = 0;
  int64_t frame = 0;
  const glm::vec3 block{1.0f, 0.0f, 1.0f};
  bool gaveUp = false;
  // 0.2 m closer a second: slow, but getting there.
  for (int s = 0; s < 10; ++s)
    gaveUp = PursueFor(w, block, 5.0f - 0.2f * float(s), &t, &frame, 1.0) || gaveUp;
  EXPECT_FALSE(gaveUp);
  // Another target every three seconds, none of them closer.
  for (int s = 0; s < 5; ++s)
    gaveUp = PursueFor(w, block + glm::vec3(float(s), 0.0f, 0.0f), 5.0f, &t, &frame, 3.0) || gaveUp;
  EXPECT_FALSE(gaveUp);
}

TEST(DigWatchTest, APursuitBrokenOffStartsAfresh) {
  DigWatch w;
  double t = 0;
  int64_t frame = 0;
  const glm::vec3 block{2.75f, 0.0f, -0.75f};
  EXPECT_FALSE(PursueFor(w, block, 1.0f, &t, &frame, 1.0));
  // A minute elsewhere (delivering, riding up and down: no pursuit), then
  // the same block, further away than it ever was: not out of reach at once.
  t += 60.0;
  frame += 3600;
  EXPECT_FALSE(w.Pursue(block, 3.0f, t, frame));
  EXPECT_FALSE(PursueFor(w, block, 3.0f, &t, &frame, 3.9));
}

}  // namespace
