// The local advertising service: load delays, what may be shown, the close
// countdown, reward before close, and the placeholder drawn on its own canvas.
#include <gtest/gtest.h>

#include "core/fixture.h"
#include "platform/ads/ads.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {

using engine::AdFormat;
using engine::AdRecord;
using engine::AdService;

// Runs the service in a world that steps 0.1 s a frame. A test moves time on with world.Run, so
// load delays and countdowns pass without real waiting.
class AdServiceTest : public core_testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    service().autoClose = false;  // the viewer closes, as with a window
  }
  AdService& service() { return AdService::Instance(); }
  engine::AdRequest Request() { return engine::AdRequest::Builder().AddKeyword("k").Build(); }

  testing_support::TestWorld world{0.1f};
};

TEST_F(AdServiceTest, OnlyALoadedFullscreenAdShowsAndOnlyOnce) {
  engine::InterstitialAd ad("unit");
  ad.Show();
  EXPECT_FALSE(service().isFullscreenShowing()) << "not loaded";
  ad.LoadAd(Request());
  // Half the delay is too short; the next run brings the total to one and a half delays, which is
  // enough.
  world.Run(service().loadDelay * 0.5f);
  EXPECT_FALSE(ad.IsLoaded());
  world.Run(service().loadDelay);
  ASSERT_TRUE(ad.IsLoaded());

  engine::InterstitialAd other("unit");
  other.LoadAd(Request());
  world.Run(1.0f);
  ad.Show();
  other.Show();  // one full-screen advertisement at a time
  EXPECT_TRUE(service().isFullscreenShowing());
  EXPECT_EQ(service().Count(AdRecord::Show, AdFormat::Interstitial), 1);
  // The two are ad.Show before it had loaded and other.Show while the first was up. The last Show
  // of this test comes after the count.
  EXPECT_EQ(service().Count(AdRecord::ShowIgnored, AdFormat::Interstitial), 2);
  // The extra 0.2 s is two frames of slack past the countdown, so rounding in the steps cannot
  // leave it just short.
  world.Run(service().interstitialCloseDelay + 0.2f);
  ASSERT_TRUE(service().CloseFullscreen());
  ad.Show();
  EXPECT_FALSE(service().isFullscreenShowing()) << "shown once; load a new one";
}

TEST_F(AdServiceTest, CloseWaitsForTheCountdownAndEventsArriveInOrder) {
  engine::RewardedAd ad("video");
  std::vector<std::string> events;
  ad.OnAdOpening().Subscribe([&] { events.push_back("opening"); });
  // The cast makes the text "100"; std::to_string on a floating value would add decimals.
  ad.OnUserEarnedReward().Subscribe([&](const engine::AdReward& r) {
    events.push_back("reward " + r.type + " " + std::to_string(int(r.amount)));
  });
  ad.OnAdClosed().Subscribe([&] { events.push_back("closed"); });
  // Subscribed last yet expected first: the list records when events arrive, not the order of
  // subscribing.
  ad.OnAdLoaded().Subscribe([&] { events.push_back("loaded"); });
  ad.LoadAd(Request());
  world.Run(1.0f);
  ad.Show();
  EXPECT_EQ(events, (std::vector<std::string>{"loaded"})) << "nothing from inside Show";
  // Stops about a second before the end, so closing must still be refused. The 1.2 s that follow
  // end 0.2 s past it.
  world.Run(service().rewardedVideoLength - 1.0f);
  EXPECT_FALSE(service().CloseFullscreen()) << "still counting down";
  EXPECT_GT(service().closeCountdown(), 0.0f);
  world.Run(1.2f);
  EXPECT_FLOAT_EQ(service().closeCountdown(), 0.0f);
  ASSERT_TRUE(service().CloseFullscreen());
  // The closed event is delivered by a frame after CloseFullscreen, so the full list can only be
  // checked now.
  world.Frame();
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward coins 100", "closed"}));
}

