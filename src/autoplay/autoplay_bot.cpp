#include "autoplay/autoplay_bot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "characters/player.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "economy/buy_prop_ui_ctr.h"
#include "economy/passageway.h"
#include "economy/slave_house.h"
#include "economy/structure_group.h"
#include "economy/ui_slave_house.h"
#include "items/prop.h"
#include "items/ui_display.h"
#include "level/level1.h"
#include "level/level_dump.h"
#include "level/mineral.h"
#include "platform/ads/ads.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "transport/elevator.h"

namespace autoplay {
namespace {

constexpr float kRimAbovePit = 0.5f;  // above the level's base by this much: on the rim
constexpr float kArrive = 0.25f;      // close enough to a point to stand still
constexpr float kInset = 0.35f;       // how far into a trigger volume to stand
constexpr double kEscapeAfter = 1.2;  // seconds without moving before side-stepping
constexpr double kEscapeFor = 0.5;
constexpr float kMovedEnough = 0.2f;
constexpr double kPanelTooLong = 10.0;
constexpr double kAdTapsTooLong = 10.0;  // real seconds of taps on an ad's Close button
constexpr float kBelowFloor = 1.0f;      // this far under the pit floor is a fall
constexpr float kGoneDepth =
    30.0f;  // this far under the floor nothing brings the miner back (the game rescues from 20)
constexpr double kSettleSeconds = 0.5;
constexpr double kShopPause = 20.0;
constexpr float kKneeHeight = 0.3f;
constexpr float kStartAhead = 0.3f;    // clear of the miner's own capsule
constexpr double kGiveUpTarget = 4.0;  // seconds without getting closer to a dig target
constexpr double kSkipFor = 30.0;
constexpr float kThroughGate = 1.5f;   // past an open passageway's gate, on the far side
constexpr double kIdleTooLong = 60.0;  // the bot itself got nowhere that long
constexpr float kBodyRadius = 0.35f;   // the miner's reach around its centre
constexpr float kPitBerth = 0.5f;      // how far a person keeps from the pit's edge
constexpr float kBlockReach =
    0.45f;  // a block this deep under a plate is out of reach from outside
constexpr double kUpgradeEarnShare = 0.5;  // of a mine's earnings, at most this goes to upgrades
constexpr int kUpgradeShare =
    4;  // an upgrade may cost at most a quarter of what the passageway still needs

float FlatDistance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

glm::vec3 Pos(const engine::GameObject* o) {
  return o ? o->transform().position() : glm::vec3(0.0f);
}

int ParseInt(const std::string& s, int fallback) {
  int v = fallback;
  const char* b = s.data();
  while (b < s.data() + s.size() && (*b == ' ' || *b == '$')) ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  return ec == std::errc() ? v : fallback;
}

// The trigger volume of an object, as the player sees it drawn (the pad, the
// house's yard, the station's plate).
bool TriggerBounds(const engine::GameObject* o, engine::Bounds* out) {
  if (!o || !o->activeInHierarchy()) return false;
  for (auto* c : o->GetComponents<engine::BoxCollider>())
    if (c->isTrigger && c->enabled()) {
      *out = c->bounds();
      return true;
    }
  return false;
}

bool InsideFlat(const engine::Bounds& b, glm::vec3 p, float margin) {
  const glm::vec3 lo = b.min(), hi = b.max();
  return p.x > lo.x + margin && p.x < hi.x - margin && p.z > lo.z + margin && p.z < hi.z - margin;
}

// The point of a volume nearest to `from`, moved into it.
glm::vec3 StandPoint(const engine::Bounds& b, glm::vec3 from) {
  const glm::vec3 lo = b.min(), hi = b.max();
  auto clampAxis = [](float v, float l, float h) {
    const float inset = std::min(kInset, 0.5f * (h - l));
    return std::clamp(v, l + inset, h - inset);
  };
  return {clampAxis(from.x, lo.x, hi.x), from.y, clampAxis(from.z, lo.z, hi.z)};
}

FlatBox Flat(const engine::Bounds& b, float grow) {
  return {glm::vec2(b.min().x, b.min().z) - grow, glm::vec2(b.max().x, b.max().z) + grow};
}

// Whether the walk from a to b crosses the box (slab test).
bool Crosses(glm::vec2 a, glm::vec2 b, const FlatBox& box) {
  float t0 = 0.0f, t1 = 1.0f;
  const glm::vec2 d = b - a;
  for (int i = 0; i < 2; ++i) {
    if (std::abs(d[i]) < 1e-6f) {
      if (a[i] <= box.lo[i] || a[i] >= box.hi[i]) return false;
      continue;
    }
    float u = (box.lo[i] - a[i]) / d[i], v = (box.hi[i] - a[i]) / d[i];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 >= t1) return false;
  }
  return true;
}

// Whether there is ground at (x, z) about as high as `feetY`: what the
// player sees as a floor to walk on.
bool GroundAt(float x, float z, float feetY) {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast({x, feetY + 0.8f, z}, {0, -1, 0}, &hit, 1.6f,
                                engine::kDefaultRaycastLayers, engine::TriggerQuery::Ignore))
    return false;
  return hit.point.y > feetY - 0.55f && hit.point.y < feetY + 0.3f;
}

