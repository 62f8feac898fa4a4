// The loading screen's counter and the switch to the loaded scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/fixture.h"
#include "screens/loading_progress.h"
#include "screens/ui_initial_scene.h"
#include "support/test_world.h"

namespace {

// Whatever the load reports, the counter moves by at most 1 a step, never
// back, never past 100 (nor past the load's share before it is loaded), and
// gives way only after a step shown at 100.
TEST(LoadingCounterTest, CountsOneStepAtATimeUpTo100WhateverTheLoadReports) {
  struct Case {
    const char* name;
    std::vector<float> progress;  // the last reading repeats
  };
  const Case cases[] = {
      {"loaded before the first step", {0.9f}},
      {"engine stages", {0.0f, 0.3f, 0.6f, 0.9f}},
      {"slow load", {0.0f, 0.05f, 0.1f, 0.1f, 0.5f, 0.89f, 0.9f}},
      {"jumps straight to done", {0.2f, 1.0f}},
      {"reading falls back after loading", {0.9f, 0.4f, 0.0f}},
      {"reading out of range", {-1.0f, 0.95f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadingCounter counter;
    int previous = 0;
    bool loadedSeen = false;
    int steps = 0;
    bool ready = false;
    // A counter that works needs about a hundred steps plus the length of the load. The limit of
    // 1000 ends the loop for one that stalls, and the check after it then fails.
    for (; steps < 1000 && !ready; ++steps) {
      // Past the end of the list the index stays on the last reading: for {0.2, 1.0}, step 0 reads
      // 0.2 and the later steps read 1.0.
      const float p = c.progress[std::min<size_t>(steps, c.progress.size() - 1)];
      // A reading of 0.9 already means loaded. The flag stays set, so a later fall to 0.4 does not
      // bring the limit below back.
      loadedSeen = loadedSeen || p >= 0.9f;
      ready = counter.Step(p);
      const int shown = counter.displayed();
      ASSERT_GE(shown, previous) << "step " << steps;
      ASSERT_LE(shown - previous, 1) << "step " << steps;
      ASSERT_LE(shown, 100);
      if (!loadedSeen) {
        // Before the load is done, a reading of 0.5 allows at most 50. A reading of -1 would give
        // -100, which is raised to 0.
        ASSERT_LE(shown, std::max(0, static_cast<int>(p * 100.0f)));
      }
      if (ready) {
        // Here previous still holds the value of the step before, so 100 must have been shown for
        // one whole step.
        EXPECT_EQ(previous, 100) << "gave way before a step shown at 100";
      }
      previous = shown;
    }
    EXPECT_TRUE(ready);
    EXPECT_EQ(counter.displayed(), 100);
  }
}

TEST(LoadingCounterTest, ALoadDoneBeforeTheFirstStepStillCountsFromZero) {
  LoadingCounter counter;
  // Steps 1 to 100 show 1 to 100 and return false. Only step 101, still at 100, returns true.
  for (int expected = 1; expected <= 100; ++expected) {
    ASSERT_FALSE(counter.Step(0.9f)) << expected;
    ASSERT_EQ(counter.displayed(), expected);
  }
  EXPECT_TRUE(counter.Step(0.9f));
  EXPECT_EQ(counter.displayed(), 100);
}

// A real load of a small scene: the next scene appears only after the counter
// has been shown at 100, having moved once a frame.
class LoadingScreenTest : public core_testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The order of this list gives the scene indices, so LoadScene(0) in the tests brings up Boot.
    WriteAsset("Scenes/scenes.json", R"(["Boot", "Next"])");
    WriteAsset("Scenes/Next.json", R"({"objects": [{"name": "Arrived"}]})");
    WriteAsset("Scenes/Boot.json", R"({"objects": [
      {"name": "Loading", "components": [{"type": "UIInitialScene"}],
       "children": [{"name": "Percent", "components": [{"type": "Text"},
                     {"type": "LoadingProgress", "bar": "Loading/Bar"}]},
                    {"name": "Bar", "components": [{"type": "Image"}]}]}]})");
  }
  testing_support::TestWorld world;
};

