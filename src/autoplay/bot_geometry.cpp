#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "autoplay/bot_shared.h"
#include "level/level1.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace autoplay {
namespace {

constexpr float kInset = 0.35f;  // how far into a trigger volume to stand

// The point of a volume nearest to `from`, moved into it.
glm::vec3 StandPoint(const engine::Bounds& b, glm::vec3 from) {
  const glm::vec3 lo = b.min(), hi = b.max();
  auto clampAxis = [](float v, float l, float h) {
    const float inset = std::min(kInset, 0.5f * (h - l));
    return std::clamp(v, l + inset, h - inset);
  };
  return {clampAxis(from.x, lo.x, hi.x), from.y, clampAxis(from.z, lo.z, hi.z)};
}

}  // namespace

bool DigWatch::Pursue(glm::vec3 target, float distance, double t, int64_t frame) {
  const bool fresh = frame != lastFrame_ + 1;
  lastFrame_ = frame;
  if (fresh || glm::distance(target, target_) > 0.05f || distance < best_ - 0.1f) {
    target_ = target;
    best_ = distance;
    since_ = t;
    return false;
  }
  if (t - since_ <= kGiveUpSeconds) return false;
  since_ = t;
  return true;
}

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
                 const FlatBox& seen, const FlatBox& shun) {
  const float m = 0.15f;
  std::array<glm::vec2, 6> node = {a,
                                   glm::vec2{box.lo.x - m, box.lo.y - m},
                                   glm::vec2{box.hi.x + m, box.lo.y - m},
                                   glm::vec2{box.hi.x + m, box.hi.y + m},
                                   glm::vec2{box.lo.x - m, box.hi.y + m},
                                   b};
  std::array<bool, 6> usable{};
  for (size_t i = 0; i < node.size(); ++i)
    usable[i] =
        i == 0 || i == 5 ||
        (probe ? GroundAt(node[i].x, node[i].y, feetY)
               : (seen.lo.x >= seen.hi.x || seen.Contains(node[i])) && !shun.Contains(node[i]));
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
glm::vec3 WalkableStandPoint(const engine::Bounds& b, glm::vec3 from, bool* found) {
  constexpr int kGrid = 7;
  const glm::vec3 lo = b.min(), hi = b.max();
  const float ix = std::min(kInset, 0.5f * (hi.x - lo.x)),
              iz = std::min(kInset, 0.5f * (hi.z - lo.z));
  // The grid's points nearest first (ties in grid order): the first with
  // ground is the answer, so most calls probe only a few.
  struct Spot {
    float d, x, z;
  };
  std::array<Spot, kGrid * kGrid> spots;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const float x = lo.x + ix + (hi.x - lo.x - 2 * ix) * float(i) / float(kGrid - 1);
      const float z = lo.z + iz + (hi.z - lo.z - 2 * iz) * float(j) / float(kGrid - 1);
      spots[size_t(i * kGrid + j)] = {FlatDistance({x, 0, z}, from), x, z};
    }
  std::stable_sort(spots.begin(), spots.end(),
                   [](const Spot& a, const Spot& c) { return a.d < c.d; });
  for (const Spot& s : spots)
    if (GroundAt(s.x, s.z, from.y)) {
      if (found) *found = true;
      return {s.x, from.y, s.z};
    }
  if (found) *found = false;
  return StandPoint(b, from);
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

}  // namespace autoplay
