// The bot's hand: the joystick finger steered toward a goal (along the
// ground's map, around the pit and the station it does not mean to ride,
// wiggling free when held up) and taps on the buttons of the panels on screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "autoplay/autoplay_bot.h"
#include "autoplay/bot_shared.h"
#include "core/ui_manager.h"
#include "economy/buy_prop_ui_ctr.h"
#include "economy/passageway.h"
#include "economy/ui_slave_house.h"
#include "level/level1.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace autoplay {
namespace {

constexpr double kEscapeAfter = 1.2;  // seconds without moving before side-stepping
constexpr double kEscapeFor = 0.5;
constexpr float kMovedEnough = 0.2f;
constexpr double kPanelTooLong = 10.0;
constexpr float kPitBerth = 0.5f;      // how far a person keeps from the pit's edge
constexpr float kLandingDepth = 1.0f;  // the strip in front of the blocks, down in the pit

}  // namespace

// ------------------------------------------------------------ input --

void Bot::FeedStick(glm::vec2 dir) {
  finger_.Hold(dir);
}

void Bot::ReleaseStick() {
  finger_.Release();
}

void Bot::HoldStill() {
  ReleaseStick();
  steering_ = false;
}

// A press on the button's centre this frame, released the next.
bool Bot::Tap(engine::GameObject& button) {
  auto* rect = button.GetComponent<engine::RectTransform>();
  if (!rect || finger_.held() || tapUp_) return false;
  const engine::Rect r = rect->screenRect();
  tapPos_ = {r.x + 0.5f * r.width, r.y + 0.5f * r.height};
  engine::Input::FeedPointerDown(tapPos_);
  tapUp_ = true;
  tapCooldown_ = 3;
  lastTapTime_ = now_;
  return true;
}

// ------------------------------------------------------------ steering --

// On walkable ground with a mapped way, follow its corners; in the pit (and
// for a person), straight on.
glm::vec3 Bot::AimAlongMesh(glm::vec3 target) const {
  glm::vec3 aim = target;
  glm::vec3 onMesh;
  if (options_.human || !engine::NavMesh::HasMesh() ||
      !engine::NavMesh::SamplePosition(pos_, 0.4f, &onMesh) || std::abs(onMesh.y - pos_.y) >= 0.4f)
    return aim;
  std::vector<glm::vec3> corners;
  glm::vec3 end;
  if (!engine::NavMesh::SamplePosition(target, 1.0f, &end) ||
      !engine::NavMesh::CalculatePath(onMesh, end, &corners))
    return aim;
  // The path may end short of the target (another mine's ground, or out of
  // reach): its end first, then straight on.
  const bool complete = FlatDistance(corners.back(), target) < 0.3f;
  for (size_t i = 1; i < corners.size(); ++i)
    if (FlatDistance(corners[i], pos_) > 0.15f) {
      aim = corners[i];
      if (i + 1 == corners.size() && complete) aim = target;
      break;
    }
  return aim;
}

// A person on the rim walks round the pit, not over its edge, keeping a
// berth from it where there is room for one.
glm::vec3 Bot::AimAroundPit(glm::vec3 aim) const {
  if (!options_.human || hereIndex_ < 0 || size_t(hereIndex_) >= pitBoxes_.size() || !here_ ||
      pos_.y <= here_->transform().position().y + kRimAbovePit)
    return aim;
  FlatBox edge = pitBoxes_[size_t(hereIndex_)];
  if (edge.lo.x >= edge.hi.x) return aim;
  // The landing strip in front of the blocks is part of the opening as drawn.
  edge.lo.y -= kLandingDepth;
  const glm::vec2 a{pos_.x, pos_.z}, b{aim.x, aim.z};
  if (edge.Contains(a) || edge.Contains(b) || !Crosses(a, b, edge)) return aim;
  // The berth shrinks for ends closer to the edge than that (a pad or a
  // station right at it), so that both ends stay outside the way round.
  auto gap = [&edge](glm::vec2 p) {
    return glm::length(glm::max(glm::max(edge.lo - p, p - edge.hi), glm::vec2(0.0f)));
  };
  const float berth = std::max(0.0f, std::min({kPitBerth, gap(a) - 0.2f, gap(b) - 0.2f}));
  FlatBox ring = edge;
  ring.lo -= berth;
  ring.hi += berth;
  const glm::vec2 c = Detour(a, b, ring, pos_.y, false, FlatBox{});
  return {c.x, aim.y, c.y};
}

