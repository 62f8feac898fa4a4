// The advertisements of the game: a banner at the bottom of the screen, an
// interstitial and two rewarded videos, each kept loaded and replaced by a
// fresh one after it closes. One manager exists for the whole run.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/scene/scene.h"

class AdsManager : public engine::Component {
 public:
  // The one manager; empty until it is created.
  static engine::Handle<AdsManager> Instance;

  std::string bannerAdsID = QUARRY_AD_BANNER_ID;
  std::string fullscreenAdsID = QUARRY_AD_INTERSTITIAL_ID;
  std::string rewardAdsID_A = QUARRY_AD_REWARDED_ID;
  std::string rewardAdsID_B = QUARRY_AD_REWARDED2_ID;
  int counterToShowVideo = 1;
  int counter = 0;
  std::shared_ptr<engine::InterstitialAd> interstitialAd;
  std::shared_ptr<engine::RewardedAd> rewardedAd_A;
  std::shared_ptr<engine::RewardedAd> rewardedAd_B;
  std::shared_ptr<engine::BannerView> bannerView;
  int crToClaim = 0;
  // Rewards the viewer has earned in this run, counted as each is reported:
  // an offer that showed a video knows by it that the video was watched.
  int rewardsEarned = 0;

  static void Reflect(engine::TypeBuilder<AdsManager>& t);

  // Counts one interstitial request and shows the interstitial when due.
  void ShowFullscreen();
  void ShowVideoForReward_A();
  void ShowVideoForReward_B();
  void CacheToBeClaim(int amount);
  // The reward waiting to be claimed; with `clear` it is handed out (set to 0).
  int Claim(bool clear);
  void DestroyInterstitialAd();
  engine::AdRequest CreateAdRequest();
  std::shared_ptr<engine::RewardedAd> RequestAndLoadRewardAd(const std::string& adUnitId);
  void RequestBanner();
  void RequestAndLoadInterstitialAd();

  void HandleRewardedAdClosed();
  void HandleUserEarnedReward(const engine::AdReward& reward);
  void HandleOnAdClosed();

  void OnCreate() override;
  void OnStart() override;
  // The game stands still, and the music rests, while a full-screen
  // advertisement is up; both go on as they were once it closes.
  void OnUpdate() override;
  bool WorldPausedForAd() const { return pausedForAd; }

 private:
  bool pausedForAd = false;
  float resumeScale = 1.0f;
  bool duplicate_ = false;
};