TEST_F(LoadingScreenTest, SwitchesOnlyAfterTheCounterHasShown100) {
  world->LoadScene(0);
  // Time for the loading scene to appear. The counter may have moved by then, so the checks below
  // start from the first value seen and not from 0.
  world.Frames(8);
  auto* loader = world->FindComponent<UIInitialScene>();
  ASSERT_NE(loader, nullptr);
  std::vector<int> shown;
  std::vector<std::string> labels;
  int frames = 0;
  std::vector<bool> handedOver;
  while (!world->Find("Arrived") && frames < 400) {
    // Looked up afresh each frame because the loader goes away with its scene. The samples are
    // taken before the frame runs, so the last ones show the state just before the switch.
    if (auto* l = world->FindComponent<UIInitialScene>()) {
      handedOver.push_back(l->handedOver());
      shown.push_back(l->percent());
      if (auto* text = world->Find("Percent")->GetComponent<engine::Text>())
        labels.push_back(text->text);
    }
    world.Frame();
    ++frames;
  }
  ASSERT_NE(world->Find("Arrived"), nullptr) << "the next scene never came";
  EXPECT_EQ(world->FindComponent<UIInitialScene>(), nullptr) << "the loading screen stays";
  // Said in the last frame before the switch, and in no frame before it.
  ASSERT_FALSE(handedOver.empty());
  EXPECT_TRUE(handedOver.back());
  // Together with the check above, a count of one means the flag was set in the final sample
  // alone.
  EXPECT_EQ(std::count(handedOver.begin(), handedOver.end(), true), 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);
  for (size_t i = 1; i < shown.size(); ++i) {
    ASSERT_GE(shown[i], shown[i - 1]) << i;
    ASSERT_LE(shown[i] - shown[i - 1], 1) << "frame " << i;
  }
  // Every value from the first seen to 100 was on screen.
  EXPECT_GE(shown.size(), size_t(100 - shown.front()));
  EXPECT_EQ(labels.back(), "100%");
}

TEST_F(LoadingScreenTest, ASecondLoadMidWayNeitherTurnsTheCounterBackNorStopsTheSwitch) {
  world->LoadScene(0);
  world.Frames(40);
  auto* loader = world->FindComponent<UIInitialScene>();
  ASSERT_NE(loader, nullptr);
  int previous = loader->percent();
  // The counter must be well above zero here, or a second load that starts it over would not show
  // as a step back.
  ASSERT_GT(previous, 10);
  // Asks for the load again while the first one is still under way.
  loader->LoadGameMethod();
  int frames = 0;
  while (!world->Find("Arrived") && frames < 400) {
    world.Frame();
    ++frames;
    if (auto* l = world->FindComponent<UIInitialScene>()) {
      // The value carries over from before the second call, so a reset in the very first frame is
      // caught too.
      ASSERT_GE(l->percent(), previous) << "frame " << frames;
      previous = l->percent();
    }
  }
  EXPECT_NE(world->Find("Arrived"), nullptr) << "the next scene never came";
}

TEST_F(LoadingScreenTest, TheBarFillsWithThePercentage) {
  world->LoadScene(0);
  // Enough frames to be part of the way: at 45 percent, say, the bar is filled to 0.45 and the
  // label reads "45%".
  world.Frames(60);
  auto* loader = world->FindComponent<UIInitialScene>();
  ASSERT_NE(loader, nullptr);
  auto* bar = world->Find("Bar")->GetComponent<engine::Image>();
  EXPECT_GT(loader->percent(), 0);
  EXPECT_FLOAT_EQ(bar->fillAmount, loader->percent() / 100.0f);
  // The scene gives the image no type, so the progress component has to set it. The fill amount
  // shows only on a filled image.
  EXPECT_EQ(bar->type, engine::ImageType::Filled);
  EXPECT_EQ(world->Find("Percent")->GetComponent<engine::Text>()->text,
            std::to_string(loader->percent()) + "%");
}

}  // namespace