// Keep out of a station the bot does not mean to ride, as a player steers
// around the plate.
glm::vec3 Bot::AimAroundStation(glm::vec3 aim) const {
  if (!avoid_) return aim;
  const glm::vec2 a{pos_.x, pos_.z}, b{aim.x, aim.z};
  if (avoidBox_.Contains(a)) {
    // Too close already: step out the shortest way first.
    const FlatBox& f = avoidBox_;
    const float out[4] = {a.x - f.lo.x, f.hi.x - a.x, a.y - f.lo.y, f.hi.y - a.y};
    const int k = int(std::min_element(out, out + 4) - out);
    glm::vec2 c = a;
    if (k == 0) c.x = f.lo.x - 0.1f;
    if (k == 1) c.x = f.hi.x + 0.1f;
    if (k == 2) c.y = f.lo.y - 0.1f;
    if (k == 3) c.y = f.hi.y + 0.1f;
    aim = {c.x, aim.y, c.y};
  } else if (Crosses(a, b, avoidBox_)) {
    // In the pit, round the plate over the floor; on the rim (a person),
    // round it over the ground, not over the pit's edge.
    FlatBox floor{glm::vec2(0.0f), glm::vec2(0.0f)}, edge;
    const bool onRim = here_ && pos_.y > here_->transform().position().y + kRimAbovePit;
    if (hereIndex_ >= 0 && size_t(hereIndex_) < pitBoxes_.size()) {
      floor = pitBoxes_[size_t(hereIndex_)];
      edge = floor;
      edge.lo.y -= kLandingDepth;
      floor.lo += kBodyRadius;
      floor.hi -= kBodyRadius;
    }
    if (options_.human && onRim) floor = FlatBox{glm::vec2(0.0f), glm::vec2(0.0f)};
    const glm::vec2 c = Detour(a, b, avoidBox_, pos_.y, !options_.human, floor,
                               options_.human && onRim ? edge : FlatBox{});
    aim = {c.x, aim.y, c.y};
  }
  return aim;
}

void Bot::SteerTo(glm::vec3 target, double t) {
  const glm::vec3 aim = AimAroundStation(AimAroundPit(AimAlongMesh(target)));
  glm::vec2 d{aim.x - pos_.x, aim.z - pos_.z};
  if (glm::length(d) < 1e-4f) {
    HoldStill();
    return;
  }
  d = glm::normalize(d);
  if (!steering_) {
    steering_ = true;
    lastMovePos_ = pos_;
    lastMoveTime_ = t;
    progressTarget_ = target;
    bestLeft_ = FlatDistance(target, pos_);
    progressTime_ = t;
  }
  if (PushStick(d, t)) WatchSteering(target, t);
}

// The stick toward `d`, or a side-step while held up. False during a side-step.
bool Bot::PushStick(glm::vec2 d, double t) {
  if (glm::distance(pos_, lastMovePos_) > kMovedEnough) {
    lastMovePos_ = pos_;
    lastMoveTime_ = t;
    escapes_ = 0;
  }
  if (t < escapeUntil_) {
    FeedStick(escapeDir_);
    return false;
  }
  if (t - lastMoveTime_ > kEscapeAfter * (escapes_ + 1)) {
    // Side-step: left, right, then back, the way a player wiggles free.
    const glm::vec2 side{-d.y, d.x};
    const int k = escapes_ % 3;
    escapeDir_ = k == 0 ? side : k == 1 ? -side : -d;
    if (avoid_ && avoidBox_.Contains(glm::vec2(pos_.x, pos_.z) + 0.4f * escapeDir_))
      escapeDir_ = -escapeDir_;
    escapeUntil_ = t + kEscapeFor;
    ++escapes_;
    // Lift the finger first: a press the joystick missed is pressed anew.
    ReleaseStick();
  } else {
    FeedStick(d);
  }
  return true;
}

// Held the stick long without getting closer: stuck.
void Bot::WatchSteering(glm::vec3 target, double t) {
  const float left = FlatDistance(target, pos_);
  if (glm::distance(target, progressTarget_) > 1.0f || left < bestLeft_ - 0.3f) {
    progressTarget_ = target;
    bestLeft_ = left;
    progressTime_ = t;
  }
  if (t - progressTime_ > options_.stuckSeconds) {
    Problem("stuck", t,
            std::string("held the stick to ") + GoalName(goal_) + " without getting closer");
    progressTime_ = t;  // counted once per stretch
  }
}

