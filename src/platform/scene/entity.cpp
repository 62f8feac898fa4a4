#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/reflect.h"

namespace engine {
namespace entity_table {
const Slot* g_slots = nullptr;
size_t g_slotCount = 0;
}  // namespace entity_table
namespace {
using entity_table::Slot;
struct Table {
  std::vector<Slot> slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> free;
  size_t live = 0;
};
// Never destroyed: worlds held in statics (the template cache) are torn down
// at exit, possibly after this table's own static would have been.
Table& T() {
  static Table* t = new Table;
  return *t;
}
}  // namespace

Entity::Entity() {
  Table& t = T();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
    entity_table::g_slots = t.slots.data();
    entity_table::g_slotCount = t.slots.size();
  }
  t.slots[index].ptr = this;
  id_ = EntityId{index, t.slots[index].generation};
  ++t.live;
}

Entity::~Entity() {
  Table& t = T();
  Slot& s = t.slots[id_.index];
  s.ptr = nullptr;
  if (++s.generation == 0) s.generation = 1;
  t.free.push_back(id_.index);
  --t.live;
}

namespace entity_table {
size_t LiveCount() {
  return T().live;
}
}  // namespace entity_table

const FieldInfo* TypeInfo::Field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const MethodInfo* TypeInfo::Method(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

namespace type_registry {
namespace {
std::vector<TypeInfo*>& List() {
  static std::vector<TypeInfo*> v;
  return v;
}
}  // namespace
void Add(TypeInfo* info) {
  for (TypeInfo* t : List())
    if (t == info) return;
  List().push_back(info);
}
const TypeInfo* Find(std::string_view name) {
  for (TypeInfo* t : List())
    if (t->name == name) return t;
  return nullptr;
}
std::vector<const TypeInfo*> All() {
  return {List().begin(), List().end()};
}
}  // namespace type_registry

}  // namespace engine
