// How the frames of the start are drawn. The loading screen counts to 100
// one step a frame; drawn and shown at the display's rate those frames would
// hold the game back for seconds. So until the game scene is up, frames are
// stepped as fast as they come (the same frames, in the same order) and a
// picture is shown only as often as a display could show one.
#pragma once

#include <chrono>

namespace app {

class StartPacing {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Stage {
    NoScene,  // no scene built yet: nothing worth a picture
    Loading,  // the loading screen is up
    Playing,  // the game (or any scene without a loading screen)
  };

  explicit StartPacing(Clock::duration interval = std::chrono::microseconds(16667))
      : interval_(interval) {}

  // Whether the coming frame is drawn and shown. `lastFrame`: the run ends
  // with it (a screenshot wants its picture).
  bool Draw(Stage stage, Clock::time_point now, bool lastFrame) const {
    if (stage == Stage::Playing || lastFrame) return true;
    if (stage == Stage::NoScene) return false;
    return !shownOnce_ || now - lastShown_ >= interval_;
  }
  // A drawn frame is on screen. The interval runs from here: a picture
  // that is slow to draw does not make every frame after it drawn too.
  void Shown(Clock::time_point now) {
    lastShown_ = now;
    shownOnce_ = true;
  }
  // Whether the frame keeps to the target frame rate.
  static bool Paced(Stage stage) { return stage == Stage::Playing; }

 private:
  Clock::duration interval_;
  Clock::time_point lastShown_{};
  bool shownOnce_ = false;
};

}  // namespace app
