/*
 * Extends a ladder downwards with cloned segments as the mine deepens and keeps trigger volumes
 * active at its two ends alone. Ladders compares its own layerCount with the level's; a difference
 * goes through SegmentCount to AddLadder, which ends in LadderUpdate to pick the ends anew. Ladder
 * resolves its children into the handles that LadderUpdate switches. OnFixedUpdate stands in for
 * the physics while a climbing player's mover is off. All of this hangs on the level found in
 * OnStart; without one no segment is built.
 */
#include "transport/ladders.h"

#include <algorithm>

#include "characters/player.h"
#include "core/game_manager.h"
#include "level/level1.h"
#include "platform/physics/physics.h"

namespace {

// The world box of a mover's capsule as it stands now, on or off.
engine::Bounds CapsuleBounds(const engine::CharacterMover& m) {
  engine::Bounds b;
  b.center = m.transform().TransformPoint(m.center);
  // Extents are half sizes: radius 0.5 and height 2 give a box 1 wide, 2 high and 1 deep.
  b.extents = {m.radius, m.height * 0.5f, m.radius};
  return b;
}

// Overlapping, not merely touching.
bool Overlaps(const engine::Bounds& a, const engine::Bounds& b) {
  const glm::vec3 lo = glm::max(a.min(), b.min()), hi = glm::min(a.max(), b.max());
  // Strict comparisons, so boxes that share just a face do not count.
  return lo.x < hi.x && lo.y < hi.y && lo.z < hi.z;
}

}  // namespace

void Ladder::Reflect(engine::TypeBuilder<Ladder>& t) {
  t.Field("enterPointDown", &Ladder::enterPointDown)
      .Field("exitPointDown", &Ladder::exitPointDown)
      .Field("enterPointUp", &Ladder::enterPointUp)
      .Field("exitPointUp", &Ladder::exitPointUp)
      .Field("movePoint", &Ladder::movePoint)
      .Field("upExitPoint", &Ladder::upExitPoint)
      .Field("downExitPoint", &Ladder::downExitPoint);
  t.Method("ShutAllCollider", &Ladder::ShutAllCollider);
}

void Ladder::OnCreate() {
  engine::Transform& t = transform();
  auto collider = [&t](int i) -> engine::Collider* {
    engine::Transform* c = t.GetChild(i);
    return c ? c->gameObject().GetComponent<engine::Collider>() : nullptr;
  };
  auto point = [&t](int i) -> engine::GameObject* {
    engine::Transform* c = t.GetChild(i);
    return c ? &c->gameObject() : nullptr;
  };
  // The child order of the template is a contract: 0 to 3 are the trigger volumes, 4 to 6 the
  // points. Reordering the children rewires the ladder without any error, and a missing child
  // leaves a null handle.
  enterPointDown = collider(0);
  exitPointDown = collider(1);
  enterPointUp = collider(2);
  exitPointUp = collider(3);
  movePoint = point(4);
  upExitPoint = point(5);
  downExitPoint = point(6);
}

void Ladder::ShutAllCollider() {
  for (engine::Collider* c :
       {enterPointDown.get(), exitPointDown.get(), enterPointUp.get(), exitPointUp.get()})
    if (c) c->SetEnabled(false);
}

void Ladders::Reflect(engine::TypeBuilder<Ladders>& t) {
  t.Field("ladders", &Ladders::ladders)
      .Field("firstLadder", &Ladders::firstLadder)
      .Field("lastLadder", &Ladders::lastLadder)
      .Field("ladderTemplate", &Ladders::ladderTemplate)
      .Field("layerCount", &Ladders::layerCount)
      .Field("tempIndex", &Ladders::tempIndex)
      .Field("ladderLength", &Ladders::ladderLength);
  t.Method("LadderInit", &Ladders::LadderInit);
  t.Method("AddLadder", &Ladders::AddLadder);
  t.Method("LadderUpdate", &Ladders::LadderUpdate);
}

int Ladders::SegmentCount(int layers) const {
  // A length of zero or less would ask for endless segments.
  if (!(ladderLength > 0.0f)) return 1;
  const float t = level ? level->SoilThickness() : GameManager::Instance().tuning.soilThickness;
  // Single precision on purpose: t * n / length lands exactly on whole numbers
  // (0.25 * 34 / 1.7 is 5) where a wider type would fall just short.
  const float segments = t * float(layers) / ladderLength;
  // The fraction is cut off and one segment added, so the ladder reaches past the floor: 33 layers
  // of 0.25 at length 1.7 give 4.85 and so 5 segments, 34 give exactly 5 and so 6.
  return segments > 0.0f ? int(segments) + 1 : 1;
}

