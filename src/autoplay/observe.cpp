// What the bot knows of the world, in the fast mode and the human mode
// alike: where the miner is and in which mine, the money, what is left to dig
// or pick up, and the milestones and falls a player would notice.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "autoplay/autoplay_bot.h"
#include "autoplay/bot_shared.h"
#include "characters/player.h"
#include "core/game_manager.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure_group.h"
#include "items/prop.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "level/level_dump.h"
#include "level/mineral.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"

namespace autoplay {
namespace {

constexpr float kBelowFloor = 1.0f;  // this far under the pit floor is a fall
constexpr float kGoneDepth =
    30.0f;  // this far under the floor nothing brings the miner back (the game rescues from 20)
constexpr float kKneeHeight = 0.3f;
constexpr float kStartAhead = 0.3f;  // clear of the miner's own capsule
constexpr float kBlockReach =
    0.45f;  // a block this deep under a plate is out of reach from outside
constexpr float kFar = std::numeric_limits<float>::max();

}  // namespace

// The nearest of each kind of thing to dig or pick up, and the pit's extent.
struct Bot::DigChoice {
  glm::vec3 lo{kFar}, hi{std::numeric_limits<float>::lowest()};
  glm::vec3 block{0.0f}, trap{0.0f}, item{0.0f};
  float blockD = kFar, trapD = kFar, itemD = kFar;
};

Level1* Bot::Home() const {
  Level1* home = nullptr;
  for (Level1* l : LevelsInChainOrder())
    if (Live(*l)) home = l;
  return home;
}

Level1* Bot::LevelAt(glm::vec3 p) const {
  Level1* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (Level1* l : LevelsInChainOrder()) {
    if (!Live(*l)) continue;
    const engine::GameObject* layer = l->curMineralLayer.get();
    const glm::vec3 c = layer ? Pos(layer) : l->transform().position();
    const float d = FlatDistance(c, p);
    if (d < bestD) {
      bestD = d;
      best = l;
    }
  }
  return best;
}

bool Bot::Skipped(glm::vec3 p) const {
  for (const auto& [where, until] : skipped_)
    if (glm::distance(where, p) < 0.3f) return true;
  return false;
}

bool Bot::Seen(glm::vec3 p) const {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return true;
  const glm::vec3 v = cam->WorldToViewportPoint(p);
  return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

glm::vec3 Bot::PadPoint(const engine::Bounds& b) const {
  if (options_.human) return {b.center.x, pos_.y, b.center.z};
  return WalkableStandPoint(b, pos_);
}

bool Bot::HouseWithinReach(Level1& level) const {
  // A person goes up to the rim first: from the pit the way to the yard
  // is hard to judge.
  if (options_.human) return false;
  engine::Bounds b;
  bool found = false;
  if (!TriggerBounds(level.slaveHouse.get(), &b)) return false;
  const glm::vec3 stand = WalkableStandPoint(b, pos_, &found);
  if (!found) return false;
  // Nothing solid in the way at knee height (a wall between landing and yard).
  glm::vec3 dir = stand - pos_;
  dir.y = 0.0f;
  const float len = glm::length(dir);
  if (len < kStartAhead) return true;
  dir /= len;
  return !engine::Physics::Raycast(pos_ + glm::vec3(0.0f, kKneeHeight, 0.0f) + dir * kStartAhead,
                                   dir, len - kStartAhead, engine::kDefaultRaycastLayers, nullptr,
                                   engine::TriggerQuery::Ignore);
}

Bot::MineCache& Bot::CacheOf(const Level1& l) const {
  for (MineCache& c : mineCache_)
    if (c.level == &l) return c;
  mineCache_.push_back(MineCache{});
  mineCache_.back().level = &l;
  return mineCache_.back();
}

glm::vec3 Bot::DigTarget(Level1& level, bool* found) const {
  // Asked twice a frame (choosing the goal, then digging) with nothing
  // changed between: the answer is kept for the frame.
  if (digMemo_.frame == frame_ && digMemo_.level == &level) {
    *found = digMemo_.found;
    return digMemo_.target;
  }
  glm::vec3 target;
  // A person digs what is on screen; with none of it in view, what is left
  // of the layer beyond the screen's edge (walking there brings it in view).
  if (options_.human) target = DigTargetIn(level, true, found);
  if (!options_.human || !*found) target = DigTargetIn(level, false, found);
  digMemo_ = DigMemo{frame_, &level, target, *found};
  return target;
}

glm::vec3 Bot::DigTargetIn(Level1& level, bool onScreen, bool* found) const {
  *found = false;
  const engine::GameObject* layer = level.curMineralLayer.get();
  if (!layer) return pos_;
  DigChoice c;
  c.block = c.trap = pos_;
  ScanBlocks(*layer, onScreen, &c);
  ScanItems(level, Pos(layer).y, onScreen, &c);
  // What lies free first, then blocks, then the blocks under the plate.
  if (c.itemD < kFar) {
    *found = true;
    return c.item;
  }
  if (c.blockD < kFar) {
    *found = true;
    return c.block;
  }
  if (c.trapD < kFar) {
    *found = true;
    return c.trap;
  }
  return pos_;
}

void Bot::ScanBlocks(const engine::GameObject& layer, bool onScreen, DigChoice* c) const {
  // The pit as the remaining blocks show it.
  for (const engine::Transform* b : layer.transform().children()) {
    const engine::GameObject& o = b->gameObject();
    if (!o.activeInHierarchy() || o.destroyPending()) continue;
    const glm::vec3 p = b->position();
    c->lo = glm::min(c->lo, p);
    c->hi = glm::max(c->hi, p);
    const auto* m = o.GetComponent<Mineral>();
    if (m && m->isDug) continue;
    if (Skipped(p)) continue;
    if (onScreen && !Seen(p)) continue;
    const float d = FlatDistance(p, pos_);
    // A block under the station's plate cannot be dug without riding: last.
    if (avoid_ && avoidBox_.Contains({p.x, p.z}) &&
        FlatBox{avoidBox_.lo + kBlockReach, avoidBox_.hi - kBlockReach}.Contains({p.x, p.z})) {
      if (d < c->trapD) {
        c->trapD = d;
        c->trap = p;
      }
      continue;
    }
    if (avoid_ && avoidBox_.Contains({p.x, p.z})) {
      // Reach it from outside the plate, over its far edge.
      glm::vec2 q{p.x, p.z};
      const glm::vec2 mid = avoidBox_.Center();
      const float dx = q.x < mid.x ? avoidBox_.lo.x - q.x : avoidBox_.hi.x - q.x;
      const float dz = q.y < mid.y ? avoidBox_.lo.y - q.y : avoidBox_.hi.y - q.y;
      if (std::abs(dx) < std::abs(dz))
        q.x += dx + (dx < 0 ? -0.05f : 0.05f);
      else
        q.y += dz + (dz < 0 ? -0.05f : 0.05f);
      if (d < c->blockD) {
        c->blockD = d;
        c->block = {q.x, p.y, q.y};
      }
      continue;
    }
    if (d < c->blockD) {
      c->blockD = d;
      c->block = p;
    }
  }
}

void Bot::ScanItems(Level1& level, float floorY, bool onScreen, DigChoice* c) const {
  MineCache& cache = CacheOf(level);
  const uint64_t version = level.gameObject().subtreeVersion();
  if (cache.propsVersion != version) {
    cache.props.clear();
    for (const Prop* prop : level.gameObject().GetComponentsInChildren<Prop>())
      cache.props.push_back(prop);
    cache.propsVersion = version;
  }
  for (const Prop* prop : cache.props) {
    if (prop->propState != EPropState::InFreedom || prop->gameObject().destroyPending()) continue;
    const glm::vec3 p = prop->transform().position();
    // Only what lies in the pit, where the miner can walk to it.
    if (p.y < floorY - 1.0f || p.y > floorY + 1.5f) continue;
    if (Skipped(p)) continue;
    if (onScreen && !Seen(p)) continue;
    if (avoid_ && avoidBox_.Contains({p.x, p.z})) continue;
    if (c->blockD < kFar && (p.x < c->lo.x - 0.6f || p.x > c->hi.x + 0.6f || p.z < c->lo.z - 0.6f ||
                             p.z > c->hi.z + 0.6f))
      continue;
    const float d = FlatDistance(p, pos_);
    if (d < c->itemD) {
      c->itemD = d;
      c->item = p;
    }
  }
}

void Bot::Observe(Player& player, double t) {
  pos_ = player.transform().position();
  // The counter, as a player reads it.
  money_ = UIDisplay::ShownMoney(GameManager::Instance().state.wallet.Balance());
  if (money_ > lastSeenMoney_) {
    earned_ += int64_t(money_) - int64_t(lastSeenMoney_);
    gained_ = true;
  }
  lastSeenMoney_ = money_;
  here_ = LevelAt(pos_);
  home_ = Home();
  // A new mine starts a new savings account.
  if (earnedFor_.get() != home_) {
    earnedFor_ = home_;
    earned_ = 0;
    upgradeSpent_ = 0;
  }
  {
    const std::vector<Level1*> chain = LevelsInChainOrder();
    hereIndex_ = int(std::find(chain.begin(), chain.end(), here_) - chain.begin());
  }
  report_.SampleMoney(t, money_);
  if (money_ > 0) report_.Mark("first money", t);

  const std::vector<Level1*> levels = LevelsInChainOrder();
  ObserveWorldChange(levels);
  if (lastBlocks_.size() < levels.size()) lastBlocks_.resize(levels.size(), -1);
  for (size_t i = 0; i < levels.size(); ++i)
    if (Live(*levels[i])) ObserveMine(i, *levels[i], t);
  ObserveFall(t);
}

// Another world's mines took the place of these: a new map to learn.
void Bot::ObserveWorldChange(const std::vector<Level1*>& levels) {
  if (levels.empty() || firstLevel_.get() == levels[0]) return;
  if (firstLevel_.get() || worldsFinished_ > worldIndex_) {
    worldIndex_ = worldsFinished_;
    pitBoxes_.clear();
    lastBlocks_.clear();
    mineCache_.clear();
    skipped_.clear();
    houseFromPitTries_ = 0;
    rememberedBuyPrice_ = -1;
    shopAgainAt_ = 0;
  }
  firstLevel_ = levels[0];
}

// One mine's outline and milestones: blocks dug, structures, the house, its
// workers and their grades, the passageway, and the first arrival.
void Bot::ObserveMine(size_t i, Level1& l, double t) {
  const engine::GameObject* layer = l.curMineralLayer.get();
  // The pit's outline, as the blocks seen so far show it.
  if (pitBoxes_.size() <= i) pitBoxes_.resize(i + 1, FlatBox{glm::vec2(1e9f), glm::vec2(-1e9f)});
  MineCache& cache = CacheOf(l);
  // Blocks only go: the outline grows only from a layer not seen before
  // (or one whose objects changed since).
  const bool layerSeen =
      layer && cache.layer == layer && cache.layerVersion == layer->subtreeVersion();
  if (layer && !layerSeen) {
    cache.layer = layer;
    cache.layerVersion = layer->subtreeVersion();
  }
  if (layer && !layerSeen)
    for (const engine::Transform* b : layer->transform().children()) {
      const glm::vec3 p = b->position();
      const glm::vec2 half =
          0.5f * glm::vec2(std::abs(b->lossyScale().x), std::abs(b->lossyScale().z));
      pitBoxes_[i].lo = glm::min(pitBoxes_[i].lo, glm::vec2(p.x, p.z) - half);
      pitBoxes_[i].hi = glm::max(pitBoxes_[i].hi, glm::vec2(p.x, p.z) + half);
    }
  const int64_t blocks =
      int64_t(l.curMineralLayerCount) * 100000 + (layer ? layer->transform().childCount() : 0);
  if (lastBlocks_[i] >= 0 && blocks != lastBlocks_[i]) report_.Mark("first block dug", t);
  lastBlocks_[i] = blocks;
  // What the milestones below are made of, as one number: most frames it
  // is unchanged and the names need not be made again.
  const StructureGroup* g = l.structureGroup.get();
  const SlaveHouse* house = nullptr;
  if (const engine::GameObject* h = l.slaveHouse.get()) house = h->GetComponent<SlaveHouse>();
  const Passageway* pass = nullptr;
  if (const engine::GameObject* pw = l.passageway.get()) pass = pw->GetComponent<Passageway>();
  const std::vector<engine::GameObject*> workers = l.Workers();
  uint64_t marks = 1469598103934665603ull;  // FNV-1a over the counts
  auto mix = [&marks](uint64_t v) { marks = (marks ^ v) * 1099511628211ull; };
  mix(i);
  mix(uint64_t(worldIndex_));
  if (g)
    for (const StructureInfo& info : g->structures) {
      const Structure* s = info.structure.get();
      mix(!s ? 2 : s->isSellArea ? 3 : s->isFinished ? 1 : 0);
    }
  mix(house && house->buyState);
  mix(pass && pass->buyState);
  mix(workers.size());
  for (const engine::GameObject* w : workers) {
    const auto* p = w->GetComponent<Player>();
    mix(p ? uint64_t(p->curAttribute.CurGrade()) : 0);
  }
  if (marks != cache.marks) {
    cache.marks = marks;
    const std::string mine = MineName(worldIndex_ + 1, int(i));
    if (g) {
      int n = 0;
      for (const StructureInfo& info : g->structures) {
        const Structure* s = info.structure.get();
        if (!s || s->isSellArea) continue;
        ++n;
        if (s->isFinished) report_.Mark(mine + " structure " + std::to_string(n) + " finished", t);
      }
    }
    if (house && house->buyState) report_.Mark(mine + " worker house paid", t);
    for (size_t w = 0; w < workers.size(); ++w) {
      const std::string who = mine + " worker " + std::to_string(w + 1);
      report_.Mark(who + " hired", t);
      if (const auto* p = workers[w]->GetComponent<Player>())
        for (int grade = 2; grade <= p->curAttribute.CurGrade(); ++grade)
          report_.Mark(who + " grade " + std::to_string(grade), t);
    }
    if (pass && pass->buyState) report_.Mark(mine + " passageway paid", t);
  }
  if (i > 0 && !cache.reached && &l == here_ && !riding_ &&
      FlatDistance(pos_, Pos(layer)) < 12.0f) {
    cache.reached = true;
    report_.Mark(MineName(worldIndex_ + 1, int(i)) + " reached", t);
  }
}

// Falls: under the floor of the pit the miner is over (or of the ground around it).
void Bot::ObserveFall(double t) {
  fellNow_ = false;
  if (!here_ || riding_) return;
  const engine::GameObject* layer = here_->curMineralLayer.get();
  const float floorY = layer ? Pos(layer).y - here_->SoilThickness() : 0.0f;
  const float lowest = std::min(floorY, here_->transform().position().y);
  if (pos_.y < lowest - kBelowFloor) {
    if (!falling_) {
      Problem("fall", t,
              MineName(worldIndex_ + 1, hereIndex_) + ": under the floor while trying to " +
                  GoalName(groundGoal_));
    }
    falling_ = true;
    fellNow_ = pos_.y < lowest - kGoneDepth;
  } else {
    falling_ = false;
  }
}

}  // namespace autoplay
