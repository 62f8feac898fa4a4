/*
 * Simulates advertisements on timers: a load finishes after a delay, and what is shown is a
 * placeholder drawn over the game. Each advertisement object shares its state with the single
 * service, which tracks it weakly and moves it on from loading. A frame system first advances the
 * timers and then delivers the queued events, so handlers do not run in the middle of a state
 * change. Requests, shows and closes are also recorded, to be counted later. A full-screen
 * advertisement must have finished loading before it is shown; otherwise the attempt is only
 * recorded as ignored.
 */
#include "platform/ads/ads.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace engine {
namespace ad_detail {

// Banners stay at Loaded and are displayed from there; only the full-screen formats go on to Shown
// and Finished. LoadAd does nothing in those two states, so another full-screen showing needs a
// new object.
enum class Status { Idle, Loading, Loaded, Shown, Finished };

struct AdState {
  AdFormat format;
  std::string unitId;
  uint64_t serial = 0;
  Status status = Status::Idle;
  float loadTimer = 0.0f;
  bool destroyed = false;
  bool visible = true;  // banners: shown once loaded unless hidden
  AdEvent<> loaded, opening, closed;
  AdEvent<const AdReward&> reward;
};

}  // namespace ad_detail

using ad_detail::AdState;
using ad_detail::Status;

namespace {
// A plain enum, since Queue and Pending carry the value as an int.
enum What { kInitialized, kLoaded, kOpening, kReward, kClosed };

std::unique_ptr<AdService>& Slot() {
  static std::unique_ptr<AdService> instance;
  return instance;
}

// Drives the service from the frame loop of the current world.
class AdFrameSystem : public FrameSystem {
 public:
  explicit AdFrameSystem(World& world) : world_(world) {}
  void OnAnimate(float) override {
    // Fetched anew each frame, because ResetForTests replaces the service.
    AdService& ads = AdService::Instance();
    // Unscaled time keeps loads and countdowns moving when the game's time scale is 0. Delivery
    // follows the step, so events queued by it go out in the same frame.
    ads.Advance(world_.time().unscaledDeltaTime);
    ads.DeliverEvents();
  }
  int order() const override { return 50; }

