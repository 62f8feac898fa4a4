// The start's frames: stepped as fast as they come, drawn only now and then
// until the game is up.
#include "app/start_pacing.h"

#include <gtest/gtest.h>

namespace {

using app::StartPacing;
using Stage = StartPacing::Stage;
using std::chrono::milliseconds;

// A start as the main loop runs it: frames of `frameMs` each, every drawn
// frame taking `drawMs` more. Returns which of the frames were drawn.
std::vector<bool> PlayStart(const std::vector<Stage>& stages, int frameMs, int drawMs,
                            long frames = -1) {
  StartPacing pacing;
  StartPacing::Clock::time_point now{};
  std::vector<bool> drawn;
  for (size_t i = 0; i < stages.size(); ++i) {
    const bool last = frames >= 0 && long(i) + 1 >= frames;
    const bool draw = pacing.Draw(stages[i], now, last);
    now += milliseconds(frameMs + (draw ? drawMs : 0));
    if (draw) pacing.Shown(now);
    drawn.push_back(draw);
  }
  return drawn;
}

std::vector<Stage> Start(int none, int loading, int playing) {
  std::vector<Stage> s(size_t(none), Stage::NoScene);
  s.insert(s.end(), size_t(loading), Stage::Loading);
  s.insert(s.end(), size_t(playing), Stage::Playing);
  return s;
}

TEST(StartPacingTest, LoadingFramesAreDrawnAtMostOnceADisplayFrame) {
  // 3 frames without a scene, 101 loading frames of 1 ms, then the game.
  const auto stages = Start(3, 101, 5);
  const auto drawn = PlayStart(stages, 1, 0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(drawn[size_t(i)]) << "a black frame is shown: " << i;
  EXPECT_TRUE(drawn[3]) << "the loading screen's first frame is its picture";
  int loadingDrawn = 0;
  for (int i = 3; i < 104; ++i) loadingDrawn += drawn[size_t(i)];
  // 101 ms of loading frames: a picture every 16.7 ms or so.
  EXPECT_GE(loadingDrawn, 5);
  EXPECT_LE(loadingDrawn, 7);
  for (int i = 104; i < 109; ++i) EXPECT_TRUE(drawn[size_t(i)]) << "game frame " << i;
  EXPECT_FALSE(StartPacing::Paced(Stage::Loading));
  EXPECT_FALSE(StartPacing::Paced(Stage::NoScene));
  EXPECT_TRUE(StartPacing::Paced(Stage::Playing));
}

// A loading frame that takes longer to draw than a display frame must not
// make the next one drawn as well: the interval counts from the picture.
TEST(StartPacingTest, ASlowPictureDoesNotMakeEveryLoadingFrameDrawn) {
  const auto drawn = PlayStart(Start(0, 100, 0), 0, 40);
  int count = 0;
  for (bool d : drawn) count += d;
  EXPECT_EQ(count, 1);
}

TEST(StartPacingTest, TheLastFrameOfARunIsAlwaysDrawn) {
  for (long frames : {1L, 2L, 50L}) {
    SCOPED_TRACE(frames);
    const auto drawn = PlayStart(Start(3, 100, 0), 0, 0, frames);
    EXPECT_TRUE(drawn[size_t(frames - 1)]);
  }
}

}  // namespace
