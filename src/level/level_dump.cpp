/*
 * Builds the per-level entries of the state dump. A callback registered during static
 * initialisation walks the levels in chain order and turns each into a JSON object. The level's
 * own keys go in first, then the registered writers run over the same entry, so a writer can also
 * replace a key written before it. The writers sit in one list created on first use, which lets
 * other source files register from their own static initialisers in whatever order those run.
 */
#include "level/level_dump.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "items/prop.h"
#include "level/level1.h"
#include "platform/debug/state_dump.h"

namespace {

struct NamedField {
  std::string name;
  LevelDumpField write;
};

std::vector<NamedField>& Fields() {
  static std::vector<NamedField> fields;
  return fields;
}

// The full layer's box (from the layer template, so it does not shrink as
// blocks are dug), placed where the current layer is.
bool CurrentLayerBox(const Level1& level, glm::vec3* lo, glm::vec3* hi) {
  const engine::GameObject* layer = level.curMineralLayer.get();
  const engine::GameObject* tmpl = level.MineralLayer.get();
  if (!layer) return false;
  // Without a template that has blocks, the box comes from the blocks still left in the current
  // layer.
  const engine::GameObject* source = tmpl && tmpl->transform().childCount() > 0 ? tmpl : layer;
  const float t = level.SoilThickness();
  glm::vec3 mn(std::numeric_limits<float>::max()), mx(std::numeric_limits<float>::lowest());
  bool any = false;
  for (const engine::Transform* block : source->transform().children()) {
    glm::vec3 c = block->localPosition();
    glm::vec3 half = 0.5f * glm::abs(block->localScale());
    half.y = 0.5f * t;
    // The bits of i pick the sign on each axis: i = 5 gives +x, -y, +z. All eight corners are
    // needed because a rotated layer can make a different corner the extreme one.
    for (int i = 0; i < 8; ++i) {
      glm::vec3 corner = c + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                       i & 4 ? half.z : -half.z);
      glm::vec3 w = layer->transform().TransformPoint(corner);
      mn = glm::min(mn, w);
      mx = glm::max(mx, w);
      any = true;
    }
  }
  if (!any) return false;
  *lo = mn;
  *hi = mx;
  return true;
}

int FreeItems(const Level1& level) {
  int n = 0;
  for (const Prop* p : level.gameObject().GetComponentsInChildren<Prop>())
    if (p->propState == EPropState::InFreedom && !p->gameObject().destroyPending()) ++n;
  return n;
}

const bool kRegistered = [] {
  engine::StateDump::Register(30, "levels", [](engine::Json& out) {
    engine::Json list = engine::Json::array();
    // Without a current world the section is an empty array, not a missing key.
    if (engine::World::HasCurrent())
      for (Level1* l : LevelsInChainOrder()) list.push_back(DumpLevel(*l));
    out["levels"] = std::move(list);
  });
  return true;
}();

}  // namespace

void RegisterLevelDumpField(LevelDumpField field) {
  Fields().push_back(NamedField{std::string(), std::move(field)});
}

void RegisterLevelDumpField(const std::string& name, LevelDumpField field) {
  // An empty name never matches, so unnamed writers are always appended. A replaced writer keeps
  // its old place in the order.
  for (NamedField& f : Fields())
    if (!name.empty() && f.name == name) {
      f.write = std::move(field);
      return;
    }
  Fields().push_back(NamedField{name, std::move(field)});
}

std::vector<Level1*> LevelsInChainOrder() {
  (void)kRegistered;
  std::vector<Level1*> out;
  if (LevelManager* m = LevelManager::instance.get()) {
    for (const auto& h : m->levels)
      if (Level1* l = h.get(); l && std::find(out.begin(), out.end(), l) == out.end())
        out.push_back(l);
    // A manager whose handles are all empty falls through to the search of the tree.
    if (!out.empty()) return out;
  }
  for (engine::GameObject* root : engine::CurrentWorld().roots())
    for (Level1* l : root->GetComponentsInChildren<Level1>(true)) out.push_back(l);
  return out;
}

engine::Json DumpLevel(Level1& level) {
  engine::Json e = engine::Json::object();
  e["id"] = level.id;
  e["active"] = level.gameObject().activeInHierarchy();
  e["curMineralLayerCount"] = level.curMineralLayerCount;
  const engine::GameObject* layer = level.curMineralLayer.get();
  e["blocksLeft"] = layer ? layer->transform().childCount() : 0;
  e["freeItems"] = FreeItems(level);
  glm::vec3 lo, hi;
  if (CurrentLayerBox(level, &lo, &hi)) {
    // The pit point is the centre of the box's top face: a box from (0, -1, 0) to (4, -0.75, 6)
    // gives (2, -0.75, 3) and a size of (4, 6).
    e["pit"] = engine::ToJson(glm::vec3(0.5f * (lo.x + hi.x), hi.y, 0.5f * (lo.z + hi.z)));
    e["pitSize"] = engine::ToJson(glm::vec2(hi.x - lo.x, hi.z - lo.z));
  } else {
    e["pit"] = nullptr;
    e["pitSize"] = nullptr;
  }
  for (const NamedField& f : Fields())
    if (f.write) f.write(level, e);
  return e;
}
