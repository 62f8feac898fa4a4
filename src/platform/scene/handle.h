// Weak handles to scene objects and components. A handle stores an id, never a
// pointer, so a handle to something destroyed reads as empty instead of dangling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

struct EntityId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 = no entity
  bool operator==(const EntityId&) const = default;
  explicit operator bool() const { return generation != 0; }
};

class Entity {
 public:
  Entity();
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  EntityId id() const { return id_; }

 private:
  EntityId id_;
};

// The process-wide table of live entities (single-threaded).
namespace entity_table {
struct Slot {
  Entity* ptr = nullptr;
  uint32_t generation = 1;
};
// The table's slots as they stand (index 0 is never used); every handle read
// goes through here, so the look-up is inline.
extern const Slot* g_slots;
extern size_t g_slotCount;
inline Entity* Lookup(EntityId id) {
  if (id.generation == 0 || id.index >= g_slotCount) return nullptr;
  const Slot& s = g_slots[id.index];
  return s.generation == id.generation ? s.ptr : nullptr;
}
size_t LiveCount();
}  // namespace entity_table

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : id_(p ? static_cast<const Entity*>(p)->id() : EntityId{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  // The live object, or nullptr once it has been destroyed.
  T* get() const {
    Entity* e = entity_table::Lookup(id_);
    return e ? static_cast<T*>(e) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return get() == p; }
  EntityId id() const { return id_; }
  void reset() { id_ = {}; }

  // A handle of a derived type when the object is one, else empty.
  template <class U>
  Handle<U> As() const {
    return Handle<U>(dynamic_cast<U*>(get()));
  }

 private:
  EntityId id_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
  size_t operator()(const engine::Handle<T>& h) const {
    return std::hash<uint64_t>()((uint64_t(h.id().generation) << 32) | h.id().index);
  }
};