 private:
  World& world_;
};

// The placeholder advertisements, drawn on a canvas of their own.
struct AdOverlay {
  Handle<GameObject> root, banner, cover, title, body, countdown, close;
};
AdOverlay& TheOverlay() {
  static AdOverlay o;
  return o;
}

// Equal anchors give a rectangle of fixed `size` placed at `pos`; anchors from {0, 0} to {1, 1}
// with a zero size fill the parent.
GameObject* MakeRect(World& w, const char* name, GameObject* parent, glm::vec2 aMin, glm::vec2 aMax,
                     glm::vec2 pivot, glm::vec2 size, glm::vec2 pos) {
  GameObject* o = w.CreateObject(name, parent ? &parent->transform() : nullptr);
  RectTransform* r = RectTransform::Ensure(*o);
  r->SetAnchors(aMin, aMax);
  r->SetPivot(pivot);
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(pos);
  return o;
}

Text* AddText(GameObject* o, const std::string& s, float size, glm::vec4 color) {
  auto* t = o->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = color;
  t->alignment = TextAlign::Center;
  t->verticalAlignment = TextVerticalAlign::Middle;
  // Labels take no touches, so a tap on the word Close is left to the button beneath it.
  t->raycastTarget = false;
  return t;
}

// Builds the whole overlay with the banner and the cover inactive. UpdateOverlay switches them on
// and writes the title and countdown, which start empty for that reason.
void BuildOverlay(World& w) {
  AdOverlay& o = TheOverlay();
  GameObject* root = w.CreateObject("AdsOverlay");
  // Kept across scene changes, so a banner or a showing advertisement does not go away with the
  // scene it began in.
  w.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 1000;
  o.root = root;

  // A banner of 320 x 50 points is 960 x 150 UI units.
  GameObject* banner = MakeRect(w, "Banner", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f},
                                {960.0f, 150.0f}, {0.0f, 0.0f});
  auto* bannerImage = banner->AddComponent<Image>();
  bannerImage->color = {0.13f, 0.16f, 0.22f, 0.96f};
  GameObject* bannerText =
      MakeRect(w, "Text", banner, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  AddText(bannerText, "Quarry  -  dig deeper, build higher", 44.0f, {1.0f, 0.85f, 0.35f, 1.0f});
  GameObject* tag = MakeRect(w, "Tag", banner, {0, 1}, {0, 1}, {0, 1}, {90, 44}, {8, -6});
  AddText(tag, "Ad", 40.0f, {0.86f, 0.89f, 0.93f, 1.0f});
  banner->SetActive(false);
  o.banner = banner;

  GameObject* cover = MakeRect(w, "Fullscreen", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* coverImage = cover->AddComponent<Image>();
  coverImage->color = {0.05f, 0.06f, 0.09f, 0.97f};  // takes every touch while it shows
  GameObject* title =
      MakeRect(w, "Title", cover, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 160}, {0, 380});
  AddText(title, "", 80.0f, {1.0f, 0.85f, 0.35f, 1.0f});
  o.title = title;
  GameObject* body =
      MakeRect(w, "Body", cover, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 400}, {0, 60});
  AddText(body, "Mine the pit, haul the ore,\nraise the town block by block.", 54.0f,
          {0.9f, 0.92f, 0.95f, 1.0f});
  o.body = body;
  GameObject* countdown = MakeRect(w, "Countdown", cover, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {900, 120}, {0, -300});
  AddText(countdown, "", 48.0f, {0.75f, 0.8f, 0.85f, 1.0f});
  o.countdown = countdown;
  // Top left: the game keeps its pause button in the top right corner, and a
  // tap on Close must never land there.
  GameObject* close = MakeRect(w, "Close", cover, {0, 1}, {0, 1}, {0, 1}, {220, 110}, {40, -60});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->color = {0.85f, 0.85f, 0.88f, 1.0f};
  auto* button = close->AddComponent<Button>();
  // Asks for the service at the time of the tap instead of capturing it, so the button still works
  // after the service has been replaced.
  button->onClick.AddListener([] { AdService::Instance().CloseFullscreen(); });
  GameObject* closeText = MakeRect(w, "Text", close, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  AddText(closeText, "Close", 44.0f, {0.1f, 0.1f, 0.12f, 1.0f});
  o.close = close;
  cover->SetActive(false);
  o.cover = cover;
}

void SetText(const Handle<GameObject>& h, const std::string& s) {
  if (GameObject* o = h.get())
    if (auto* t = o->GetComponent<Text>()) t->text = s;
}

}  // namespace

struct AdService::Pending {
  // Weak, so an event for an advertisement dropped in the meantime is skipped at delivery instead
  // of keeping its state alive.
  std::weak_ptr<AdState> ad;
  int what;
  AdReward reward;
  std::function<void()> call;  // kInitialized
};

struct AdService::Showing {
  std::shared_ptr<AdState> ad;  // held, so the display outlives a dropped object
  float elapsed = 0.0f;
  bool rewarded = false;
};

// ------------------------------------------------------------ Advertisement

Advertisement::Advertisement(AdFormat format, std::string unitId)
    : state_(std::make_shared<AdState>()) {
  state_->format = format;
  state_->unitId = std::move(unitId);
  AdService& s = AdService::Instance();
  state_->serial = s.nextSerial_++;
  // The service holds only a weak reference: if the object is dropped while loading, its state
  // goes with it and no Loaded event follows.
  s.Track(state_);
}

AdFormat Advertisement::format() const {
  return state_->format;
}
const std::string& Advertisement::unitId() const {
  return state_->unitId;
}
uint64_t Advertisement::serial() const {
  return state_->serial;
}
bool Advertisement::IsLoaded() const {
  return !state_->destroyed && state_->status == Status::Loaded;
}
AdEvent<>& Advertisement::OnAdLoaded() {
  return state_->loaded;
}
AdEvent<>& Advertisement::OnAdOpening() {
  return state_->opening;
}
AdEvent<>& Advertisement::OnAdClosed() {
  return state_->closed;
}

