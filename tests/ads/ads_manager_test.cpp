// The ads manager on the local advertising service: what it requests at
// start, the interstitial counter, the reward waiting to be claimed, the
// single instance, and replacing advertisements once they close.
#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include "characters/player.h"
#include "core/fixture.h"
#include "core/ui_manager.h"
#include "platform/time/time.h"
#include "support/test_world.h"
#include "transport/elevator.h"

namespace {

using engine::AdFormat;
using engine::AdRecord;
using engine::AdService;

// Each test starts from a fresh manager that has already run its first frame, so the start
// requests are recorded but no advertisement has had time to load. A test that needs a loaded one
// runs a second first.
class AdsManagerTest : public core_testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Set here because one test below switches it off on the shared service. With it on, a
    // full-screen advertisement closes by itself after its delay or length.
    AdService::Instance().autoClose = true;
    ads = world->CreateObject("AdsManager")->AddComponent<AdsManager>();
    world.Frame();  // first frame: requests
  }
  AdService& service() { return AdService::Instance(); }
  void RunSeconds(float s) { world.Run(s); }
  // Show calls that reached the service, shown or not.
  int InterstitialShowCalls() {
    // Ignored calls count too, since a second interstitial can fall due while the first is still
    // up. The counter is what is tested, not whether the service could show anything.
    return service().Count(AdRecord::Show, AdFormat::Interstitial) +
           service().Count(AdRecord::ShowIgnored, AdFormat::Interstitial);
  }

  // A frame is 0.1 s, so running 1 s takes about ten frames, and waits such as 0.3 s below stand
  // for about three.
  testing_support::TestWorld world{0.1f};
  AdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, FirstFrameInitialisesAndRequestsOneOfEachWithTheKeywords) {
  EXPECT_EQ(AdsManager::Instance.get(), ads);
  EXPECT_TRUE(service().pauseAppWhileFullscreen());
  EXPECT_EQ(service().Count(AdRecord::Initialize), 1);
  std::vector<std::pair<AdFormat, std::string>> requested;
  for (const AdRecord& r : service().records()) {
    // The initialisation leaves a record in the same list, so other kinds are passed over.
    if (r.kind != AdRecord::Request) continue;
    requested.emplace_back(r.format, r.unitId);
    EXPECT_EQ(r.keywords, (std::vector<std::string>{"game", "casual", "free"}));
  }
  // Comparing whole vectors pins the order and the number of requests as well: a fifth request or
  // a swapped pair fails.
  EXPECT_EQ(requested, (std::vector<std::pair<AdFormat, std::string>>{
                           {AdFormat::Rewarded, QUARRY_AD_REWARDED_ID},
                           {AdFormat::Rewarded, QUARRY_AD_REWARDED2_ID},
                           {AdFormat::Banner, QUARRY_AD_BANNER_ID},
                           {AdFormat::Interstitial, QUARRY_AD_INTERSTITIAL_ID}}));
  EXPECT_FALSE(ads->interstitialAd->IsLoaded()) << "loads take a moment";
  RunSeconds(1.0f);
  EXPECT_TRUE(service().isInitialized());
  EXPECT_TRUE(ads->interstitialAd->IsLoaded());
  EXPECT_TRUE(ads->rewardedAd_A->IsLoaded());
  EXPECT_TRUE(ads->rewardedAd_B->IsLoaded());
  EXPECT_TRUE(ads->bannerView->isVisible());
  EXPECT_EQ(ads->bannerView->position(), engine::AdPosition::Bottom);
  EXPECT_EQ(ads->counter, 0);
}

// With a threshold of 3, calls one and two only count and the third shows and sets the counter
// back to 0. In the second half the count goes 1, then 0 through video A, then 1 and 2, so the
// fourth call shows nothing. Without that reset it would have shown at the second call after the
// video.
TEST_F(AdsManagerTest, InterstitialIsShownOncePerCounterToShowVideoRequests) {
  ads->counterToShowVideo = 3;
  RunSeconds(1.0f);
  ads->ShowFullscreen();
  ads->ShowFullscreen();
  EXPECT_EQ(InterstitialShowCalls(), 0);
  ads->ShowFullscreen();
  EXPECT_EQ(InterstitialShowCalls(), 1);
  EXPECT_EQ(ads->counter, 0);

  ads->ShowFullscreen();
  ads->ShowVideoForReward_A();  // resets the count
  ads->ShowFullscreen();
  ads->ShowFullscreen();
  EXPECT_EQ(InterstitialShowCalls(), 1);
  EXPECT_EQ(ads->counter, 2);
  // No frame has run since the first interstitial went up, so this request reaches the service
  // while that one is still open. That is why the helper counts ignored shows.
  ads->ShowFullscreen();
  EXPECT_EQ(InterstitialShowCalls(), 2);
}