// ------------------------------------------------------------ panels --

// The top panel, if any, is the bot's to handle: true while one is open.
bool Bot::HandlePanels(double t) {
  engine::GameObject* top = nullptr;
  for (auto& h : UiManager::Instance().GetUIList())
    if (engine::GameObject* s = h.get(); s && s->activeInHierarchy() && !s->destroyPending())
      top = s;
  if (!top) {
    panelSince_ = -1;
    panelSeen_ = -1;
    boughtThisVisit_ = false;
    return false;
  }
  if (panelSince_ < 0 || panelName_ != top->name) {
    panelSince_ = t;
    panelName_ = top->name;
  }
  if (t - panelSince_ > kPanelTooLong) {
    Problem("frozen panel", t, panelName_);
    panelSince_ = t;
  }
  goal_ = Goal::Panel;
  HoldStill();
  if (tapUp_ || tapCooldown_ > 0) return true;
  // A person first takes the panel in, and each tap after the last (on the
  // real clock: a panel may stop the game's).
  if (panelSeen_ < 0 || panelName_ != panelSeenName_) {
    panelSeen_ = now_;
    panelSeenName_ = panelName_;
  }
  if (options_.human && (now_ - panelSeen_ < options_.reactionSeconds ||
                         now_ - lastTapTime_ < options_.reactionSeconds))
    return true;
  if ((top->GetComponent<UISlaveHouse>() || top->name.find("SlaveHouse") != std::string::npos) &&
      ShopOnPanel(*top, t))
    return true;
  if (NextOnWinPanel(*top, t)) return true;
  if (engine::Button* close = ButtonNamed(*top, "Close")) Tap(close->gameObject());
  return true;
}

// The hiring panel: a hire first, else the cheapest upgrade the savings plan
// allows. False when there is nothing to buy now (close it, come back later).
bool Bot::ShopOnPanel(engine::GameObject& top, double t) {
  if (boughtThisVisit_) {
    shopAgainAt_ = t + kShopPause;
    return false;
  }
  const Passageway* pass = nullptr;
  if (home_)
    if (engine::GameObject* pw = home_->passageway.get()) pass = pw->GetComponent<Passageway>();
  const int passLeft = pass && !pass->buyState ? pass->price : 0;
  engine::GameObject* hire = nullptr;
  engine::GameObject* upgrade = nullptr;
  int upgradePrice = -1, cheapest = -1;
  for (BuyPropUICtr* row : top.GetComponentsInChildren<BuyPropUICtr>()) {
    if (!row->gameObject().activeInHierarchy() || row->gameObject().destroyPending()) continue;
    engine::Button* button = row->gameObject().GetComponentInChildren<engine::Button>();
    const engine::Text* label = row->buttonText.get();
    const engine::Text* priceText = row->price.get();
    if (!button || !button->IsInteractable() || !label || !priceText) continue;
    const int price = ParseInt(priceText->text, -1);
    if (price < 0) continue;
    const bool isHire = label->text.find("HIRE") != std::string::npos;
    if (!isHire && passLeft != 0 && !UpgradeAffordable(price, passLeft)) continue;
    if (cheapest < 0 || price < cheapest) cheapest = price;
    if (price > money_) continue;
    if (isHire && !hire) {
      hire = &button->gameObject();
    } else if (!isHire && (upgradePrice < 0 || price < upgradePrice)) {
      upgrade = &button->gameObject();
      upgradePrice = price;
    }
  }
  rememberedBuyPrice_ = cheapest;
  if (hire && Tap(*hire)) {
    boughtThisVisit_ = options_.human;
    return true;
  }
  if (upgrade && Tap(*upgrade)) {
    upgradeSpent_ += upgradePrice;
    boughtThisVisit_ = options_.human;
    return true;
  }
  shopAgainAt_ = t + kShopPause;
  return false;
}

// The win panel: this world is done; Next goes on to the next one.
bool Bot::NextOnWinPanel(engine::GameObject& top, double t) {
  engine::Button* next = ButtonNamed(top, "Next");
  if (!next) return false;
  if (winPanel_.get() != &top) {
    winPanel_ = &top;
    ++worldsFinished_;
    report_.Mark("world " + std::to_string(worldIndex_ + 1) + " finished", t);
    if (options_.worlds > 0 && worldsFinished_ >= options_.worlds) {
      finishedAll_ = true;
      return true;
    }
  }
  return Tap(next->gameObject());
}

}  // namespace autoplay