void Advertisement::LoadAd(const AdRequest& request) {
  AdService& s = AdService::Instance();
  s.EnsureFrameSystem();
  // A call while Loading or Loaded is accepted and starts the wait over, so a visible banner goes
  // away until the new load is done.
  if (state_->destroyed || state_->status == Status::Shown || state_->status == Status::Finished)
    return;
  state_->status = Status::Loading;
  state_->loadTimer = 0.0f;
  s.Record(AdRecord::Request, *state_, request.keywords());
}

// Final for this object. If it is on show, the display comes down at once, without a Close record
// or a closed event; events already queued for it are dropped by DeliverEvents.
void Advertisement::Destroy() {
  if (state_->destroyed) return;
  AdService& s = AdService::Instance();
  state_->destroyed = true;
  s.Record(AdRecord::Destroy, *state_);
  if (s.showing_ && s.showing_->ad == state_) {
    s.showing_.reset();
    s.UpdateOverlay();
  }
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : Advertisement(AdFormat::Banner, std::move(unitId)), size_(size), position_(position) {}

void BannerView::Hide() {
  if (!state_->visible || state_->destroyed) return;
  state_->visible = false;
  AdService::Instance().Record(AdRecord::Hide, *state_);
}

void BannerView::Show() {
  if (state_->visible || state_->destroyed) return;
  state_->visible = true;
  // A banner that has not loaded yet is not recorded here; Advance records the Show when its load
  // finishes. The overlay itself follows at the next step.
  if (state_->status == Status::Loaded) AdService::Instance().Record(AdRecord::Show, *state_);
}

bool BannerView::isVisible() const {
  return !state_->destroyed && state_->visible && state_->status == Status::Loaded;
}

InterstitialAd::InterstitialAd(std::string unitId)
    : Advertisement(AdFormat::Interstitial, std::move(unitId)) {}
void InterstitialAd::Show() {
  AdService::Instance().ShowFullscreen(state_);
}

RewardedAd::RewardedAd(std::string unitId) : Advertisement(AdFormat::Rewarded, std::move(unitId)) {}
void RewardedAd::Show() {
  AdService::Instance().ShowFullscreen(state_);
}
AdEvent<const AdReward&>& RewardedAd::OnUserEarnedReward() {
  return state_->reward;
}

// ------------------------------------------------------------------ Service

AdService::AdService() = default;
// Defaulted here, where Showing and Pending are complete types, as destroying the members that own
// them requires.
AdService::~AdService() = default;

AdService& AdService::Instance() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<AdService>();
  return *slot;
}

// Advertisements made before the reset are no longer tracked, so a load on them does not finish.
// The overlay handles are cleared too, and the next display builds a new overlay.
void AdService::ResetForTests() {
  Slot() = std::make_unique<AdService>();
  TheOverlay() = AdOverlay{};
}

void AdService::EnsureFrameSystem() {
  // With no current world there is no frame loop to attach to. Initialize, LoadAd and
  // ShowFullscreen each call this, so a world that appears later is picked up by the next of them.
  if (World::HasCurrent()) World::Current().System<AdFrameSystem>();
}

void AdService::Initialize(std::function<void()> onComplete) {
  EnsureFrameSystem();
  // This record belongs to no advertisement, and Banner only fills the field; Count with a format
  // would list it under Banner.
  records_.push_back(AdRecord{AdRecord::Initialize, AdFormat::Banner, {}, 0, {}});
  if (onComplete) initCallbacks_.push_back(std::move(onComplete));
  // A second call before the first has completed restarts the wait, and both callbacks are then
  // queued together.
  initPending_ = true;
  initTimer_ = 0.0f;
}

