/*
 * Requests the game's ads, pauses play around them and keeps count of rewards. OnCreate settles
 * which manager survives, OnStart makes the first requests, and each close handler requests
 * replacements. OnUpdate polls the ad service and stops game time while a full-screen ad shows.
 * The amount to pay out waits in crToClaim until Claim clears it, while rewardsEarned separately
 * counts the rewards reported.
 */
#include "ads/ads_manager.h"

#include "core/saturate.h"
#include "core/sound_mgr.h"
#include "platform/time/time.h"

engine::Handle<AdsManager> AdsManager::Instance;

QUARRY_COMPONENT(AdsManager);

void AdsManager::Reflect(engine::TypeBuilder<AdsManager>& t) {
  t.Field("counterToShowVideo", &AdsManager::counterToShowVideo);
  t.Method("ShowFullscreen", &AdsManager::ShowFullscreen)
      .Method("ShowVideoForReward_A", &AdsManager::ShowVideoForReward_A)
      .Method("ShowVideoForReward_B", &AdsManager::ShowVideoForReward_B)
      .Method("DestroyInterstitialAd", &AdsManager::DestroyInterstitialAd);
}

void AdsManager::OnCreate() {
  // A second manager leaves Instance alone and destroys only its own component. The flag makes
  // OnStart return early, so a duplicate requests no ads.
  if (Instance && Instance.get() != this) {
    duplicate_ = true;
    engine::Destroy(this);
    return;
  }
  Instance = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void AdsManager::OnStart() {
  if (duplicate_) return;
  engine::AdService& service = engine::AdService::Instance();
  service.SetPauseAppWhileFullscreen(true);
  service.Initialize([] {});
  rewardedAd_A = RequestAndLoadRewardAd(rewardAdsID_A);
  rewardedAd_B = RequestAndLoadRewardAd(rewardAdsID_B);
  RequestBanner();
  RequestAndLoadInterstitialAd();
  counter = 0;
}

void AdsManager::OnUpdate() {
  const bool showing = engine::AdService::Instance().isFullscreenShowing();
  // Acts only when the showing state flips, so resumeScale is taken once per ad, before the scale
  // becomes 0. A game at speed 2 goes to 0 and back to 2; if something set 1 meanwhile, it stays
  // 1.
  if (showing == pausedForAd) return;
  pausedForAd = showing;
  if (showing) {
    resumeScale = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
    SoundMgr::Instance().Pause();
  } else {
    // Whoever changed the speed meanwhile has the last word.
    if (engine::Time::timeScale() == 0.0f) engine::Time::SetTimeScale(resumeScale);
    SoundMgr::Instance().Resume();
  }
}

// With counterToShowVideo at 3, two calls only count and the third shows the ad. The count
// restarts even when no interstitial exists.
void AdsManager::ShowFullscreen() {
  counter = SaturatingAdd(counter, 1);
  if (counter >= counterToShowVideo) {
    if (interstitialAd) interstitialAd->Show();
    counter = 0;
  }
}

void AdsManager::ShowVideoForReward_A() {
  crToClaim = 100;
  if (rewardedAd_A) rewardedAd_A->Show();
  counter = 0;
}

void AdsManager::ShowVideoForReward_B() {
  if (rewardedAd_B) rewardedAd_B->Show();
}

void AdsManager::CacheToBeClaim(int amount) {
  crToClaim = amount;
}

int AdsManager::Claim(bool clear) {
  // Copied before clearing, so the caller still receives the amount that is being reset.
  const int amount = crToClaim;
  if (clear) crToClaim = 0;
  return amount;
}

void AdsManager::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->Destroy();
}

engine::AdRequest AdsManager::CreateAdRequest() {
  return engine::AdRequest::Builder()
      .AddKeyword("game")
      .AddKeyword("casual")
      .AddKeyword("free")
      .Build();
}

std::shared_ptr<engine::RewardedAd> AdsManager::RequestAndLoadRewardAd(
    const std::string& adUnitId) {
  auto ad = std::make_shared<engine::RewardedAd>(adUnitId);
  // The callbacks hold a handle instead of a bare this, so an event arriving after the manager is
  // gone finds null and does nothing.
  engine::Handle<AdsManager> self(this);
  ad->OnAdClosed().Subscribe([self] {
    if (AdsManager* m = self.get()) m->HandleRewardedAdClosed();
  });
  ad->OnUserEarnedReward().Subscribe([self](const engine::AdReward& reward) {
    if (AdsManager* m = self.get()) m->HandleUserEarnedReward(reward);
  });
  ad->LoadAd(CreateAdRequest());
  return ad;
}

void AdsManager::RequestBanner() {
  bannerView = std::make_shared<engine::BannerView>(bannerAdsID, engine::AdSize::Banner(),
                                                    engine::AdPosition::Bottom);
  bannerView->LoadAd(CreateAdRequest());
}

void AdsManager::RequestAndLoadInterstitialAd() {
  DestroyInterstitialAd();
  interstitialAd = std::make_shared<engine::InterstitialAd>(fullscreenAdsID);
  engine::Handle<AdsManager> self(this);
  interstitialAd->OnAdClosed().Subscribe([self] {
    if (AdsManager* m = self.get()) m->HandleOnAdClosed();
  });
  interstitialAd->LoadAd(CreateAdRequest());
}

void AdsManager::HandleOnAdClosed() {
  RequestAndLoadInterstitialAd();
}

// The event does not say which video closed, so both are requested anew.
void AdsManager::HandleRewardedAdClosed() {
  rewardedAd_A = RequestAndLoadRewardAd(rewardAdsID_A);
  rewardedAd_B = RequestAndLoadRewardAd(rewardAdsID_B);
}

// The reward stays in crToClaim until Claim hands it out; the count tells
// whoever offered it that the video was watched to the end.
void AdsManager::HandleUserEarnedReward(const engine::AdReward&) {
  rewardsEarned = SaturatingAdd(rewardsEarned, 1);
}