void Ladders::LadderInit() {
  // Adds the full count without looking at segments already there, so it belongs to an empty
  // ladder; OnUpdate adds just the difference.
  for (int i = SegmentCount(layerCount); i > 0; --i) AddLadder();
}

void Ladders::AddLadder() {
  engine::GameObject* clone = engine::Instantiate(ladderTemplate.get(), &transform());
  if (!clone) return;
  // Segments hang below one another from the parent's origin: with length 1.7 the third one
  // (tempIndex 2) sits at y = -3.4.
  clone->transform().SetLocalPosition({0.0f, -tempIndex * ladderLength, 0.0f});
  ladders.push_back(clone->GetComponent<Ladder>());
  // Must follow push_back, or the new segment would not be taken as the last.
  LadderUpdate();
  tempIndex += 1.0f;
}

void Ladders::LadderUpdate() {
  firstLadder = ladders.empty() ? nullptr : ladders.front().get();
  lastLadder = ladders.empty() ? nullptr : ladders.back().get();
  // Everything goes off first, because the segment that was last until now still has its lower
  // volumes on and would keep an end in the middle of the ladder.
  for (const auto& h : ladders)
    if (Ladder* l = h.get()) l->ShutAllCollider();
  auto enable = [](const engine::Handle<engine::Collider>& c) {
    if (engine::Collider* v = c.get()) v->SetEnabled(true);
  };
  Ladder* first = firstLadder.get();
  Ladder* last = lastLadder.get();
  // The way down from the top opens from a set depth on, while the exit at the top is open at any
  // depth.
  if (first && layerCount >= GameManager::Instance().tuning.activeAirWallLayerIndex)
    enable(first->enterPointDown);
  if (first) enable(first->exitPointUp);
  if (last) {
    enable(last->enterPointUp);
    enable(last->exitPointDown);
  }
}

void Ladders::OnStart() {
  ladderTemplate = GameManager::Instance().ladder;
  level = gameObject().GetComponentInParent<Level1>();
  if (!level) return;
  // Set before LadderInit, which takes its segment count from this field.
  layerCount = level->curMineralLayerCount;
  LadderInit();
}

void Ladders::OnUpdate() {
  const Level1* l = level.get();
  if (!l || l->curMineralLayerCount == layerCount) return;
  layerCount = l->curMineralLayerCount;
  // The size is cast to int to keep the subtraction signed. When the depth shrinks the result is
  // zero or negative, and the existing segments stay.
  for (int missing = SegmentCount(layerCount) - int(ladders.size()); missing > 0; --missing)
    AddLadder();
}

void Ladders::OnFixedUpdate() {
  const Level1* l = level.get();
  engine::GameObject* who = l ? l->curPlayer.get() : nullptr;
  Player* p = who ? who->GetComponent<Player>() : nullptr;
  if (!p || !p->isActiveAndEnabled() || !IsClimbing(p->curState)) return;
  const auto* mover = who->GetComponent<engine::CharacterMover>();
  if (!mover || mover->enabled()) return;  // then the physics reports the overlaps
  const engine::Bounds body = CapsuleBounds(*mover);
  // Collected without duplicates: with a single segment, first and last are the same, and each of
  // its volumes would otherwise be reported twice in one step.
  std::vector<engine::Collider*> inside;
  for (Ladder* seg : {firstLadder.get(), lastLadder.get()}) {
    if (!seg) continue;
    for (engine::Collider* v : {seg->enterPointDown.get(), seg->exitPointDown.get(),
                                seg->enterPointUp.get(), seg->exitPointUp.get()})
      if (v && v->isActiveAndEnabled() && Overlaps(body, v->bounds()) &&
          std::find(inside.begin(), inside.end(), v) == inside.end())
        inside.push_back(v);
  }
  // Each call may move him; the volumes were chosen where he stood.
  for (engine::Collider* v : inside) p->OnOverlapStay(*v);
}

QUARRY_COMPONENT(Ladder);
QUARRY_COMPONENT(Ladders);
