// Prefab and scene data. An object entry:
//   {"name": "Crate", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//    "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, ...],
//    "children": [ {...}, ... ]}
// A nested prefab instance: {"prefab": "Prefabs/Props/Coin", ...the keys above,
// which override the template's root..., "overrides": {"Child/Path": {...}}}.
// Component entries of an instance set the fields of the first component of
// that type (or of the "index"-th one), or add one when there is none.
// Reference fields hold a path inside the file: "" is the file's root object
// in a prefab, "Body/Arm" a descendant; in a scene the first name picks a root.
#include <filesystem>

#include "platform/log/log.h"
#include "platform/resources/resources.h"
#include "platform/scene/world.h"

namespace engine {

// Loads a prefab once and hands out the same template from then on; a failed load is remembered as
// null, so the file is not read again. templates_ owns the tree until the world is destroyed.
GameObject* World::LoadTemplate(const std::string& path) {
  if (auto it = templateCache_.find(path); it != templateCache_.end()) return it->second;
  auto data = Resources::LoadJson(path + ".json");
  if (!data || !data->is_object()) {
    templateCache_[path] = nullptr;  // a missing resource stays missing
    return nullptr;
  }
  // A lookup of the same path during this build meets the null entry, so the inner instance is
  // logged as missing and becomes a plain object instead of recursing.
  templateCache_[path] = nullptr;  // guards against a prefab that nests itself
  GameObject* root = nullptr;
  // Captures root by reference because it is still null here and is set only once BuildFromJson
  // returns. A path resolved during the build would give null, so reference fields have to be
  // deferred.
  ReadContext ctx([&root](const std::string& p) -> GameObject* {
    if (!root) return nullptr;
    Transform* t = root->transform().Find(p);
    return t ? &t->gameObject() : nullptr;
  });
  ctx.source = path + ".json";
  // The default name is the last part of the path: "Prefabs/Props/Coin" names the root Coin when
  // neither the data nor a nested prefab supplies a name.
  root = BuildFromJson(*data, nullptr, ctx, true, std::filesystem::path(path).filename().string());
  if (!root) return nullptr;  // stays missing
  ctx.RunDeferred();
  templates_.emplace_back(root);
  templateCache_[path] = root;
  return root;
}

GameObject* LoadTemplateForField(const std::string& path) {
  return World::Current().LoadTemplate(path);
}

// Builds the tree dormant, resolves the deferred references, then awakens it, so OnCreate already
// finds those fields filled in. Returns null with nothing awakened when the root could not be
// built.
GameObject* World::SpawnFromJson(const Json& data, Transform* parent) {
  GameObject* root = nullptr;
  ReadContext ctx([&root, this](const std::string& p) -> GameObject* {
    if (!root) return nullptr;
    if (!p.empty() && p[0] == '/') return FindPath(p);
    Transform* t = root->transform().Find(p);
    return t ? &t->gameObject() : nullptr;
  });
  ctx.source = "spawned data";
  root = BuildFromJson(data, parent, ctx, false, "Object");
  if (!root) return nullptr;
  ctx.RunDeferred();
  Awaken(std::vector<GameObject*>{root});
  return root;
}

namespace {
std::size_t TreeSize(const GameObject& obj) {
  std::size_t n = 1;
  for (const Transform* c : obj.transform().children()) n += TreeSize(c->gameObject());
  return n;
}
}  // namespace

// Charges objects to the file's budget before they are built. A refusal sets the flag, which makes
// later calls return at once, so the log line appears a single time per context.
bool World::MayBuild(ReadContext& ctx, std::size_t objects) {
  if (ctx.tooManyObjects) return false;
  if (ctx.objectsMade + objects <= kMaxObjectsPerFile) {
    ctx.objectsMade += objects;
    return true;
  }
  ctx.tooManyObjects = true;
  LogLine(ctx.source + ": more than " + std::to_string(kMaxObjectsPerFile) +
          " objects; the rest is left out");
  return false;
}

GameObject* World::BuildFromJson(const Json& data, Transform* parent, ReadContext& ctx,
                                 bool asTemplate, const std::string& defaultName) {
  GameObject* obj = nullptr;
  if (ctx.tooManyObjects) return nullptr;
  if (data.contains("prefab") && data["prefab"].is_string()) {
    std::string path = data["prefab"].get<std::string>();
    if (GameObject* tmpl = LoadTemplate(path)) {
      // A clone is paid for as a whole: a template with a root and two leaf children costs 3, and
      // one that does not fit is not cloned in part.
      if (!MayBuild(ctx, TreeSize(*tmpl))) return nullptr;
      RemapTable remap;
      obj = CloneTree(tmpl, parent, remap, asTemplate);
    } else {
      LogLine(ctx.source + ": missing prefab " + path);
    }
  }
  // Also reached when the named prefab is missing: a plain object takes its place, and the entry's
  // own keys and children still apply.
  if (!obj) {
    if (!MayBuild(ctx, 1)) return nullptr;
    obj = new GameObject(*this, defaultName);
    if (!asTemplate) ++objectCount_;
    obj->isTemplate_ = asTemplate;
    // ComponentActivated skips dormant objects, so no creation hook runs on a half-read one;
    // Awaken clears the flag.
    obj->dormant_ = !asTemplate;
    if (parent) {
      obj->transform_.parent_ = parent;
      parent->children_.push_back(&obj->transform_);
    } else if (!asTemplate) {
      RegisterRoot(obj);
    }
  }
  // Applied over the clone, so the entry's keys win over the template's. RefreshActive has to
  // follow, since "active" may just have changed activeSelf_.
  ApplyObjectJson(obj, data, ctx, asTemplate);
  obj->RefreshActive(parent ? parent->gameObject().activeInHierarchy_ : true);
  obj->TouchSubtree();
  return obj;
}

void World::ApplyObjectJson(GameObject* obj, const Json& data, ReadContext& ctx, bool asTemplate) {
  if (!data.is_object()) return;
  if (auto it = data.find("name"); it != data.end() && it->is_string())
    obj->name = it->get<std::string>();
  if (auto it = data.find("tag"); it != data.end() && it->is_string())
    obj->tag = it->get<std::string>();
  if (auto it = data.find("layer"); it != data.end() && it->is_number_integer())
    obj->layer = std::clamp(it->get<int>(), 0, 31);
  if (auto it = data.find("active"); it != data.end() && it->is_boolean())
    obj->activeSelf_ = it->get<bool>();
  Transform& t = obj->transform_;
  if (auto it = data.find("position"); it != data.end())
    t.localPosition_ = JsonVec3(*it, t.localPosition_);
  if (auto it = data.find("rotation"); it != data.end())
    t.localRotation_ = QuatFromEuler(JsonVec3(*it, t.localEulerAngles()));
  if (auto it = data.find("scale"); it != data.end()) t.localScale_ = JsonVec3(*it, t.localScale_);
  t.MarkDirty();
  if (auto it = data.find("components"); it != data.end()) ApplyComponentsJson(obj, *it, ctx);
  if (auto it = data.find("children"); it != data.end() && it->is_array()) {
    int n = 0;
    for (const Json& c : *it) {
      if (ctx.tooManyObjects) break;
      BuildFromJson(c, &t, ctx, asTemplate, "Child" + std::to_string(n++));
    }
  }
  // Runs after the children, so a path may also reach a child that this entry added. Each value is
  // an object entry itself, and any overrides inside it are relative to the target.
  if (auto it = data.find("overrides"); it != data.end() && it->is_object()) {
    for (auto& [path, value] : it->items()) {
      Transform* target = t.Find(path);
      if (!target) {
        LogLine(ctx.source + ": override of missing child " + path);
        continue;
      }
      ApplyObjectJson(&target->owner_, value, ctx, asTemplate);
    }
  }
}

void World::ApplyComponentsJson(GameObject* obj, const Json& list, ReadContext& ctx) {
  if (!list.is_array()) return;
  for (const Json& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) continue;
    std::string typeName = entry["type"].get<std::string>();
    const TypeInfo* type = type_registry::Find(typeName);
    if (!type || !type->create) {
      LogLine(ctx.source + ": unknown component type " + typeName);
      continue;
    }
    int index = entry.contains("index") && entry["index"].is_number_integer()
                    ? entry["index"].get<int>()
                    : 0;
    Component* target = nullptr;
    int seen = 0;
    // seen goes up only on a type match, so index counts components of that type from 0. Two
    // entries of one type without an index both land on the first component; the second needs
    // "index": 1 to add another. A negative index matches nothing and also adds one.
    for (auto& c : obj->components_)
      if (c->type_ == type && seen++ == index) {
        target = c.get();
        break;
      }
    if (!target) {
      std::unique_ptr<Component> c = type->create();
      c->owner_ = obj;
      c->type_ = type;
      target = c.get();
      obj->components_.push_back(std::move(c));
    }
    for (auto& [key, value] : entry.items()) {
      if (key == "type" || key == "index") continue;
      if (key == "enabled") {
        if (value.is_boolean()) target->enabled_ = value.get<bool>();
        continue;
      }
      if (const FieldInfo* f = type->Field(key)) {
        f->read(target, value, ctx);
      } else {
        LogLine(ctx.source + ": " + typeName + " has no field " + key);
      }
    }
  }
}

}  // namespace engine