// The steps run in order on one manager, and each starts from what the step before left in
// crToClaim. Claim returns the waiting amount either way; its argument decides whether the amount
// is then cleared.
TEST_F(AdsManagerTest, ClaimHandsOutTheRewardOnlyWhenCleared) {
  struct Step {
    const char* what;
    std::function<int(AdsManager&)> act;  // returns what Claim gave, or -1
    int expectedResult;
    int expectedLeft;
  };
  const Step steps[] = {
      {"nothing yet", [](AdsManager& a) { return a.Claim(true); }, 0, 0},
      {"video A",
       [](AdsManager& a) {
         // The 100 is waiting as soon as the call returns, as no frame runs between the steps.
         a.ShowVideoForReward_A();
         return -1;
       },
       -1, 100},
      {"peek", [](AdsManager& a) { return a.Claim(false); }, 100, 100},
      {"take", [](AdsManager& a) { return a.Claim(true); }, 100, 0},
      {"take again", [](AdsManager& a) { return a.Claim(true); }, 0, 0},
      {"cache",
       [](AdsManager& a) {
         a.CacheToBeClaim(35);
         return -1;
       },
       -1, 35},
      {"video B leaves it",
       [](AdsManager& a) {
         // Video B must not overwrite a waiting amount: the 35 cached before it is still there to
         // take in the next step.
         a.ShowVideoForReward_B();
         return -1;
       },
       -1, 35},
      {"take cached", [](AdsManager& a) { return a.Claim(true); }, 35, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.act(*ads), s.expectedResult) << s.what;
    EXPECT_EQ(ads->crToClaim, s.expectedLeft) << s.what;
  }
}

TEST_F(AdsManagerTest, ASecondManagerLeavesTheFirstInCharge) {
  const int requests = service().Count(AdRecord::Request);
  auto* second = world->CreateObject("AdsManager")->AddComponent<AdsManager>();
  // The handle is taken while the duplicate still exists. After the frames below the raw pointer
  // may dangle, whereas the handle turns false once its object is gone.
  engine::Handle<AdsManager> secondHandle(second);
  EXPECT_EQ(AdsManager::Instance.get(), ads);
  world.Frames(3);
  EXPECT_FALSE(secondHandle) << "the duplicate removes itself";
  EXPECT_EQ(AdsManager::Instance.get(), ads);
  EXPECT_EQ(service().Count(AdRecord::Request), requests) << "the duplicate requests nothing";
}

// While a full-screen advertisement is up the game stands still, whatever
// speed it ran at; afterwards it runs at that speed again.
TEST_F(AdsManagerTest, TheGameStandsStillWhileAnInterstitialIsUp) {
  for (float speed : {1.0f, 5.0f}) {
    SCOPED_TRACE(speed);
    // Gives the interstitial time to load, and on the second pass its replacement too. The pass
    // before ended at speed 1, so this wait runs at normal speed.
    RunSeconds(1.0f);
    engine::Time::SetTimeScale(speed);
    ads->ShowFullscreen();
    ASSERT_TRUE(service().isFullscreenShowing());
    // The standstill is checked a frame after the call, and the game time is read after that frame
    // so that the comparison starts from a stopped clock.
    world.Frame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const double gameTime = world->time().time;
    RunSeconds(1.0f);
    EXPECT_EQ(world->time().time, gameTime) << "no game time passes under the advertisement";
    // The advertisement closes although the game clock stands still, so its delay cannot depend on
    // game time. One more frame then brings the old speed back.
    RunSeconds(service().interstitialCloseDelay);
    ASSERT_FALSE(service().isFullscreenShowing());
    world.Frame();
    EXPECT_EQ(engine::Time::timeScale(), speed);
  }
  // The time scale is global and would otherwise stay at 5 for whatever runs next.
  engine::Time::SetTimeScale(1.0f);
}

