// The HUD's cues: money changes shown as "+N" / "-N" (arrivals close together
// add up), one cue each time the backpack fills, and the next-step hint.
#include "core/feedback.h"

#include <gtest/gtest.h>

#include "characters/player.h"
#include "screens/screens_fixture.h"
#include "screens/ui_feedback.h"
#include "support/heard_sounds.h"

namespace {

using screens_testing::ScreensTest;

// Puts a UIFeedback with its three text slots and a Player beside it in the scene, so a test
// changes the wallet or the load, pumps, and reads the texts or counts the clips played.
class FeedbackTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    sound.emplace(world.world());
    engine::GameObject* hud = world->CreateObject("UIHud");
    feedback = hud->AddComponent<UIFeedback>();
    for (auto* slot : {&feedback->moneyGain, &feedback->hint, &feedback->toast})
      *slot = world->CreateObject("Text", &hud->transform())->AddComponent<engine::Text>();
    engine::GameObject* p = world->CreateObject("Player");
    player = p->AddComponent<Player>();
    // The component is switched off so that the load a test writes into curLoadCapacity stands
    // until the test writes another.
    player->SetEnabled(false);
    player->curAttribute.loadCapacity = 5;
    Pump();
  }
  void TearDown() override {
    // The sound recorder is built on the world, so it goes before the base class tears down.
    sound.reset();
    ScreensTest::TearDown();
  }
  std::string Gain() { return feedback->moneyGain->text; }
  std::string Toast() { return feedback->toast->text; }
  int Heard(const char* clip) {
    auto h = sound->Heard();
    // A clip that was not heard has no entry and counts as 0.
    return h.count(clip) ? h[clip] : 0;
  }

  std::optional<testing_support::HeardSounds> sound;
  UIFeedback* feedback = nullptr;
  Player* player = nullptr;
};

TEST_F(FeedbackTest, MoneyChangesShowBesideTheCounterAndCloseOnesAddUp) {
  Wallet& money = GameManager::Instance().state.wallet;
  EXPECT_EQ(Gain(), "");
  money.Credit(2);
  Pump();
  EXPECT_EQ(Gain(), "+2");
  money.Credit(3);
  Pump();
  EXPECT_EQ(Gain(), "+5") << "arrivals close together add up";
  // The cast to int can drop a part of a frame, so two more frames carry the clock past the end of
  // the cue.
  Pump(int(UIFeedback::kShowSeconds * 60) + 2);
  EXPECT_EQ(feedback->moneyGain->color.a, 0.0f) << "faded out";
  money.Credit(4);
  Pump();
  EXPECT_EQ(Gain(), "+4");
  EXPECT_EQ(feedback->moneyGain->color.a, 1.0f);
  // The credits add up to 9, so a payment of 8 goes through even if the wallet began at 0. "+4" is
  // still up at this moment, and a plain sum would read "-4".
  ASSERT_TRUE(money.Spend(8));
  Pump();
  EXPECT_EQ(Gain(), "-8") << "a payment starts afresh";
}

TEST_F(FeedbackTest, AFullBackpackIsCuedOnceEachTimeItFills) {
  // With a capacity of 5 the load reaches full at the second and the last value. The repeated 5s
  // are the same filling and add no cue; the drop to 3 is what allows the second one.
  for (int load : {4, 5, 5, 5, 3, 5}) {
    player->curLoadCapacity = load;
    Pump();
  }
  EXPECT_EQ(Heard("Full"), 2);
  EXPECT_EQ(Toast(), "BACKPACK FULL!");
  EXPECT_EQ(feedback->hint->text, UIFeedback::HintFor(5, 5, 0));
}

TEST_F(FeedbackTest, ARefusedPurchaseSoundsAndSays) {
  // No frame is pumped here: the sound and the text must be there as soon as the call returns.
  Feedback::Refused();
  EXPECT_EQ(Heard("Refuse"), 1);
  EXPECT_EQ(Toast(), "NOT ENOUGH MONEY");
}

// A note of the game's (what the money brought into a world became) is read
// longer than a cue: still up when a cue would have faded, gone in the end.
TEST_F(FeedbackTest, ANoteStaysUpLongerThanACue) {
  Feedback::Note("1,400 COINS MADE YOUR MINER GRADE 4");
  Pump();
  EXPECT_EQ(Toast(), "1,400 COINS MADE YOUR MINER GRADE 4");
  // With the frame pumped above, the note has been up for just over 2 s, and after the next 180
  // frames for just over 5 s.
  Pump(int(2.0f * 60.0f));  // past a cue's 1.6 s
  EXPECT_GT(feedback->toast->color.a, 0.9f);
  Pump(int(3.0f * 60.0f));
  EXPECT_EQ(feedback->toast->color.a, 0.0f);
}

TEST(FeedbackHint, SaysWhatToDoUntilTheFirstDelivery) {
  struct Case {
    int load, capacity, delivered;
    bool empty;
    const char* has;
  };
  // A delivery ends the hints for a part load, but a full backpack still gets one (50 of 50 after
  // 7 delivered). A capacity of 0 with no load must read as empty, not as full, though the two
  // numbers are equal.
  for (const Case& c : {Case{0, 50, 0, false, "dig"}, Case{3, 50, 0, false, "green pad"},
                        Case{50, 50, 0, false, "full"}, Case{50, 50, 7, false, "full"},
                        Case{3, 50, 7, true, ""}, Case{0, 0, 0, false, "dig"}}) {
    const std::string hint = UIFeedback::HintFor(c.load, c.capacity, c.delivered);
    SCOPED_TRACE(hint);
    EXPECT_EQ(hint.empty(), c.empty);
    // Searching for "" succeeds in any string, so in the row without a hint the check on empty()
    // above does the work.
    EXPECT_NE(hint.find(c.has), std::string::npos);
  }
}

}  // namespace