void AdService::SetPauseAppWhileFullscreen(bool on) {
  pauseApp_ = on;
  records_.push_back(AdRecord{AdRecord::PauseOption, AdFormat::Banner, {}, 0, {}});
}

void AdService::Record(AdRecord::Kind kind, const AdState& ad, std::vector<std::string> keywords) {
  records_.push_back(AdRecord{kind, ad.format, ad.unitId, ad.serial, std::move(keywords)});
}

void AdService::Track(const std::shared_ptr<AdState>& ad) {
  std::erase_if(ads_, [](const std::weak_ptr<AdState>& w) { return w.expired(); });
  ads_.push_back(ad);
}

void AdService::Queue(const std::shared_ptr<AdState>& ad, int what, AdReward r) {
  queue_.push_back(Pending{ad, what, std::move(r), {}});
}

int AdService::Count(AdRecord::Kind kind, AdFormat format) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const AdRecord& r) {
    return r.kind == kind && r.format == format;
  }));
}

int AdService::Count(AdRecord::Kind kind) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                        [&](const AdRecord& r) { return r.kind == kind; }));
}

bool AdService::isFullscreenShowing() const {
  return showing_ != nullptr;
}

std::optional<AdFormat> AdService::fullscreenFormat() const {
  if (!showing_) return std::nullopt;
  return showing_->ad->format;
}

// Seconds until closing is allowed, or 0 when nothing shows. With a length of 5 and 3.5 elapsed it
// gives 1.5; past the end it stays at 0.
float AdService::closeCountdown() const {
  if (!showing_) return 0.0f;
  const float length =
      showing_->ad->format == AdFormat::Rewarded ? rewardedVideoLength : interstitialCloseDelay;
  return std::max(0.0f, length - showing_->elapsed);
}

// A value set in `autoClose` decides. Otherwise an advertisement closes by itself only when
// graphics are not active, where nobody could tap Close.
bool AdService::ShouldAutoClose() const {
  if (autoClose) return *autoClose;
  return !Graphics::active();
}

void AdService::ShowFullscreen(const std::shared_ptr<AdState>& ad) {
  EnsureFrameSystem();
  // One full-screen advertisement at a time, and each load shows at most once, since the status
  // leaves Loaded below.
  if (ad->destroyed || ad->status != Status::Loaded || showing_) {
    Record(AdRecord::ShowIgnored, *ad);
    return;
  }
  ad->status = Status::Shown;
  showing_ = std::make_unique<Showing>();
  showing_->ad = ad;
  Record(AdRecord::Show, *ad);
  Queue(ad, kOpening);
  UpdateOverlay();
}

bool AdService::CloseFullscreen() {
  if (!showing_ || closeCountdown() > 0.0f) return false;
  FinishFullscreen();
  return true;
}

void AdService::FinishFullscreen() {
  // Taken before the reset, because `showing_` may hold the last reference and the state is still
  // needed here. If it was the last, the queued closed event finds no advertisement and is
  // skipped.
  std::shared_ptr<AdState> ad = showing_->ad;
  showing_.reset();
  ad->status = Status::Finished;
  Record(AdRecord::Close, *ad);
  Queue(ad, kClosed);
  UpdateOverlay();
}

