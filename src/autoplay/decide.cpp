// The bot's choice of goal, from what it observed: dig, ride up with a load,
// deliver it, pay the house or the passageway, hire, cross to the next mine,
// or ride down again; and the way it goes about each one.
#include <algorithm>
#include <cstdint>

#include "autoplay/autoplay_bot.h"
#include "autoplay/bot_shared.h"
#include "characters/player.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure_group.h"
#include "economy/ui_slave_house.h"
#include "level/level1.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "transport/elevator.h"

namespace autoplay {
namespace {

constexpr float kArrive = 0.25f;  // close enough to a point to stand still
constexpr double kSkipFor = 30.0;
constexpr float kThroughGate = 1.5f;  // past an open passageway's gate, on the far side

}  // namespace

// The mine as the bot sees it this frame.
struct Bot::Situation {
  bool inPit = false;
  SlaveHouse* house = nullptr;
  Passageway* pass = nullptr;
  Structure* current = nullptr;  // the structure now being built
  const Elevator* lift = nullptr;
  bool houseDue = false, passDue = false, shopDue = false;  // affordable now
};

bool Bot::UpgradeAffordable(int price, int passLeft) const {
  // Upgrades take a share of what this mine has earned; the rest is saved
  // for the passageway.
  return int64_t(price) * kUpgradeShare <= passLeft &&
         double(upgradeSpent_) + price <= kUpgradeEarnShare * double(earned_);
}

bool Bot::Noticed(bool affordable, double* since, double t) const {
  if (!affordable) {
    *since = -1;
    return false;
  }
  if (*since < 0) *since = t;
  return !options_.human || t - *since >= options_.noticeSeconds;
}

void Bot::Assess(Level1& L, double t, Situation* s) {
  // In the pit: low, or over its floor (a ride down may leave the miner
  // hanging above it for a moment).
  bool overPit = false;
  if (hereIndex_ >= 0 && size_t(hereIndex_) < pitBoxes_.size()) {
    const FlatBox& pit = pitBoxes_[size_t(hereIndex_)];
    overPit = pit.lo.x < pit.hi.x && pit.Contains({pos_.x, pos_.z});
  }
  s->inPit = pos_.y < L.transform().position().y + kRimAbovePit || overPit;
  if (engine::GameObject* h = L.slaveHouse.get()) s->house = h->GetComponent<SlaveHouse>();
  if (engine::GameObject* p = L.passageway.get(); p && p->activeInHierarchy())
    s->pass = p->GetComponent<Passageway>();
  if (StructureGroup* g = L.structureGroup.get()) s->current = g->currentStructure.get();
  s->lift = L.elevator.get();

  const SlaveHouse* house = s->house;
  const Passageway* pass = s->pass;
  s->houseDue = Noticed(house && !house->buyState && house->price > 0 && money_ >= house->price,
                        &houseAffordableSince_, t);
  s->passDue = Noticed(pass && !pass->buyState && pass->price > 0 && money_ >= pass->price,
                       &passAffordableSince_, t);
  const int passLeft = pass && !pass->buyState ? pass->price : 0;
  const bool hiresLeft = L.Workers().size() < size_t(UISlaveHouse::kSlotCount);
  s->shopDue =
      Noticed(house && house->buyState && rememberedBuyPrice_ >= 0 &&
                  money_ >= rememberedBuyPrice_ &&
                  (passLeft == 0 || hiresLeft || UpgradeAffordable(rememberedBuyPrice_, passLeft)),
              &shopAffordableSince_, t) &&
      t >= shopAgainAt_;

  // While digging, the exit station is out of bounds.
  engine::Bounds exitBox;
  avoid_ = s->inPit && s->lift && TriggerBounds(s->lift->exit.get(), &exitBox);
  if (avoid_) avoidBox_ = Flat(exitBox, kBodyRadius);
}

Bot::Goal Bot::ChooseGoal(Level1& L, const Situation& s, int load, int cap) {
  if (&L != home_ && home_) return Goal::Cross;
  if (s.inPit) {
    int need = cap;
    if (s.current && !s.current->isSellArea)
      need = std::max(1, s.current->price - s.current->currentDeliveredNum);
    if (load >= cap || load >= need) return Goal::RideUp;
    if ((s.houseDue || s.shopDue) && houseFromPitTries_ < 1 && HouseWithinReach(L))
      return s.houseDue ? Goal::PayHouse : Goal::Shop;
    bool found = false;
    DigTarget(L, &found);
    return found ? Goal::Dig : (load > 0 ? Goal::RideUp : Goal::None);
  }
  if (load > 0 && s.current) return Goal::Deliver;
  // A person makes up their mind at the pad: once on the way down, on down.
  if (options_.human && goal_ == Goal::RideDown) return Goal::RideDown;
  // The house first when both are due: its workers earn, and a mine whose
  // passageway is paid before its house is left without them.
  if (s.houseDue) return Goal::PayHouse;
  if (s.passDue) return Goal::PayPassage;
  if (s.shopDue) return Goal::Shop;
  return Goal::RideDown;
}

void Bot::SwitchGoal(Goal want, int load, double t) {
  if (want == goal_) return;
  if (goal_ == Goal::Deliver && delivering_) {
    report_.Trip(deliverStartLoad_ - load);
    delivering_ = false;
  }
  goal_ = want;
  goalSince_ = t;
  steering_ = false;
  crossStage_ = 0;
  if (options_.human) reactUntil_ = t + options_.reactionSeconds;
}

void Bot::Decide(Player& player, double t) {
  Level1* L = here_;
  if (!L) {
    HoldStill();
    return;
  }
  const int load = player.curLoadCapacity;
  const int cap = player.curAttribute.loadCapacity;
  Situation s;
  Assess(*L, t, &s);
  SwitchGoal(ChooseGoal(*L, s, load, cap), load, t);

  // The station the bot does not mean to ride is steered around.
  avoid_ = false;
  engine::Bounds station;
  if (s.inPit && goal_ != Goal::RideUp && s.lift && TriggerBounds(s.lift->exit.get(), &station))
    avoid_ = true;
  if (!s.inPit && goal_ != Goal::RideDown && s.lift &&
      TriggerBounds(s.lift->entrance.get(), &station))
    avoid_ = true;
  if (avoid_) avoidBox_ = Flat(station, kBodyRadius);

  if (options_.human && t < reactUntil_) {
    HoldStill();
    return;
  }
  Pursue(*L, s, load, t);
}

void Bot::Pursue(Level1& L, const Situation& s, int load, double t) {
  engine::Bounds b;
  switch (goal_) {
    case Goal::None:
    case Goal::Panel:
      HoldStill();
      break;
    case Goal::Dig:
      PursueDig(L, t);
      break;
    case Goal::RideUp:
    case Goal::RideDown: {
      const engine::GameObject* plate = !s.lift                 ? nullptr
                                        : goal_ == Goal::RideUp ? s.lift->exit.get()
                                                                : s.lift->entrance.get();
      if (s.lift && TriggerBounds(plate, &b)) {
        SteerTo(b.center, t);
      } else {
        HoldStill();
      }
      break;
    }
    case Goal::Deliver:
      PursueDeliver(s, load, t);
      break;
    case Goal::PayHouse:
    case Goal::Shop:
    case Goal::PayPassage:
      PursuePayment(L, s, t);
      break;
    case Goal::Cross:
      PursueCross(s, load, t);
      break;
  }
}

void Bot::PursueDig(Level1& L, double t) {
  bool found = false;
  const glm::vec3 target = DigTarget(L, &found);
  if (digWatch_.Pursue(target, FlatDistance(target, pos_), t, frame_)) {
    // Out of reach (in a corner, behind a post): leave it for later.
    skipped_.push_back({target, t + kSkipFor});
    Problem("out of reach", t, "something to dig or pick up in the pit");
  }
  SteerTo(target, t);
}

void Bot::PursueDeliver(const Situation& s, int load, double t) {
  const engine::Transform* area = s.current->transform().GetChild(0);
  const glm::vec3 pad = area ? area->position() : s.current->transform().position();
  if (FlatDistance(pad, pos_) < kArrive) {
    HoldStill();
    if (!delivering_) {
      delivering_ = true;
      deliverStartLoad_ = load;
    }
  } else {
    SteerTo(pad, t);
  }
}

// Onto the worker house's yard or the passageway's pad, and stand there.
void Bot::PursuePayment(Level1& L, const Situation& s, double t) {
  engine::GameObject* target = goal_ == Goal::PayPassage ? L.passageway.get() : L.slaveHouse.get();
  engine::Bounds b;
  if (!TriggerBounds(target, &b)) {
    HoldStill();
    return;
  }
  if (InsideFlat(b, pos_, 0.1f)) {
    HoldStill();
    // The hiring panel opens on entering; standing in an open house
    // without it, the bot walks out and comes back later.
    if (goal_ == Goal::Shop && s.house && s.house->buyState && t - goalSince_ > 2.0)
      shopAgainAt_ = t + kShopPause;
  } else {
    SteerTo(PadPoint(b), t);
    // From the pit the house may be out of reach: after a while, go up
    // and try from the rim instead.
    if (s.inPit && t - goalSince_ > 15.0 && houseFromPitTries_ == 0) houseFromPitTries_ = 1;
  }
}

void Bot::PursueCross(const Situation& s, int load, double t) {
  // Through the open passageway first: from its pad through the gate, as
  // a player walks the way the barrier stood (maps of the ground may still
  // show the barrier).
  const Passageway* pass = s.pass;
  if (crossStage_ < 2 && pass && pass->buyState) {
    engine::Bounds padBox;
    const glm::vec3 gate = pass->transform().position();
    const glm::vec3 pad = TriggerBounds(&pass->gameObject(), &padBox) ? padBox.center : gate;
    glm::vec3 through = gate - pad;
    through.y = 0.0f;
    if (glm::length(through) < 1e-3f) through = glm::vec3(1, 0, 0);
    through = glm::normalize(through);
    const glm::vec3 beyond = gate + through * kThroughGate;
    if (crossStage_ == 0 &&
        (FlatDistance(pos_, pad) < 0.4f || glm::dot(pos_ - gate, through) > 0.0f))
      crossStage_ = 1;
    if (crossStage_ == 1 && FlatDistance(pos_, beyond) < 0.4f) crossStage_ = 2;
    SteerTo(
        crossStage_ == 0 ? glm::vec3(pad.x, pos_.y, pad.z) : glm::vec3(beyond.x, pos_.y, beyond.z),
        t);
    return;
  }
  // Then on in the next mine: its pad with a load, else its elevator down.
  engine::Bounds b;
  const Elevator* homeLift = home_->elevator.get();
  Structure* homeCurrent = nullptr;
  if (StructureGroup* g = home_->structureGroup.get()) homeCurrent = g->currentStructure.get();
  if (load > 0 && homeCurrent) {
    const engine::Transform* area = homeCurrent->transform().GetChild(0);
    SteerTo(area ? area->position() : homeCurrent->transform().position(), t);
  } else if (homeLift && TriggerBounds(homeLift->entrance.get(), &b)) {
    SteerTo(b.center, t);
  } else {
    SteerTo(home_->transform().position(), t);
  }
}

}  // namespace autoplay