// An interstitial that falls due over an open screen or during a ride waits
// until both are over; the next one is due a whole interval after the first.
TEST_F(AdsManagerTest, AnInterstitialDueOverAScreenOrARideWaitsUntilBothAreOver) {
  engine::GameObject* miner = world->CreateObject("Player");
  miner->tag = "Player";
  // The component is present but switched off, so the character does nothing of its own during the
  // test. A ride is set up below as an elevator platform parented to it.
  miner->AddComponent<Player>()->SetEnabled(false);
  struct Case {
    bool screen, ride;
  };
  // The cases share one manager and one service, so each must end with the interstitial closed and
  // the counter at 0. Shows are therefore compared with the number before the case.
  for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " ride " << c.ride);
    engine::GameObject* screen = nullptr;
    engine::GameObject* platform = nullptr;
    if (c.screen) {
      screen = world->CreateObject("UISettings(Clone)");
      UiManager::Instance().GetUIList().emplace_back(screen);
    }
    if (c.ride) {
      platform = world->CreateObject("ElevatorPlane(Clone)", &miner->transform());
      platform->AddComponent<ElevatorPlane>();
    }
    const int shownBefore = service().Count(AdRecord::Show, AdFormat::Interstitial);
    ads->ShowFullscreen();
    // A second is enough for an interstitial to load, so its absence here comes from the screen or
    // the ride and not from loading.
    RunSeconds(1.0f);
    EXPECT_FALSE(service().isFullscreenShowing());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the game goes on under the screen";
    if (screen) {
      UiManager::Instance().GetUIList().clear();
      engine::Destroy(screen);
      RunSeconds(1.0f);
      // With a screen alone the interstitial comes up during this second and must still be up at
      // the check, so interstitialCloseDelay has to be longer than that. With a ride as well,
      // closing the screen is not enough.
      EXPECT_EQ(service().isFullscreenShowing(), !c.ride) << "the screen closed";
    }
    if (platform) {
      engine::Destroy(platform);
      world.Frame();
      world.Frame();
    }
    EXPECT_TRUE(service().isFullscreenShowing());
    EXPECT_EQ(service().Count(AdRecord::Show, AdFormat::Interstitial), shownBefore + 1);
    // The extra second lets the replacement load before the next case asks for it.
    RunSeconds(service().interstitialCloseDelay + 1.0f);
    ASSERT_FALSE(service().isFullscreenShowing());
    EXPECT_EQ(ads->counter, 0);
  }
}

TEST_F(AdsManagerTest, AClosedInterstitialIsReplacedByAFreshOne) {
  RunSeconds(1.0f);
  // Serials are compared rather than pointers, because a new advertisement could be allocated at
  // the old one's address.
  const uint64_t before = ads->interstitialAd->serial();
  ads->ShowFullscreen();
  ASSERT_TRUE(service().isFullscreenShowing());
  // The 0.3 s beyond the delay leaves a few frames for the closed event to arrive and the
  // replacement to be requested. Loading it takes the further second below.
  RunSeconds(service().interstitialCloseDelay + 0.3f);
  EXPECT_FALSE(service().isFullscreenShowing());
  ASSERT_TRUE(ads->interstitialAd);
  EXPECT_NE(ads->interstitialAd->serial(), before);
  RunSeconds(1.0f);
  EXPECT_TRUE(ads->interstitialAd->IsLoaded());
  ads->ShowFullscreen();
  // This counts real shows, not ignored ones, so the replacement was really accepted by the
  // service.
  EXPECT_EQ(service().Count(AdRecord::Show, AdFormat::Interstitial), 2);
}

TEST_F(AdsManagerTest, EitherClosedVideoReplacesBothVideos) {
  RunSeconds(1.0f);
  const uint64_t a = ads->rewardedAd_A->serial(), b = ads->rewardedAd_B->serial();
  // Video B alone is played, yet both serials must change, so video A is replaced without having
  // been shown.
  ads->ShowVideoForReward_B();
  RunSeconds(service().rewardedVideoLength + 0.3f);
  EXPECT_EQ(service().Count(AdRecord::Reward, AdFormat::Rewarded), 1);
  EXPECT_NE(ads->rewardedAd_A->serial(), a);
  EXPECT_NE(ads->rewardedAd_B->serial(), b);
  EXPECT_EQ(ads->crToClaim, 0) << "only video A sets a reward to claim";
  RunSeconds(1.0f);
  EXPECT_TRUE(ads->rewardedAd_A->IsLoaded());
  EXPECT_TRUE(ads->rewardedAd_B->IsLoaded());
}

TEST_F(AdsManagerTest, HandlersRunInALaterFrameNotInsideTheCall) {
  // With automatic closing off, the test itself picks the moment of closing and can look at the
  // manager before the next frame.
  service().autoClose = false;
  RunSeconds(service().interstitialCloseDelay + 1.0f);
  const uint64_t before = ads->interstitialAd->serial();
  ads->ShowFullscreen();
  RunSeconds(service().interstitialCloseDelay + 0.2f);
  // Well past the usual delay something is still open to close, which shows that the switch took
  // effect.
  ASSERT_TRUE(service().CloseFullscreen());
  EXPECT_EQ(ads->interstitialAd->serial(), before) << "the closed event is queued";
  world.Frame();
  EXPECT_NE(ads->interstitialAd->serial(), before);
}

}  // namespace
