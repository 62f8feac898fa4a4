// A scene object: name, tag, layer, active switch, transform and components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace engine {

class World;

// `c` as a T, or nullptr: what dynamic_cast gives, remembered per concrete
// component type.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    CastCache& cache = c->type().casts;
    const int target = CastTarget<T>();
    std::ptrdiff_t offset = 0;
    if (!cache.Find(target, offset)) {
      T* t = dynamic_cast<T*>(c);
      offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : CastCache::kNoCast;
      cache.Add(target, offset);
    }
    if (offset == CastCache::kNoCast) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  }
}

class GameObject : public Entity {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  // Templates (loaded prefabs) are never part of a scene and get no hooks.
  bool isTemplate() const { return isTemplate_; }
  // True from Destroy until the end of the frame, when the object goes away.
  bool destroyPending() const { return doomed_; }

  // Rises whenever anything a component search from this object down could
  // see may have changed: children added, removed or reordered anywhere below,
  // an object here or below activated or deactivated, marked for destruction,
  // or given or losing a component. Poses do not count. Equal values mean an
  // unchanged subtree, so a per-frame search can keep its last answer.
  const uint64_t& subtreeVersion() const { return subtreeVersion_; }

  // Components.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->dead_)
        if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->dead_) out.push_back(t);
    return out;
  }
  // Calls `fn` with each live component, in order, without a list; `fn` must
  // not add or remove components.
  template <class F>
  void ForEachComponent(F&& fn) const {
    for (auto& c : components_)
      if (!c->dead_) fn(c.get());
  }
  // Self first, then descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (auto* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // Self first, then ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    for (auto& c : components_)
      if (auto* t = ComponentAs<T>(c.get()); t && !c->dead_) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject().CollectInChildren(out, includeInactive);
  }
  void RefreshActive(bool parentActive);
  // A fresh subtree version for this object and each of its ancestors.
  void TouchSubtree();

  World& world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool isTemplate_ = false;
  bool dormant_ = false;  // being built: hooks wait until the build is done
  bool doomed_ = false;
  bool dead_ = false;  // destruction hooks ran; freed at the end of this frame
  bool surviveLoads_ = false;
  uint32_t sleepers_ = 0;  // components here asleep on this subtree version
  uint64_t subtreeVersion_;
  // A new subtree version, waking the components asleep on the old one.
  void Stamp(uint64_t v) {
    subtreeVersion_ = v;
    if (sleepers_) WakeSleepers();
  }
  void WakeSleepers();
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

// References to objects and components in prefab data: a path string inside
// the file, or {"asset": "Prefabs/..."} for a loaded template.
template <class T>
struct FieldTraits<Handle<T>> {
  static void Read(Handle<T>& f, const Json& j, ReadContext& ctx);
  static void Copy(Handle<T>& d, const Handle<T>& s, const RemapTable& r) {
    if (Entity* e = r.Find(s.id())) {
      d = Handle<T>(static_cast<T*>(e));
    } else {
      d = s;
    }
  }
};

GameObject* LoadTemplateForField(const std::string& path);

template <class T>
void FieldTraits<Handle<T>>::Read(Handle<T>& f, const Json& j, ReadContext& ctx) {
  if (j.is_null()) {
    f.reset();
    return;
  }
  if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
    GameObject* tmpl = LoadTemplateForField(j["asset"].get<std::string>());
    if constexpr (std::is_same_v<T, GameObject>) {
      f = tmpl;
    } else {
      f = tmpl ? tmpl->GetComponent<T>() : nullptr;
    }
    return;
  }
  if (!j.is_string()) return;
  std::string path = j.get<std::string>();
  Handle<T>* slot = &f;
  ctx.Defer([slot, path, &ctx] {
    GameObject* go = ctx.Resolve(path);
    if constexpr (std::is_same_v<T, GameObject>) {
      *slot = go;
    } else {
      *slot = go ? go->GetComponent<T>() : nullptr;
    }
  });
}

}  // namespace engine
