// The bot's frame: look (observe.cpp), choose (decide.cpp), move and tap
// (act.cpp), and the checks that end a run.
#include "autoplay/autoplay_bot.h"

#include <algorithm>

#include "autoplay/bot_shared.h"
#include "characters/player.h"
#include "core/game_manager.h"
#include "items/ui_display.h"
#include "platform/ads/ads.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace autoplay {
namespace {

constexpr double kAdTapsTooLong = 10.0;  // real seconds of taps on an ad's Close button
constexpr double kSettleSeconds = 0.5;
constexpr double kIdleTooLong = 60.0;  // the bot itself got nowhere that long

}  // namespace

const char* Bot::GoalName(Goal g) {
  switch (g) {
    case Goal::None:
      return "idle";
    case Goal::Dig:
      return "dig";
    case Goal::RideUp:
      return "ride up";
    case Goal::Deliver:
      return "deliver";
    case Goal::PayHouse:
      return "pay the worker house";
    case Goal::Shop:
      return "hire";
    case Goal::PayPassage:
      return "pay the passageway";
    case Goal::Cross:
      return "cross to the next mine";
    case Goal::RideDown:
      return "ride down";
    case Goal::Panel:
      return "panel";
  }
  return "";
}

Bot::Bot(BotOptions options) : options_(options) {}

void Bot::Problem(const std::string& kind, double t, const std::string& detail) {
  autoplay::Problem p;
  p.kind = kind;
  p.time = t;
  p.position = pos_;
  p.detail = detail;
  report_.AddProblem(std::move(p));
}

void Bot::Finish(engine::World& world, const std::string& reason) {
  if (stopped_) return;
  ReleaseStick();
  if (tapUp_) {
    engine::Input::FeedPointerUp(tapPos_);
    tapUp_ = false;
  }
  stopped_ = true;
  report_.SampleMoney(world.time().time,
                      UIDisplay::ShownMoney(GameManager::Instance().state.wallet.Balance()));
  report_.Finish(world.time().time, reason);
}

void Bot::Stop(engine::World& world, const std::string& reason) {
  Finish(world, reason);
}

// Progress, the bot's and the game's: false once the run has ended (a fall
// too deep, or nothing new for too long).
bool Bot::KeepGoing(engine::World& world, int load, double t) {
  if (report_.milestones().size() != milestoneCount_ || gained_) {
    milestoneCount_ = report_.milestones().size();
    gained_ = false;
    lastProgress_ = t;
  }
  // The bot's own progress: what it carries, spends or aims at changes.
  if (load != lastLoad_ || money_ < lastMoney_ || goal_ != progressGoal_ ||
      report_.milestones().size() != lastMilestones_) {
    lastLoad_ = load;
    progressGoal_ = goal_;
    lastMilestones_ = report_.milestones().size();
    botProgressAt_ = t;
  }
  lastMoney_ = money_;
  if (t - botProgressAt_ > kIdleTooLong) {
    Problem("stuck", t, std::string("no headway while trying to ") + GoalName(goal_));
    botProgressAt_ = t;
  }
  if (fellNow_) {
    Finish(world, "fell");
    return false;
  }
  if (t - lastProgress_ > options_.stallSeconds) {
    Problem("no progress", t,
            "nothing new for " + std::to_string(int(options_.stallSeconds)) +
                " s while trying to " + GoalName(goal_));
    Finish(world, "no progress");
    return false;
  }
  return true;
}

// A full-screen advertisement: close it once it may be closed. True while
// one shows.
bool Bot::HandleAd(engine::World& world, double t) {
  engine::AdService& ads = engine::AdService::Instance();
  if (options_.human) ads.autoClose = false;  // a person closes it
  if (!ads.isFullscreenShowing()) {
    adCloseSeen_ = -1;
    return false;
  }
  HoldStill();
  if (!options_.human) {
    if (ads.closeCountdown() <= 0) ads.CloseFullscreen();
    return true;
  }
  // The Close button shows once it may be closed; a tap on it, after a
  // moment to see it (on the real clock: the advertisement stops the game's).
  if (adCloseSeen_ < 0) adCloseSeen_ = now_;
  engine::GameObject* close = nullptr;
  for (engine::Button* b : world.FindComponents<engine::Button>())
    if (b->gameObject().name == "Close" && b->gameObject().activeInHierarchy() &&
        b->gameObject().transform().parent() &&
        b->gameObject().transform().parent()->gameObject().name == "Fullscreen")
      close = &b->gameObject();
  if (!close) adCloseSeen_ = now_;
  if (close && now_ - adCloseSeen_ >= options_.reactionSeconds) Tap(*close);
  if (close && now_ - adCloseSeen_ > kAdTapsTooLong) {
    Problem("frozen panel", t, "the advertisement's Close button did not close it");
    ads.CloseFullscreen();
  }
  return true;
}

bool Bot::Before(engine::World& world) {
  if (stopped_) return false;
  const double t = world.time().time;
  now_ = world.time().unscaledTime;
  frame_ = world.time().frameCount;
  if (tapUp_) {
    engine::Input::FeedPointerUp(tapPos_);
    tapUp_ = false;
  }
  if (tapCooldown_ > 0) --tapCooldown_;
  std::erase_if(skipped_, [t](const auto& s) { return s.second < t; });
  if (options_.gameSeconds > 0 && t >= options_.gameSeconds) {
    Finish(world, "budget");
    return false;
  }
  if (startTime_ < 0) startTime_ = t;
  // The miner, kept between frames: a search of the whole scene each frame
  // was the bot's dearest look.
  engine::GameObject* obj = playerObject_.get();
  if (!obj || !obj->activeInHierarchy() || obj->destroyPending() || obj->tag != "Player") {
    obj = world.FindWithTag("Player");
    playerObject_ = obj;
  }
  Player* player = obj ? obj->GetComponent<Player>() : nullptr;
  // Like a player, look at the screen for a moment before touching it.
  if (!player || t - startTime_ < kSettleSeconds) {
    HoldStill();
    return true;
  }
  // A ride switches the miner's controls off until it ends.
  const bool riding = !player->enabled();
  if (riding && !riding_ && goal_ != Goal::RideUp && goal_ != Goal::RideDown &&
      goal_ != Goal::Cross) {
    Problem(goal_ == Goal::Dig ? "ride while digging" : "unplanned ride", t,
            std::string("while the bot meant to ") + GoalName(goal_));
  }
  riding_ = riding;
  Observe(*player, t);
  if (!KeepGoing(world, player->curLoadCapacity, t)) return false;
  if (HandleAd(world, t)) return true;
  if (riding_) {
    HoldStill();
    return true;
  }
  if (HandlePanels(t)) {
    if (finishedAll_) {
      Finish(world, "finished");
      return false;
    }
    return true;
  }
  Decide(*player, t);
  // What the bot was about while it still had ground under its feet: a fall
  // is reported with that, not with what it does once in the air. The
  // miner's own last step says whether it stood on something: a probe of the
  // world here, every frame, cost more than the rest of the bot together.
  const auto* mover = player->GetComponent<engine::CharacterMover>();
  if (options_.human ? !falling_ : (mover ? mover->isGrounded() : !falling_)) groundGoal_ = goal_;
  return true;
}

}  // namespace autoplay
