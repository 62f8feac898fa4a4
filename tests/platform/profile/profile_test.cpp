// The frame profiler: what it records per frame phase, system and hook type.
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/scene.h"
#include "support/test_world.h"

using testing_support::TestWorld;

namespace {

class Ticker : public engine::Component {
 public:
  void OnUpdate() override { ++ticks; }
  void OnLateUpdate() override {}
  int ticks = 0;
};
QUARRY_COMPONENT(Ticker);

const engine::Json* SectionNamed(const engine::Json& summary, const std::string& name) {
  for (const engine::Json& s : summary["sections"])
    if (s["name"] == name) return &s;
  return nullptr;
}

struct ProfileOff {
  ~ProfileOff() { engine::profile::SetEnabled(false); }
};

}  // namespace

TEST(Profile, RecordsPhasesAndHooksByTypeOnlyWhileOn) {
  ProfileOff off;
  TestWorld tw;
  tw->CreateObject("A")->AddComponent<Ticker>();
  tw->CreateObject("B")->AddComponent<Ticker>();
  tw.Frames(3);  // off: nothing recorded
  engine::profile::SetEnabled(true);
  tw.Frames(5);
  engine::profile::SetEnabled(false);
  tw.Frames(2);
  const engine::Json s = engine::profile::Summary();
  EXPECT_EQ(s["frames"], 5);
  const engine::Json* frame = SectionNamed(s, "frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ((*frame)["calls"], 5);
  EXPECT_DOUBLE_EQ((*frame)["share"].get<double>(), 1.0);
  const engine::Json* update = SectionNamed(s, "frame/update/Ticker");
  ASSERT_NE(update, nullptr);
  EXPECT_EQ((*update)["calls"], 10);  // two tickers, five frames
  const engine::Json* late = SectionNamed(s, "frame/lateUpdate/Ticker");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ((*late)["calls"], 10);
  ASSERT_NE(SectionNamed(s, "frame/update"), nullptr);
  // Nested sections are part of their phase.
  EXPECT_LE((*update)["totalMs"].get<double>(),
            (*SectionNamed(s, "frame/update"))["totalMs"].get<double>());
  EXPECT_LE((*SectionNamed(s, "frame/update"))["totalMs"].get<double>(),
            (*frame)["totalMs"].get<double>());
  // Sorted by time, the whole frame first.
  EXPECT_EQ(s["sections"][0]["name"], "frame");

  // Turning it on again starts afresh.
  engine::profile::SetEnabled(true);
  tw.Frames(1);
  EXPECT_EQ(engine::profile::Summary()["frames"], 1);
}

TEST(Profile, UnwritableSummaryIsReported) {
  EXPECT_FALSE(engine::profile::WriteSummary("/nonexistent-folder/profile.json"));
}

namespace {

// A mark keeps the first time it happened, on or off, and restarting the
// profiler does not forget it.
TEST(Profile, MarksKeepTheFirstTimeTheyHappened) {
  ProfileOff off;
  engine::profile::Mark("test/first");
  const double first = engine::profile::Summary()["marks"]["test/first"].get<double>();
  EXPECT_GT(first, 0.0);
  EXPECT_LE(first, engine::profile::SecondsSinceStart());
  engine::profile::SetEnabled(true);
  engine::profile::Mark("test/first");
  engine::profile::Mark("test/second");
  const engine::Json marks = engine::profile::Summary()["marks"];
  EXPECT_EQ(marks["test/first"].get<double>(), first);
  EXPECT_GE(marks["test/second"].get<double>(), first);
}

}  // namespace

TEST(Profile, FiguresGiveTheirMedianAndMaximumOverTheFramesRecorded) {
  ProfileOff off;
  engine::profile::Figure("drawCalls", 999);  // off: not recorded
  engine::profile::SetEnabled(true);
  for (int v : {40, 10, 30, 20, 50, 35}) engine::profile::Figure("drawCalls", v);
  engine::profile::Figure("culled", 7);
  engine::Json summary = engine::profile::Summary();
  const engine::Json& draws = summary["figures"]["drawCalls"];
  EXPECT_EQ(draws["frames"], 6);
  EXPECT_EQ(draws["median"], 30);
  EXPECT_EQ(draws["max"], 50);
  EXPECT_EQ(summary["figures"]["culled"]["median"], 7);

  // Turned on again, it starts afresh.
  engine::profile::SetEnabled(true);
  engine::profile::Figure("culled", 3);
  summary = engine::profile::Summary();
  EXPECT_FALSE(summary["figures"].contains("drawCalls"));
  EXPECT_EQ(summary["figures"]["culled"]["max"], 3);
}
