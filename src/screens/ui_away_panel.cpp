#include "screens/ui_away_panel.h"

#include "ads/ads_manager.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/ui_manager.h"
#include "economy/away_earnings.h"
#include "persistence/game_save.h"
#include "platform/ads/ads.h"
#include "platform/time/time.h"

QUARRY_COMPONENT(UIAwayPanel);

namespace {

// The save pays the earnings while away and shows them on this panel.
const bool kOfferHanded = [] {
  GameSave::SetAwayOffer([](int earned, int64_t seconds) { UIAwayPanel::Offer(earned, seconds); });
  return true;
}();

}  // namespace

namespace {
constexpr const char* kName = "UIAwayPanel";
// What the next panel opened shows.
int g_offerEarned = 0;
int64_t g_offerSeconds = 0;
constexpr float kRewardGrace = 0.5f;  // seconds of real time
}  // namespace

void UIAwayPanel::Reflect(engine::TypeBuilder<UIAwayPanel>& t) {
  t.Field("amountText", &UIAwayPanel::amountText)
      .Field("awayText", &UIAwayPanel::awayText)
      .Field("doubleButton", &UIAwayPanel::doubleButton)
      .Field("doubleLabel", &UIAwayPanel::doubleLabel);
  t.Method("CollectButton", &UIAwayPanel::CollectButton)
      .Method("DoubleButton", &UIAwayPanel::DoubleButton);
}

bool UIAwayPanel::Offer(int earned, int64_t seconds) {
  g_offerEarned = earned;
  g_offerSeconds = seconds;
  return UiManager::Instance().Load(kName, nullptr);
}

void UIAwayPanel::OnStart() {
  earned = g_offerEarned;
  seconds = g_offerSeconds;
  Show();
}

void UIAwayPanel::Show() {
  if (engine::Text* t = amountText.get())
    t->SetText("+" + std::to_string(doubled ? SaturatingAdd(earned, earned) : earned));
  if (engine::Text* t = awayText.get())
    t->SetText(doubled ? "Doubled! Your workers thank you"
                       : "Your workers dug for " + away::DurationText(seconds));
  if (engine::Button* b = doubleButton.get()) {
    b->interactable = !waiting && !doubled;
    b->gameObject().SetActive(!doubled);
  }
  if (engine::Text* t = doubleLabel.get()) t->SetText(waiting ? "PLAYING..." : "WATCH VIDEO: x2");
}

void UIAwayPanel::CollectButton() {
  // The earnings were paid when the game started; a video under way keeps
  // its reward in the ads manager for nobody, so the panel waits for it.
  if (waiting) return;
  UiManager::Instance().Move(&gameObject());
}

void UIAwayPanel::DoubleButton() {
  if (waiting || doubled || earned <= 0) return;
  AdsManager* ads = AdsManager::Instance.get();
  if (!ads || !ads->rewardedAd_B || !ads->rewardedAd_B->IsLoaded()) return;
  ads->CacheToBeClaim(earned);
  // The placeholder video says what it rewards.
  engine::AdService::Instance().reward = {"coins", static_cast<double>(earned)};
  rewardsBefore = ads->rewardsEarned;
  waiting = true;
  ads->ShowVideoForReward_B();
  // A video refused at once (another one on the screen) leaves the offer.
  waiting = engine::AdService::Instance().isFullscreenShowing();
  if (!waiting) ads->Claim(true);
  closedFor = 0.0f;
  Show();
}

void UIAwayPanel::OnUpdate() {
  if (!waiting) return;
  AdsManager* ads = AdsManager::Instance.get();
  if (ads && ads->rewardsEarned != rewardsBefore) {
    const int extra = ads->Claim(true);
    GameManager::Instance().state.Receive(extra);
    waiting = false;
    doubled = true;
    Show();
    return;
  }
  if (engine::AdService::Instance().isFullscreenShowing()) {
    closedFor = 0.0f;
    return;
  }
  // Closed with no reward reported (its event comes a frame or so after the
  // close): after a moment the offer stands again, and nothing is paid.
  closedFor += engine::Time::unscaledDeltaTime();
  if (closedFor > kRewardGrace) {
    if (ads) ads->Claim(true);
    waiting = false;
    Show();
  }
}
