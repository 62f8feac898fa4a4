/*
 * Spreads one delivery total over the group's structures, then walks the current structure along
 * the children as each is finished. OnCreate hands out the prices, which Replay needs as limits;
 * OnStart, or an Init after it, runs Replay. OnUpdate then moves on by at most one child a frame,
 * so a restored group can take several frames to reach its place.
 */
#include "economy/structure_group.h"

#include "core/saturate.h"
#include "level/level1.h"

QUARRY_COMPONENT(StructureGroup);

void StructureGroup::Reflect(engine::TypeBuilder<StructureGroup>& t) {
  t.Field("structures", &StructureGroup::structures)
      .Field("currentStructure", &StructureGroup::currentStructure)
      .Field("displayIndex", &StructureGroup::displayIndex)
      .Field("totalDeliveredNum", &StructureGroup::totalDeliveredNum);
}

void StructureGroup::Init(int total) {
  totalDeliveredNum = total;
  // Before OnStart storing the total is enough, because OnStart replays it.
  if (!started) return;
  // Replay adds to the counts already there, so a running group is cleared first; otherwise old
  // deliveries would use up room below the price.
  for (engine::Transform* child : transform().children())
    if (Structure* s = child->gameObject().GetComponent<Structure>()) s->ClearProgress();
  Replay();
}

void StructureGroup::OnCreate() {
  // A group nested into a level serves that level unless the level names another.
  if (Level1* level = gameObject().GetComponentInParent<Level1>())
    if (!level->structureGroup) level->structureGroup = this;
  for (const StructureInfo& info : structures) {
    if (Structure* s = info.structure.get()) {
      s->price = info.structurePrice;
      s->perItemMoneyReward = info.perMoneyReward;
    }
  }
}

void StructureGroup::OnStart() {
  started = true;
  Replay();
}

void StructureGroup::Replay() {
  displayIndex = 0;
  currentStructure = gameObject().GetComponentInChildren<Structure>();
  int remaining = totalDeliveredNum;
  for (engine::Transform* child : transform().children()) {
    Structure* s = child->gameObject().GetComponent<Structure>();
    if (!s) continue;
    // With prices 5 and 10 and a total of 12, the first structure gets 5 and the second 7.
    while (remaining > 0 && s->currentDeliveredNum < s->price) {
      s->currentDeliveredNum = SaturatingAdd(s->currentDeliveredNum, 1);
      s->Refresh();
      --remaining;
    }
    s->SetCurrent(false);
  }
  if (Structure* s = currentStructure.get()) s->SetCurrent(true);
}

void StructureGroup::OnUpdate() {
  Structure* current = currentStructure.get();
  if (!current || !current->isFinished) return;
  // A group whose last child is buildable has nowhere to go once it is done;
  // it stays on that structure, which takes no more items.
  if (displayIndex + 1 >= transform().childCount()) return;
  // The index counts all children, including one without a Structure.
  ++displayIndex;
  engine::Transform* next = transform().GetChild(displayIndex);
  currentStructure = next->gameObject().GetComponent<Structure>();
  for (engine::Transform* child : transform().children())
    if (Structure* s = child->gameObject().GetComponent<Structure>(); s && s->IsCurrent())
      s->SetCurrent(false);
  if (Structure* s = currentStructure.get()) s->SetCurrent(true);
}
