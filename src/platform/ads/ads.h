// The advertising service: the game's own placeholder advertisements, served
// locally with no network. A banner strip at the bottom of the screen, an
// interstitial that covers the screen and can be closed after a short
// countdown, and rewarded videos that count down, report the earned reward
// and then can be closed. Loads complete after a short simulated delay.
//
// Threading. Everything runs on the main thread: the events an advertisement
// reports (loaded, opening, reward, closed) are queued and delivered by the
// service's frame system in the animation phase of a later frame, never from
// inside the call that caused them.
//
// Time. The service runs on unscaled time: the game's time scale does not
// speed up or stop an advertisement.
//
// Headless (no window drawing), a full-screen advertisement closes by itself
// as soon as it may be closed, and the service records what was requested
// and shown so tests can assert on it. With a window it is drawn with the UI
// toolkit on a canvas of its own above the game's, and the viewer closes it
// with its close button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The keywords of one request; built fresh for every load.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& AddKeyword(std::string keyword) {
      keywords_.push_back(std::move(keyword));
      return *this;
    }
    AdRequest Build() const { return AdRequest(keywords_); }

   private:
    std::vector<std::string> keywords_;
  };
  const std::vector<std::string>& keywords() const { return keywords_; }

 private:
  explicit AdRequest(std::vector<std::string> k) : keywords_(std::move(k)) {}
  std::vector<std::string> keywords_;
};

enum class AdFormat { Banner, Interstitial, Rewarded };
enum class AdPosition { Top, Bottom };

// In display points; a point is three reference UI units.
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }
};

struct AdReward {
  std::string type;
  double amount = 0.0;
};

// Subscribers of one kind of event of an advertisement.
template <class... Args>
class AdEvent {
 public:
  void Subscribe(std::function<void(Args...)> fn) { handlers_.push_back(std::move(fn)); }
  void Emit(Args... args) const {
    // A copy: a handler may subscribe more.
    auto handlers = handlers_;
    for (auto& h : handlers)
      if (h) h(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> handlers_;
};

namespace ad_detail {
struct AdState;
}

// What every format shares. Copies of an advertisement object refer to the
// same advertisement.
class Advertisement {
 public:
  virtual ~Advertisement() = default;

  AdFormat format() const;
  const std::string& unitId() const;
  // A number that tells advertisements apart in the service's records.
  uint64_t serial() const;
  bool IsLoaded() const;
  // Starts loading; it completes after the service's load delay.
  void LoadAd(const AdRequest& request);
  // Gone for good: it shows nothing more and reports nothing more.
  void Destroy();

  AdEvent<>& OnAdLoaded();
  AdEvent<>& OnAdOpening();
  AdEvent<>& OnAdClosed();

 protected:
  Advertisement(AdFormat format, std::string unitId);
  std::shared_ptr<ad_detail::AdState> state_;
};

class BannerView : public Advertisement {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  // A loaded banner shows at once; these switch it off and on again.
  void Hide();
  void Show();
  bool isVisible() const;

 private:
  AdSize size_;
  AdPosition position_;
};

// Full-screen advertisements are shown once each; load a new one afterwards.
class InterstitialAd : public Advertisement {
 public:
  explicit InterstitialAd(std::string unitId);
  // Ignored (and recorded) when not loaded, already shown, or while another
  // full-screen advertisement is on the screen.
  void Show();
};

class RewardedAd : public Advertisement {
 public:
  explicit RewardedAd(std::string unitId);
  void Show();
  AdEvent<const AdReward&>& OnUserEarnedReward();
};

// One entry of the service's record.
struct AdRecord {
  enum Kind {
    Initialize,
    PauseOption,  // the pause-while-full-screen option was set
    Request,      // a load began
    Loaded,
    Show,  // a full-screen advertisement went on the screen, or a banner became visible
    ShowIgnored,
    Reward,
    Close,
    Hide,
    Destroy,
  };
  Kind kind;
  AdFormat format = AdFormat::Banner;
  std::string unitId;
  uint64_t serial = 0;
  std::vector<std::string> keywords;  // of a request
};

class AdService {
 public:
  static AdService& Instance();
  // Drops every advertisement, pending event and record (tests).
  static void ResetForTests();

  // The completion callback runs on the main thread in a later frame.
  void Initialize(std::function<void()> onComplete);
  bool isInitialized() const { return initialized_; }
  // Whether the application pauses while a full-screen advertisement shows,
  // on platforms that do so. Recorded; the desktop build does not pause.
  void SetPauseAppWhileFullscreen(bool on);
  bool pauseAppWhileFullscreen() const { return pauseApp_; }

  // --- Simulation settings (seconds of unscaled time) ---
  float loadDelay = 0.5f;
  float interstitialCloseDelay = 3.0f;
  float rewardedVideoLength = 5.0f;
  AdReward reward{"coins", 100.0};
  // Headless (or when set true) full-screen advertisements close themselves
  // as soon as they may; with a window the viewer closes them. Unset: decided
  // by whether a window is drawing.
  std::optional<bool> autoClose;

  // --- The full-screen advertisement on the screen ---
  bool isFullscreenShowing() const;
  std::optional<AdFormat> fullscreenFormat() const;
  // Seconds until it may be closed (0 once it may).
  float closeCountdown() const;
  // What the close button does: false while it may not be closed yet.
  bool CloseFullscreen();

  // --- Records ---
  const std::vector<AdRecord>& records() const { return records_; }
  int Count(AdRecord::Kind kind, AdFormat format) const;
  int Count(AdRecord::Kind kind) const;

  // --- Driven by the frame system; tests may call them directly ---
  void Advance(float unscaledSeconds);
  // Delivers every queued event, in the order they happened.
  void DeliverEvents();

 private:
  friend class Advertisement;
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardedAd;
  struct Pending;
  struct Showing;

  void EnsureFrameSystem();
  void Record(AdRecord::Kind kind, const ad_detail::AdState& ad,
              std::vector<std::string> keywords = {});
  void Track(const std::shared_ptr<ad_detail::AdState>& ad);
  void Queue(const std::shared_ptr<ad_detail::AdState>& ad, int what, AdReward reward = {});
  void ShowFullscreen(const std::shared_ptr<ad_detail::AdState>& ad);
  void FinishFullscreen();
  bool ShouldAutoClose() const;
  void UpdateOverlay();

  bool initialized_ = false;
  bool pauseApp_ = false;
  std::vector<std::function<void()>> initCallbacks_;
  bool initPending_ = false;
  float initTimer_ = 0.0f;
  std::vector<std::weak_ptr<ad_detail::AdState>> ads_;
  std::vector<Pending> queue_;
  std::unique_ptr<Showing> showing_;
  std::vector<AdRecord> records_;
  uint64_t nextSerial_ = 1;

 public:
  AdService();
  ~AdService();
};

}  // namespace engine
