// Structures, groups and buildings made from prefab-format data, so that the
// group's creation hook sees its whole tree at once as it does in a level.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/building.h"
#include "economy/structure.h"
#include "economy/structure_group.h"
#include "items/item_fixture.h"
#include "platform/render/render.h"

namespace structure_test {

struct Plan {
  const char* name;
  bool sellArea;
  int price;
  int reward;
  int blocks;
};

// One structure: its trigger volume, the delivery area with its label (child
// 0) and the block group with one renderer for the whole piece (child 1).
inline engine::Json StructureJson(const Plan& s, float x) {
  engine::Json blocks = engine::Json::array();
  // Two columns, rising; listed top-down so that the sort has work to do.
  for (int i = s.blocks - 1; i >= 0; --i)
    blocks.push_back({{"name", "Block" + std::to_string(i)},
                      {"position", {0.6f * (i % 2), 0.5f * (i / 2), 2.0f}},
                      {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}}});
  return {{"name", s.name},
          {"position", {x, 0, 0}},
          {"components",
           {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {3, 2, 3}}},
            {{"type", "Structure"}, {"isSellArea", s.sellArea}}}},
          {"children",
           {{{"name", "DeliveryArea"},
             {"children", {{{"name", "Label"}, {"components", {{{"type", "WorldText"}}}}}}}},
            {{"name", "Blocks"},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}}}},
             {"children", blocks}}}}};
}

inline engine::Json GroupJson(const std::vector<Plan>& plans, int total = 0) {
  engine::Json children = engine::Json::array();
  engine::Json infos = engine::Json::array();
  for (size_t i = 0; i < plans.size(); ++i) {
    children.push_back(StructureJson(plans[i], 6.0f * static_cast<float>(i)));
    infos.push_back({{"structure", plans[i].name},
                     {"structurePrice", plans[i].price},
                     {"perMoneyReward", plans[i].reward}});
  }
  return {{"name", "Structures"},
          {"components",
           {{{"type", "StructureGroup"}, {"structures", infos}, {"totalDeliveredNum", total}}}},
          {"children", children}};
}

inline Structure* StructureAt(StructureGroup& g, int i) {
  return g.transform().GetChild(i)->gameObject().GetComponent<Structure>();
}

inline int ActiveBlocks(const Structure& s) {
  int n = 0;
  for (const auto& b : s.blocks)
    if (b && b->activeSelf()) ++n;
  return n;
}

inline std::string Label(const Structure& s) {
  auto* text = s.deliveryArea->GetComponentInChildren<engine::WorldText>(true);
  return text ? text->text : "<none>";
}

inline bool Current(const Structure& s) {
  return s.deliveryArea->activeSelf() && s.GetComponent<engine::Collider>()->enabled();
}

inline float TimerOf(const Structure& s) {
  return s.Timer();
}
inline float TimerOf(const Building& b) {
  return b.timer;
}

// Calls the overlap hook as physics steps would, one call per step, until a
// delivery resets the timer (or `limit` calls), then steps a frame so that the
// backpack recounts. True when a delivery happened.
template <class Site>
bool DeliverOnce(items_test::ItemScene& scene, Site& site, items_test::Character& c,
                 int limit = 200) {
  for (int i = 0; i < limit; ++i) {
    const float before = TimerOf(site);
    site.OnOverlapStay(*c.collider);
    if (TimerOf(site) < before) {
      scene.Frame();
      return true;
    }
  }
  scene.Frame();
  return false;
}

}  // namespace structure_test