// The first corner of the shortest walk from a to b around the box (b
// itself when the straight way is clear): the four corners just outside it,
// where there is ground, and the way along its sides.
// Without probing (a person), a corner counts as ground when it lies in `seen`
// (the pit's floor as its blocks show it), or anywhere when that is empty.
glm::vec2 Detour(glm::vec2 a, glm::vec2 b, const FlatBox& box, float feetY, bool probe,
                 const FlatBox& seen) {
  const float m = 0.15f;
  std::array<glm::vec2, 6> node = {a,
                                   glm::vec2{box.lo.x - m, box.lo.y - m},
                                   glm::vec2{box.hi.x + m, box.lo.y - m},
                                   glm::vec2{box.hi.x + m, box.hi.y + m},
                                   glm::vec2{box.lo.x - m, box.hi.y + m},
                                   b};
  std::array<bool, 6> usable{};
  for (size_t i = 0; i < node.size(); ++i)
    usable[i] = i == 0 || i == 5 ||
                (probe ? GroundAt(node[i].x, node[i].y, feetY)
                       : seen.lo.x >= seen.hi.x || seen.Contains(node[i]));
  std::array<float, 6> dist;
  std::array<int, 6> prev;
  std::array<bool, 6> done{};
  dist.fill(std::numeric_limits<float>::max());
  prev.fill(-1);
  dist[0] = 0;
  for (;;) {
    int u = -1;
    for (int i = 0; i < 6; ++i)
      if (!done[i] && usable[i] && dist[i] < std::numeric_limits<float>::max() &&
          (u < 0 || dist[i] < dist[u]))
        u = i;
    if (u < 0 || u == 5) break;
    done[u] = true;
    for (int v = 1; v < 6; ++v) {
      if (done[v] || !usable[v] || Crosses(node[u], node[v], box)) continue;
      const float d = dist[u] + glm::length(node[v] - node[u]);
      if (d < dist[v]) {
        dist[v] = d;
        prev[v] = u;
      }
    }
  }
  if (prev[5] < 0) return b;
  int v = 5;
  while (prev[v] != 0) v = prev[v];
  return node[v];
}

// The point of a volume nearest to `from` that has ground at the walker's
// height (a tall volume may reach from the rim down into the pit).
glm::vec3 WalkableStandPoint(const engine::Bounds& b, glm::vec3 from, bool* found = nullptr) {
  constexpr int kGrid = 7;
  const glm::vec3 lo = b.min(), hi = b.max();
  const float ix = std::min(kInset, 0.5f * (hi.x - lo.x)),
              iz = std::min(kInset, 0.5f * (hi.z - lo.z));
  glm::vec3 best = StandPoint(b, from);
  float bestD = std::numeric_limits<float>::max();
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const float x = lo.x + ix + (hi.x - lo.x - 2 * ix) * float(i) / float(kGrid - 1);
      const float z = lo.z + iz + (hi.z - lo.z - 2 * iz) * float(j) / float(kGrid - 1);
      if (!GroundAt(x, z, from.y)) continue;
      const float d = FlatDistance({x, 0, z}, from);
      if (d < bestD) {
        bestD = d;
        best = {x, from.y, z};
      }
    }
  if (found) *found = bestD < std::numeric_limits<float>::max();
  return best;
}

