// The per-level keys of the structures in the `dump` line: the group's total,
// the current structure's index and each structure's progress.
#include "economy/structure_group.h"
#include "level/level1.h"
#include "level/level_dump.h"

namespace {

engine::Json Vec3(glm::vec3 v) {
  return engine::Json::array({v.x, v.y, v.z});
}

// The initializer runs during static initialization, so registration needs no call from elsewhere;
// the bool exists only to carry it.
const bool kRegistered = [] {
  RegisterLevelDumpField("structures", [](Level1& level, engine::Json& entry) {
    StructureGroup* group = level.structureGroup.get();
    // A level without a group gets none of these keys, rather than empty ones.
    if (!group) return;
    entry["totalDeliveredNum"] = group->totalDeliveredNum;
    entry["displayIndex"] = group->displayIndex;
    engine::Json list = engine::Json::array();
    for (engine::Transform* child : group->transform().children()) {
      const Structure* s = child->gameObject().GetComponent<Structure>();
      // Skipped children leave no gap, so a position in the list equals displayIndex only while
      // each earlier child carries a Structure.
      if (!s) continue;
      list.push_back({{"currentDeliveredNum", s->currentDeliveredNum},
                      {"price", s->price},
                      {"perItemMoneyReward", s->perItemMoneyReward},
                      {"isSellArea", s->isSellArea},
                      {"isFinished", s->isFinished},
                      {"position", Vec3(s->DeliveryPoint())}});
    }
    // Written even if no child qualified, as an empty array.
    entry["structures"] = std::move(list);
  });
  return true;
}();

}  // namespace