void AdService::Advance(float dt) {
  if (initPending_) {
    initTimer_ += dt;
    if (initTimer_ >= loadDelay) {
      initPending_ = false;
      initialized_ = true;
      // Reported from DeliverEvents like everything else.
      for (auto& cb : initCallbacks_)
        queue_.push_back(Pending{{}, kInitialized, {}, std::move(cb)});
      initCallbacks_.clear();
    }
  }
  std::erase_if(ads_, [](const std::weak_ptr<AdState>& w) { return w.expired(); });
  // The loop only queues events and calls no handler, so no new advertisement can be added to
  // `ads_` while it is walked.
  for (const auto& weak : ads_) {
    auto ad = weak.lock();
    if (!ad || ad->destroyed || ad->status != Status::Loading) continue;
    ad->loadTimer += dt;
    if (ad->loadTimer < loadDelay) continue;
    ad->status = Status::Loaded;
    Record(AdRecord::Loaded, *ad);
    if (ad->format == AdFormat::Banner && ad->visible) Record(AdRecord::Show, *ad);
    Queue(ad, kLoaded);
  }
  if (showing_) {
    showing_->elapsed += dt;
    // Granted once per showing. The countdown uses the same length, so the reward is queued before
    // the closed event even when automatic closing ends the showing in this same step.
    if (showing_->ad->format == AdFormat::Rewarded && !showing_->rewarded &&
        showing_->elapsed >= rewardedVideoLength) {
      showing_->rewarded = true;
      Record(AdRecord::Reward, *showing_->ad);
      Queue(showing_->ad, kReward, reward);
    }
    if (ShouldAutoClose() && closeCountdown() <= 0.0f) FinishFullscreen();
  }
  UpdateOverlay();
}

void AdService::DeliverEvents() {
  // Handlers may queue more (a new load); those wait for the next delivery.
  std::vector<Pending> batch = std::move(queue_);
  // A moved-from vector has no promised contents, so it is emptied before handlers queue into it.
  queue_.clear();
  for (const Pending& p : batch) {
    if (p.what == kInitialized) {
      if (p.call) p.call();
      continue;
    }
    // The lock keeps the state alive while its event is raised, even if a handler drops the
    // object. `destroyed` is read again for each entry, so destroying an advertisement in one
    // handler also silences its later events in this batch.
    std::shared_ptr<AdState> ad = p.ad.lock();
    if (!ad || ad->destroyed) continue;
    switch (p.what) {
      case kLoaded:
        ad->loaded.Emit();
        break;
      case kOpening:
        ad->opening.Emit();
        break;
      case kReward:
        ad->reward.Emit(p.reward);
        break;
      case kClosed:
        ad->closed.Emit();
        break;
    }
  }
}

// Brings the placeholder objects in line with the service's state. It runs on each step and after
// each full-screen change, so active flags are touched only when they differ.
void AdService::UpdateOverlay() {
  if (!World::HasCurrent()) return;
  bool bannerVisible = false;
  for (const auto& weak : ads_)
    if (auto ad = weak.lock())
      if (ad->format == AdFormat::Banner && !ad->destroyed && ad->visible &&
          ad->status == Status::Loaded)
        bannerVisible = true;
  AdOverlay& o = TheOverlay();
  if (!o.root) {
    // The canvas is built on first need; until a banner or a full-screen advertisement has to be
    // seen, nothing is added to the world.
    if (!bannerVisible && !showing_) return;
    BuildOverlay(World::Current());
  }
  if (GameObject* b = o.banner.get())
    if (b->activeSelf() != bannerVisible) b->SetActive(bannerVisible);
  GameObject* cover = o.cover.get();
  if (!cover) return;
  if (cover->activeSelf() != (showing_ != nullptr)) cover->SetActive(showing_ != nullptr);
  if (!showing_) return;
  const bool rewarded = showing_->ad->format == AdFormat::Rewarded;
  SetText(o.title, rewarded ? "Rewarded video" : "Advertisement");
  const float left = closeCountdown();
  // Rounded up: 2.1 s left reads as 3, and the count does not show 0 while closing is still
  // refused.
  const int seconds = static_cast<int>(std::ceil(left));
  if (rewarded)
    SetText(o.countdown, left > 0.0f ? "Reward in " + std::to_string(seconds)
                                     : "Reward earned: " + std::to_string(int(reward.amount)) +
                                           " " + reward.type);
  else
    SetText(o.countdown, left > 0.0f ? "Close in " + std::to_string(seconds) : "");
  if (GameObject* c = o.close.get()) {
    // Close appears at the same moment CloseFullscreen starts to accept it, when the countdown
    // reaches 0.
    if (c->activeSelf() != (left <= 0.0f)) c->SetActive(left <= 0.0f);
  }
}

}  // namespace engine
