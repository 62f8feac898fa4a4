// Rewards where they happen: "+N" rising from the place that paid (close
// payments add up), and on a finished structure a burst of coins, a shake of
// the following camera and a vibration, the last two each off by a switch.
#include "items/rewards.h"

#include <gtest/gtest.h>

#include "characters/camera_move.h"
#include "items/item_fixture.h"
#include "platform/haptics/haptics.h"
#include "platform/particles/particles.h"
#include "saves/game_cfg_mgr.h"
#include "support/scratch_folders.h"

namespace {

using items_test::ItemScene;

class RewardsTest : public ::testing::Test {
 protected:
  // Settings and the vibration count outlive a single test, so they are reset here and again in
  // TearDown. The closing frame lets the camera start following before a test reads its position.
  void SetUp() override {
    GameCfgMgr::ResetForTests();
    engine::Haptics::ResetForTests();
    s.world().CreateObject("Player")->tag = "Player";
    engine::GameObject* cam = s.world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 10, -8});
    follow = cam->AddComponent<CameraMove>();
    s.Frame();
  }
  void TearDown() override {
    GameCfgMgr::ResetForTests();
    engine::Haptics::ResetForTests();
  }
  std::vector<RisingText*> Pops() {
    std::vector<RisingText*> out;
    // A destroyed object can still be found until its frame ends, so texts that are already on
    // their way out are not counted.
    for (RisingText* r : s.world().FindComponents<RisingText>())
      if (!r->gameObject().destroyPending()) out.push_back(r);
    return out;
  }

  // Declared before the scene, so it is created first and removed last: members are destroyed in
  // reverse order.
  testing_support::ScratchFolders folders{"rewards"};
  ItemScene s;
  CameraMove* follow = nullptr;
};

TEST_F(RewardsTest, PaymentsRiseFromWhereTheyArePaidAndCloseOnesAddUp) {
  Rewards::PopAt({1, 1, 3}, 4);
  s.Frame();
  // A second payment at the same spot one frame later joins the text already there, 4 + 4 = "+8",
  // instead of adding another.
  Rewards::PopAt({1, 1, 3}, 4);
  ASSERT_EQ(Pops().size(), 1u);
  auto* text = Pops()[0]->gameObject().GetComponent<engine::WorldText>();
  EXPECT_EQ(text->text, "+8");
  EXPECT_TRUE(text->onTop) << "no building hides it";
  Rewards::PopAt({-4, 1, 3}, 2);
  EXPECT_EQ(Pops().size(), 2u) << "another place has its own";
  Rewards::PopAt({-4, 1, 3}, 0);
  EXPECT_EQ(Pops().size(), 2u) << "nothing paid, nothing shown";

  const float startY = Pops()[0]->transform().position().y;
  s.Frames(s.FramesFor(0.5f));
  EXPECT_GT(Pops()[0]->transform().position().y, startY + 0.5f) << "it rises";
  s.Frames(s.FramesFor(1.0f));
  EXPECT_TRUE(Pops().empty()) << "and goes";
}

TEST_F(RewardsTest, AFinishedStructureBurstsShakesAndVibratesUnlessSwitchedOff) {
  struct Case {
    bool shakeOn, hapticsOn;
  };
  for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << c.shakeOn << c.hapticsOn);
    GameCfgMgr::Instance().SetShakeOn(c.shakeOn);
    GameCfgMgr::Instance().SetHapticsOn(c.hapticsOn);
    // The count starts again for each case, so one request is expected each time and not a running
    // sum.
    engine::Haptics::ResetForTests();
    const glm::vec3 before = follow->transform().position();
    Rewards::Finished({2, 1, 3});
    EXPECT_EQ(follow->shaking(), c.shakeOn);
    EXPECT_EQ(engine::Haptics::requests(), c.hapticsOn ? 1 : 0);
    EXPECT_NE(s.world().Find("CoinBurst"), nullptr);
    s.Frames(s.FramesFor(1.0f));
    EXPECT_FALSE(follow->shaking()) << "a short shake";
    EXPECT_LT(glm::distance(follow->transform().position(), before), 1e-3f)
        << "the camera comes back to where it was";
    // After 2.5 s in all the burst must be gone. That also keeps the next case from finding this
    // one's burst by name.
    s.Frames(s.FramesFor(1.5f));
    EXPECT_EQ(s.world().Find("CoinBurst"), nullptr) << "the burst goes";
  }
  // A layer shakes without vibrating; a hire vibrates without shaking.
  GameCfgMgr::Instance().SetShakeOn(true);
  GameCfgMgr::Instance().SetHapticsOn(true);
  engine::Haptics::ResetForTests();
  Rewards::LayerCompleted();
  EXPECT_TRUE(follow->shaking());
  EXPECT_EQ(engine::Haptics::requests(), 0);
  // Lets the layer's shake run out, otherwise the check that a hire does not shake would see the
  // earlier one.
  s.Frames(s.FramesFor(1.0f));
  Rewards::Hired();
  EXPECT_FALSE(follow->shaking());
  EXPECT_EQ(engine::Haptics::requests(), 1);
}

}  // namespace