TEST_F(AdServiceTest, HeadlessAFullscreenAdClosesItselfWhenItMay) {
  // With no value set the service decides for itself, and without a window it is expected to close
  // the advertisement.
  service().autoClose.reset();  // no window draws in tests
  engine::InterstitialAd ad("unit");
  int closed = 0;
  ad.OnAdClosed().Subscribe([&] { ++closed; });
  ad.LoadAd(Request());
  world.Run(1.0f);
  ad.Show();
  // Half a second before the countdown ends nothing may have closed. The next run ends half a
  // second after it, with exactly one close.
  world.Run(service().interstitialCloseDelay - 0.5f);
  EXPECT_EQ(closed, 0);
  world.Run(1.0f);
  EXPECT_EQ(closed, 1);
}

TEST_F(AdServiceTest, ADestroyedAdShowsAndReportsNothing) {
  auto ad = std::make_shared<engine::InterstitialAd>("unit");
  int loaded = 0;
  ad->OnAdLoaded().Subscribe([&] { ++loaded; });
  ad->LoadAd(Request());
  // Destroyed while the load is still pending; the second run would otherwise be long enough for
  // it to finish.
  ad->Destroy();
  world.Run(1.0f);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(ad->IsLoaded());
  ad->Show();
  EXPECT_FALSE(service().isFullscreenShowing());
  // An advertisement dropped without Destroy reports nothing either.
  auto dropped = std::make_shared<engine::RewardedAd>("unit");
  dropped->OnAdLoaded().Subscribe([&] { ++loaded; });
  dropped->LoadAd(Request());
  // Gives up the test's only reference in the middle of a load. The counter is shared with the
  // first half, so it must still be 0.
  dropped.reset();
  world.Run(1.0f);
  EXPECT_EQ(loaded, 0);
}

TEST_F(AdServiceTest, PlaceholdersAreDrawnOnTheirOwnCanvas) {
  engine::BannerView banner("banner", engine::AdSize::Banner(), engine::AdPosition::Bottom);
  banner.LoadAd(Request());
  world.Run(1.0f);
  engine::GameObject* root = world->Find("AdsOverlay");
  ASSERT_NE(root, nullptr);
  auto* canvas = root->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  engine::GameObject* strip = world->FindPath("AdsOverlay/Banner");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->activeInHierarchy());
  // Lays the canvas out now, so the rectangle read next is up to date.
  world->System<engine::UiSystem>().Layout();
  const engine::Rect r = strip->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_NEAR(r.y, 0.0f, 0.5f) << "at the bottom of the screen";
  EXPECT_NEAR(r.center().x, engine::Screen::width() / 2.0f, 0.5f);
  // The strip is 960 canvas units wide, and the scale factor turns units into pixels: at 0.5 it
  // would be 480.
  EXPECT_NEAR(r.width, 960.0f * canvas->scaleFactor(), 0.5f);
  banner.Hide();
  world.Frame();
  EXPECT_FALSE(strip->activeInHierarchy());
  // Shown again so that the last check can tell that the full-screen cover left the banner in
  // place.
  banner.Show();

  engine::InterstitialAd ad("unit");
  ad.LoadAd(Request());
  world.Run(1.0f);
  ad.Show();
  world.Frame();
  engine::GameObject* cover = world->FindPath("AdsOverlay/Fullscreen");
  engine::GameObject* close = world->FindPath("AdsOverlay/Fullscreen/Close");
  ASSERT_NE(cover, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(cover->activeInHierarchy());
  EXPECT_FALSE(close->activeInHierarchy()) << "no close button during the countdown";
  world.Run(service().interstitialCloseDelay + 0.2f);
  ASSERT_TRUE(close->activeInHierarchy());
  // The click ends the advertisement at once, but the cover is only checked after another frame
  // has updated the canvas.
  close->GetComponent<engine::Button>()->Click();
  EXPECT_FALSE(service().isFullscreenShowing());
  world.Frame();
  EXPECT_FALSE(cover->activeInHierarchy());
  EXPECT_TRUE(strip->activeInHierarchy());
}

}  // namespace