engine::Button* ButtonNamed(engine::GameObject& root, const std::string& part) {
  for (auto* b : root.GetComponentsInChildren<engine::Button>())
    if (b->IsInteractable() && b->gameObject().name.find(part) != std::string::npos) return b;
  return nullptr;
}

// A mine that is open and not on its way out (a world being replaced).
bool Live(const Level1& l) {
  if (!l.gameObject().activeInHierarchy()) return false;
  for (const engine::Transform* t = &l.transform(); t; t = t->parent())
    if (t->gameObject().destroyPending()) return false;
  return true;
}

// Mines of later worlds carry their world's number ("world 2 mine 1").
std::string MineName(int world, int index) {
  const std::string mine = "mine " + std::to_string(index + 1);
  return world <= 1 ? mine : "world " + std::to_string(world) + " " + mine;
}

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

void Bot::SteerTo(glm::vec3 target, double t) {
  glm::vec3 aim = target;
  // On walkable ground with a mapped way, follow its corners; in the pit,
  // straight on.
  glm::vec3 onMesh;
  if (!options_.human && engine::NavMesh::HasMesh() &&
      engine::NavMesh::SamplePosition(pos_, 0.4f, &onMesh) && std::abs(onMesh.y - pos_.y) < 0.4f) {
    std::vector<glm::vec3> corners;
    glm::vec3 end;
    if (engine::NavMesh::SamplePosition(target, 1.0f, &end) &&
        engine::NavMesh::CalculatePath(onMesh, end, &corners)) {
      // The path may end short of the target (another mine's ground, or
      // out of reach): its end first, then straight on.
      const bool complete = FlatDistance(corners.back(), target) < 0.3f;
      for (size_t i = 1; i < corners.size(); ++i)
        if (FlatDistance(corners[i], pos_) > 0.15f) {
          aim = corners[i];
          if (i + 1 == corners.size() && complete) aim = target;
          break;
        }
    }
  }
  // A person on the rim walks round the pit, not over its edge.
  if (options_.human && hereIndex_ >= 0 && size_t(hereIndex_) < pitBoxes_.size() && here_ &&
      pos_.y > here_->transform().position().y + kRimAbovePit) {
    FlatBox pit = pitBoxes_[size_t(hereIndex_)];
    pit.lo -= kPitBerth;
    pit.hi += kPitBerth;
    const glm::vec2 a{pos_.x, pos_.z}, b{aim.x, aim.z};
    if (pit.lo.x < pit.hi.x && !pit.Contains(a) && !pit.Contains(b) && Crosses(a, b, pit)) {
      const glm::vec2 c = Detour(a, b, pit, pos_.y, false, FlatBox{});
      aim = {c.x, aim.y, c.y};
    }
  }
  // Keep out of a station the bot does not mean to ride, as a player steers
  // around the plate.
  if (avoid_) {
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
      FlatBox floor{glm::vec2(0.0f), glm::vec2(0.0f)};
      if (hereIndex_ >= 0 && size_t(hereIndex_) < pitBoxes_.size()) {
        floor = pitBoxes_[size_t(hereIndex_)];
        floor.lo += kBodyRadius;
        floor.hi -= kBodyRadius;
      }
      const glm::vec2 c = Detour(a, b, avoidBox_, pos_.y, !options_.human, floor);
      aim = {c.x, aim.y, c.y};
    }
  }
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
  if (glm::distance(pos_, lastMovePos_) > kMovedEnough) {
    lastMovePos_ = pos_;
    lastMoveTime_ = t;
    escapes_ = 0;
  }
  if (t < escapeUntil_) {
    FeedStick(escapeDir_);
    return;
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

// ------------------------------------------------------------ reading --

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

glm::vec3 Bot::DigTarget(Level1& level, bool* found) const {
  // A person digs what is on screen; with none of it in view, what is left
  // of the layer beyond the screen's edge (walking there brings it in view).
  if (options_.human) {
    const glm::vec3 seen = DigTargetIn(level, true, found);
    if (*found) return seen;
  }
  return DigTargetIn(level, false, found);
}

glm::vec3 Bot::DigTargetIn(Level1& level, bool onScreen, bool* found) const {
  *found = false;
  const engine::GameObject* layer = level.curMineralLayer.get();
  if (!layer) return pos_;
  // The pit as the remaining blocks show it.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  glm::vec3 nearestBlock = pos_, nearestTrap = pos_;
  float nearestBlockD = std::numeric_limits<float>::max();
  float nearestTrapD = std::numeric_limits<float>::max();
  for (const engine::Transform* b : layer->transform().children()) {
    const engine::GameObject& o = b->gameObject();
    if (!o.activeInHierarchy() || o.destroyPending()) continue;
    const glm::vec3 p = b->position();
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    const auto* m = o.GetComponent<Mineral>();
    if (m && m->isDug) continue;
    if (Skipped(p)) continue;
    if (onScreen && !Seen(p)) continue;
    const float d = FlatDistance(p, pos_);
    // A block under the station's plate cannot be dug without riding: last.
    if (avoid_ && avoidBox_.Contains({p.x, p.z}) &&
        FlatBox{avoidBox_.lo + kBlockReach, avoidBox_.hi - kBlockReach}.Contains({p.x, p.z})) {
      if (d < nearestTrapD) {
        nearestTrapD = d;
        nearestTrap = p;
      }
      continue;
    }
    if (avoid_ && avoidBox_.Contains({p.x, p.z})) {
      // Reach it from outside the plate, over its far edge.
      glm::vec2 q{p.x, p.z};
      const glm::vec2 c = avoidBox_.Center();
      const float dx = q.x < c.x ? avoidBox_.lo.x - q.x : avoidBox_.hi.x - q.x;
      const float dz = q.y < c.y ? avoidBox_.lo.y - q.y : avoidBox_.hi.y - q.y;
      if (std::abs(dx) < std::abs(dz))
        q.x += dx + (dx < 0 ? -0.05f : 0.05f);
      else
        q.y += dz + (dz < 0 ? -0.05f : 0.05f);
      if (d < nearestBlockD) {
        nearestBlockD = d;
        nearestBlock = {q.x, p.y, q.y};
      }
      continue;
    }
    if (d < nearestBlockD) {
      nearestBlockD = d;
      nearestBlock = p;
    }
  }
  const float floorY = Pos(layer).y;
  glm::vec3 nearestItem{0.0f};
  float nearestItemD = std::numeric_limits<float>::max();
  for (const Prop* prop : level.gameObject().GetComponentsInChildren<Prop>()) {
    if (prop->propState != EPropState::InFreedom || prop->gameObject().destroyPending()) continue;
    const glm::vec3 p = prop->transform().position();
    // Only what lies in the pit, where the miner can walk to it.
    if (p.y < floorY - 1.0f || p.y > floorY + 1.5f) continue;
    if (Skipped(p)) continue;
    if (onScreen && !Seen(p)) continue;
    if (avoid_ && avoidBox_.Contains({p.x, p.z})) continue;
    if (nearestBlockD < std::numeric_limits<float>::max() &&
        (p.x < lo.x - 0.6f || p.x > hi.x + 0.6f || p.z < lo.z - 0.6f || p.z > hi.z + 0.6f))
      continue;
    const float d = FlatDistance(p, pos_);
    if (d < nearestItemD) {
      nearestItemD = d;
      nearestItem = p;
    }
  }
  if (nearestItemD < std::numeric_limits<float>::max()) {
    *found = true;
    return nearestItem;
  }
  if (nearestBlockD < std::numeric_limits<float>::max()) {
    *found = true;
    return nearestBlock;
  }
  if (nearestTrapD < std::numeric_limits<float>::max()) {
    *found = true;
    return nearestTrap;
  }
  return pos_;
}

void Bot::Problem(const std::string& kind, double t, const std::string& detail) {
  autoplay::Problem p;
  p.kind = kind;
  p.time = t;
  p.position = pos_;
  p.detail = detail;
  report_.AddProblem(std::move(p));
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
  // Another world's mines took the place of these: a new map to learn.
  if (!levels.empty() && firstLevel_.get() != levels[0]) {
    if (firstLevel_.get() || worldsFinished_ > worldIndex_) {
      worldIndex_ = worldsFinished_;
      pitBoxes_.clear();
      lastBlocks_.clear();
      skipped_.clear();
      houseFromPitTries_ = 0;
      rememberedBuyPrice_ = -1;
      shopAgainAt_ = 0;
    }
    firstLevel_ = levels[0];
  }
  if (lastBlocks_.size() < levels.size()) lastBlocks_.resize(levels.size(), -1);
  for (size_t i = 0; i < levels.size(); ++i) {
    Level1& l = *levels[i];
    if (!Live(l)) continue;
    const std::string mine = MineName(worldIndex_ + 1, int(i));
    const engine::GameObject* layer = l.curMineralLayer.get();
    // The pit's outline, as the blocks seen so far show it.
    if (pitBoxes_.size() <= i) pitBoxes_.resize(i + 1, FlatBox{glm::vec2(1e9f), glm::vec2(-1e9f)});
    if (layer)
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
    if (const StructureGroup* g = l.structureGroup.get()) {
      int n = 0;
      for (const StructureInfo& info : g->structures) {
        const Structure* s = info.structure.get();
        if (!s || s->isSellArea) continue;
        ++n;
        if (s->isFinished) report_.Mark(mine + " structure " + std::to_string(n) + " finished", t);
      }
    }
    if (const engine::GameObject* h = l.slaveHouse.get())
      if (const auto* house = h->GetComponent<SlaveHouse>(); house && house->buyState)
        report_.Mark(mine + " worker house paid", t);
    const std::vector<engine::GameObject*> workers = l.Workers();
    for (size_t w = 0; w < workers.size(); ++w) {
      const std::string who = mine + " worker " + std::to_string(w + 1);
      report_.Mark(who + " hired", t);
      if (const auto* p = workers[w]->GetComponent<Player>())
        for (int g = 2; g <= p->curAttribute.CurGrade(); ++g)
          report_.Mark(who + " grade " + std::to_string(g), t);
    }
    if (const engine::GameObject* pw = l.passageway.get())
      if (const auto* pass = pw->GetComponent<Passageway>(); pass && pass->buyState)
        report_.Mark(mine + " passageway paid", t);
    if (i > 0 && &l == here_ && !riding_ && FlatDistance(pos_, Pos(layer)) < 12.0f)
      report_.Mark(mine + " reached", t);
  }

  // Falls: under the floor of the pit the miner is over (or of the ground around it).
  fellNow_ = false;
  if (here_ && !riding_) {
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
}

// ------------------------------------------------------------ panels --

bool Bot::HandlePanels(double t) {
  engine::GameObject* top = nullptr;
  for (auto& h : UiManager::Instance().GetUIList())
    if (engine::GameObject* s = h.get(); s && s->activeInHierarchy() && !s->destroyPending())
      top = s;
  if (!top) {
    panelSince_ = -1;
    panelSeen_ = -1;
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

  if (top->GetComponent<UISlaveHouse>() || top->name.find("SlaveHouse") != std::string::npos) {
    const Passageway* pass = nullptr;
    if (home_)
      if (engine::GameObject* pw = home_->passageway.get()) pass = pw->GetComponent<Passageway>();
    const int passLeft = pass && !pass->buyState ? pass->price : 0;
    engine::GameObject* hire = nullptr;
    engine::GameObject* upgrade = nullptr;
    int upgradePrice = -1, cheapest = -1;
    for (BuyPropUICtr* row : top->GetComponentsInChildren<BuyPropUICtr>()) {
      if (!row->gameObject().activeInHierarchy() || row->gameObject().destroyPending()) continue;
      engine::Button* button = row->gameObject().GetComponentInChildren<engine::Button>();
      const engine::Text* label = row->buttonText.get();
      const engine::Text* priceText = row->price.get();
      if (!button || !button->IsInteractable() || !label || !priceText) continue;
      const int price = ParseInt(priceText->text, -1);
      if (price < 0) continue;
      const bool isHire = label->text.find("HIRE") != std::string::npos;
      // Upgrades take a share of what this mine has earned; the rest is
      // saved for the passageway.
      const bool allowed = isHire || passLeft == 0 ||
                           (int64_t(price) * kUpgradeShare <= passLeft &&
                            double(upgradeSpent_) + price <= kUpgradeEarnShare * double(earned_));
      if (!allowed) continue;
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
    if (hire && Tap(*hire)) return true;
    if (upgrade && Tap(*upgrade)) {
      upgradeSpent_ += upgradePrice;
      return true;
    }
    // Nothing more to buy now: close, walk on, and come back with more money.
    shopAgainAt_ = t + kShopPause;
  }
  if (engine::Button* next = ButtonNamed(*top, "Next")) {
    // The win panel: this world is done.
    if (winPanel_.get() != top) {
      winPanel_ = top;
      ++worldsFinished_;
      report_.Mark("world " + std::to_string(worldIndex_ + 1) + " finished", t);
      if (options_.worlds > 0 && worldsFinished_ >= options_.worlds) {
        finishedAll_ = true;
        return true;
      }
    }
    if (Tap(next->gameObject())) return true;
  }
  if (engine::Button* close = ButtonNamed(*top, "Close")) Tap(close->gameObject());
  return true;
}

// ------------------------------------------------------------ deciding --

void Bot::Decide(Player& player, double t) {
  Level1* L = here_;
  if (!L) {
    HoldStill();
    return;
  }
  const int load = player.curLoadCapacity;
  const int cap = player.curAttribute.loadCapacity;
  // In the pit: low, or over its floor (a ride down may leave the miner
  // hanging above it for a moment).
  bool overPit = false;
  if (hereIndex_ >= 0 && size_t(hereIndex_) < pitBoxes_.size()) {
    const FlatBox& pit = pitBoxes_[size_t(hereIndex_)];
    overPit = pit.lo.x < pit.hi.x && pit.Contains({pos_.x, pos_.z});
  }
  const bool inPit = pos_.y < L->transform().position().y + kRimAbovePit || overPit;
  SlaveHouse* house = nullptr;
  if (engine::GameObject* h = L->slaveHouse.get()) house = h->GetComponent<SlaveHouse>();
  Passageway* pass = nullptr;
  if (engine::GameObject* p = L->passageway.get(); p && p->activeInHierarchy())
    pass = p->GetComponent<Passageway>();
  Structure* current = nullptr;
  if (StructureGroup* g = L->structureGroup.get()) current = g->currentStructure.get();
  const Elevator* lift = L->elevator.get();

  const bool houseDue = house && !house->buyState && house->price > 0 && money_ >= house->price;
  const bool passDue = pass && !pass->buyState && pass->price > 0 && money_ >= pass->price;
  const int passLeft = pass && !pass->buyState ? pass->price : 0;
  const bool hiresLeft = L->Workers().size() < size_t(UISlaveHouse::kSlotCount);
  const bool shopDue =
      house && house->buyState && rememberedBuyPrice_ >= 0 && t >= shopAgainAt_ &&
      money_ >= rememberedBuyPrice_ &&
      (passLeft == 0 || hiresLeft ||
       (int64_t(rememberedBuyPrice_) * kUpgradeShare <= passLeft &&
        double(upgradeSpent_) + rememberedBuyPrice_ <= kUpgradeEarnShare * double(earned_)));

  // While digging, the exit station is out of bounds.
  {
    engine::Bounds exitBox;
    avoid_ = inPit && lift && TriggerBounds(lift->exit.get(), &exitBox);
    if (avoid_) avoidBox_ = Flat(exitBox, kBodyRadius);
  }
  Goal want = Goal::None;
  if (L != home_ && home_) {
    want = Goal::Cross;
  } else if (inPit) {
    int need = cap;
    if (current && !current->isSellArea)
      need = std::max(1, current->price - current->currentDeliveredNum);
    if (load >= cap || load >= need) {
      want = Goal::RideUp;
    } else if ((houseDue || shopDue) && houseFromPitTries_ < 1 && HouseWithinReach(*L)) {
      want = houseDue ? Goal::PayHouse : Goal::Shop;
    } else {
      bool found = false;
      DigTarget(*L, &found);
      want = found ? Goal::Dig : (load > 0 ? Goal::RideUp : Goal::None);
    }
  } else if (load > 0 && current) {
    want = Goal::Deliver;
  } else if (passDue) {
    want = Goal::PayPassage;
  } else if (houseDue) {
    want = Goal::PayHouse;
  } else if (shopDue) {
    want = Goal::Shop;
  } else {
    want = Goal::RideDown;
  }

  if (want != goal_) {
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

  // The station the bot does not mean to ride is steered around.
  avoid_ = false;
  engine::Bounds station;
  if (inPit && goal_ != Goal::RideUp && lift && TriggerBounds(lift->exit.get(), &station))
    avoid_ = true;
  if (!inPit && goal_ != Goal::RideDown && lift && TriggerBounds(lift->entrance.get(), &station))
    avoid_ = true;
  if (avoid_) avoidBox_ = Flat(station, kBodyRadius);

  if (options_.human && t < reactUntil_) {
    HoldStill();
    return;
  }
  switch (goal_) {
    case Goal::None:
      HoldStill();
      break;
    case Goal::Dig: {
      bool found = false;
      const glm::vec3 target = DigTarget(*L, &found);
      if (glm::distance(target, digTarget_) > 0.05f) {
        digTarget_ = target;
        digBest_ = FlatDistance(target, pos_);
        digSince_ = t;
      } else if (FlatDistance(target, pos_) < digBest_ - 0.1f) {
        digBest_ = FlatDistance(target, pos_);
        digSince_ = t;
      } else if (t - digSince_ > kGiveUpTarget) {
        // Out of reach (in a corner, behind a post): leave it for later.
        skipped_.push_back({target, t + kSkipFor});
        Problem("out of reach", t, "something to dig or pick up in the pit");
        digSince_ = t;
      }
      SteerTo(target, t);
      break;
    }
    case Goal::RideUp: {
      engine::Bounds b;
      if (lift && TriggerBounds(lift->exit.get(), &b)) {
        SteerTo(b.center, t);
      } else {
        HoldStill();
      }
      break;
    }
    case Goal::RideDown: {
      engine::Bounds b;
      if (lift && TriggerBounds(lift->entrance.get(), &b)) {
        SteerTo(b.center, t);
      } else {
        HoldStill();
      }
      break;
    }
    case Goal::Deliver: {
      const engine::Transform* area = current->transform().GetChild(0);
      const glm::vec3 pad = area ? area->position() : current->transform().position();
      if (FlatDistance(pad, pos_) < kArrive) {
        HoldStill();
        if (!delivering_) {
          delivering_ = true;
          deliverStartLoad_ = load;
        }
      } else {
        SteerTo(pad, t);
      }
      break;
    }
    case Goal::PayHouse:
    case Goal::Shop:
    case Goal::PayPassage: {
      engine::GameObject* target =
          goal_ == Goal::PayPassage ? L->passageway.get() : L->slaveHouse.get();
      engine::Bounds b;
      if (!TriggerBounds(target, &b)) {
        HoldStill();
        break;
      }
      if (InsideFlat(b, pos_, 0.1f)) {
        HoldStill();
        // The hiring panel opens on entering; standing in an open house
        // without it, the bot walks out and comes back later.
        if (goal_ == Goal::Shop && house && house->buyState && t - goalSince_ > 2.0)
          shopAgainAt_ = t + kShopPause;
      } else {
        SteerTo(PadPoint(b), t);
        // From the pit the house may be out of reach: after a while, go up
        // and try from the rim instead.
        if (inPit && t - goalSince_ > 15.0 && houseFromPitTries_ == 0) houseFromPitTries_ = 1;
      }
      break;
    }
    case Goal::Cross: {
      // Through the open passageway first: from its pad through the gate, as
      // a player walks the way the barrier stood (maps of the ground may still
      // show the barrier).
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
        SteerTo(crossStage_ == 0 ? glm::vec3(pad.x, pos_.y, pad.z)
                                 : glm::vec3(beyond.x, pos_.y, beyond.z),
                t);
        break;
      }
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
      break;
    }
    case Goal::Panel:
      HoldStill();
      break;
  }
}

// ------------------------------------------------------------ the frame --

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

bool Bot::Before(engine::World& world) {
  if (stopped_) return false;
  const double t = world.time().time;
  now_ = world.time().unscaledTime;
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
  engine::GameObject* obj = world.FindWithTag("Player");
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

  if (report_.milestones().size() != milestoneCount_ || gained_) {
    milestoneCount_ = report_.milestones().size();
    gained_ = false;
    lastProgress_ = t;
  }
  // The bot's own progress: what it carries, spends or aims at changes.
  const int load = player->curLoadCapacity;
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

  // A full-screen advertisement: close it once it may be closed.
  engine::AdService& ads = engine::AdService::Instance();
  if (options_.human) ads.autoClose = false;  // a person closes it
  if (ads.isFullscreenShowing()) {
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
  adCloseSeen_ = -1;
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
  // is reported with that, not with what it does once in the air.
  if (options_.human ? !falling_ : GroundAt(pos_.x, pos_.z, pos_.y)) groundGoal_ = goal_;
  return true;
}

}  // namespace autoplay
