// Component reflection: each component type lists its data fields and its
// operations that prefab data may call by name. Fields drive loading from JSON
// and copying when an object is cloned; nothing else about a type is needed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/json/json.h"
#include "platform/numeric/saturate.h"
#include "platform/scene/handle.h"

namespace engine {

class Component;
class GameObject;

// Which engine hooks a type overrides; a frame visits a component only in the
// lists of hooks it has.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookAppPause = 1u << 3,
  kHookPostRender = 1u << 4,
  kHookOverlap = 1u << 5,
  kHookContact = 1u << 6,
};

// Context while reading fields from prefab or scene JSON. References are
// resolved after the whole file has been built, so they may point forward.
class ReadContext {
 public:
  using Resolver = std::function<GameObject*(const std::string& path)>;
  explicit ReadContext(Resolver resolver) : resolver_(std::move(resolver)) {}
  GameObject* Resolve(const std::string& path) const {
    return resolver_ ? resolver_(path) : nullptr;
  }
  void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  void RunDeferred() {
    for (size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
    deferred_.clear();
  }
  // Where an error in the data is reported from (file name).
  std::string source;
  // Objects built from this data so far, nested templates' copies included.
  std::size_t objectsMade = 0;
  bool tooManyObjects = false;

 private:
  Resolver resolver_;
  std::vector<std::function<void()>> deferred_;
};

// Maps entities of a cloned tree to their copies.
class RemapTable {
 public:
  void Add(EntityId from, Entity* to) { map_[Key(from)] = to; }
  Entity* Find(EntityId id) const {
    auto it = map_.find(Key(id));
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  static uint64_t Key(EntityId id) { return (uint64_t(id.generation) << 32) | id.index; }
  std::unordered_map<uint64_t, Entity*> map_;
};

// How one field type is read from JSON and copied in a clone. Specialise it
// for new field types (resources specialise it in their own headers).
template <class F, class Enable = void>
struct FieldTraits;

// A JSON number as the integer type I: held at I's range, a fraction
// truncated toward zero (data may hold 1e30 where an int is wanted).
template <class I>
I IntegerOf(const Json& j) {
  if (j.is_number_unsigned()) {
    const uint64_t v = j.get<uint64_t>();
    return v > uint64_t(std::numeric_limits<I>::max()) ? std::numeric_limits<I>::max() : I(v);
  }
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if constexpr (std::is_signed_v<I>) {
      if (v < int64_t(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
      if (v > int64_t(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    } else {
      if (v < 0) return 0;
      if (uint64_t(v) > uint64_t(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    }
    return I(v);
  }
  return SaturatingCast<I>(j.get<double>());
}

template <class F>
struct FieldTraits<F, std::enable_if_t<std::is_arithmetic_v<F> || std::is_enum_v<F>>> {
  static void Read(F& f, const Json& j, ReadContext&) {
    if constexpr (std::is_same_v<F, bool>) {
      if (j.is_boolean())
        f = j.get<bool>();
      else if (j.is_number())
        f = j.get<double>() != 0;
    } else if constexpr (std::is_enum_v<F>) {
      using U = std::underlying_type_t<F>;
      if (j.is_number_integer()) f = static_cast<F>(IntegerOf<U>(j));
    } else if constexpr (std::is_integral_v<F>) {
      if (j.is_number()) f = IntegerOf<F>(j);
    } else {
      // Narrowing a double beyond float's range is undefined: hold it at the ends.
      if (j.is_number()) {
        const double v = j.get<double>();
        const double top = double(std::numeric_limits<F>::max());
        f = static_cast<F>(v > top ? top : v < -top ? -top : v);
      }
    }
  }
  static void Copy(F& dst, const F& src, const RemapTable&) { dst = src; }
};

template <>
struct FieldTraits<std::string> {
  static void Read(std::string& f, const Json& j, ReadContext&) {
    if (j.is_string()) f = j.get<std::string>();
  }
  static void Copy(std::string& d, const std::string& s, const RemapTable&) { d = s; }
};

template <int N>
struct FieldTraits<glm::vec<N, float>> {
  static void Read(glm::vec<N, float>& f, const Json& j, ReadContext&) {
    if constexpr (N == 2) f = JsonVec2(j, f);
    if constexpr (N == 3) f = JsonVec3(j, f);
    if constexpr (N == 4) f = JsonVec4(j, f);
  }
  static void Copy(glm::vec<N, float>& d, const glm::vec<N, float>& s, const RemapTable&) { d = s; }
};

template <class X>
struct FieldTraits<std::vector<X>> {
  static void Read(std::vector<X>& f, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) return;
    f.clear();
    f.resize(j.size());
    // Elements may be filled in later (deferred references), so reserve first
    // and never reallocate afterwards.
    for (size_t i = 0; i < j.size(); ++i) FieldTraits<X>::Read(f[i], j[i], ctx);
  }
  static void Copy(std::vector<X>& d, const std::vector<X>& s, const RemapTable& r) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<X>::Copy(d[i], s[i], r);
  }
};

struct FieldInfo {
  std::string name;
  std::function<void(Component*, const Json&, ReadContext&)> read;
  std::function<void(Component* dst, const Component* src, const RemapTable&)> copy;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component*)> call;
};

// What a component of one concrete type casts to: for each target type asked
// for so far, the pointer offset of the cast, or kNoCast. The offset is fixed
// for one concrete type, so a lookup by type costs one dynamic_cast per pair
// of types, not one per component visited.
class CastCache {
 public:
  static constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
  // A new small number for a target type (see CastTarget).
  static int NewTarget();
  CastCache() { inline_.fill(kUnknown); }
  // False when `target` was not asked for yet.
  bool Find(int target, std::ptrdiff_t& offset) const {
    const std::ptrdiff_t v = size_t(target) < kInline ? inline_[size_t(target)] : Overflow(target);
    if (v == kUnknown) return false;
    offset = v;
    return true;
  }
  void Add(int target, std::ptrdiff_t offset) {
    if (size_t(target) < kInline) {
      inline_[size_t(target)] = offset;
      return;
    }
    const size_t i = size_t(target) - kInline;
    if (i >= overflow_.size()) overflow_.resize(i + 1, kUnknown);
    overflow_[i] = offset;
  }

 private:
  static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN + 1;
  // Every target type the game asks for fits here today; more go to overflow_.
  static constexpr size_t kInline = 96;
  std::ptrdiff_t Overflow(int target) const {
    const size_t i = size_t(target) - kInline;
    return i < overflow_.size() ? overflow_[i] : kUnknown;
  }
  std::array<std::ptrdiff_t, kInline> inline_;  // by target number
  std::vector<std::ptrdiff_t> overflow_;
};

// The cast cache's number for target type T.
template <class T>
int CastTarget() {
  static const int target = CastCache::NewTarget();
  return target;
}

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  uint32_t hooks = 0;
  int executionOrder = 0;   // lower runs its creation hooks first within one load
  mutable CastCache casts;  // filled by component lookups

  const FieldInfo* Field(std::string_view n) const;
  const MethodInfo* Method(std::string_view n) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class F>
  TypeBuilder& Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    info_.fields.push_back(FieldInfo{
        name,
        [member](Component* c, const Json& j, ReadContext& ctx) {
          FieldTraits<F>::Read(static_cast<T*>(c)->*member, j, ctx);
        },
        [member](Component* d, const Component* s, const RemapTable& r) {
          FieldTraits<F>::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, r);
        }});
    return *this;
  }

  template <class C>
  TypeBuilder& Method(const char* name, void (C::*fn)()) {
    info_.methods.push_back(MethodInfo{name, [fn](Component* c) { (static_cast<T*>(c)->*fn)(); }});
    return *this;
  }

  // Pulls in the fields and operations a base component type declares.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    if constexpr (requires(TypeBuilder<T> & b) { B::Reflect(b); }) B::Reflect(*this);
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace type_registry {
void Add(TypeInfo* info);
const TypeInfo* Find(std::string_view name);
std::vector<const TypeInfo*> All();
}  // namespace type_registry

template <class T>
uint32_t DetectHooks();

// The type record of T, built on first use from T::Reflect (when present) and
// from the hooks T overrides.
template <class T>
TypeInfo& TypeOf() {
  static TypeInfo* info = [] {
    auto* ti = new TypeInfo();
    ti->name = typeid(T).name();
    if constexpr (!std::is_abstract_v<T>) {
      ti->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    ti->hooks = DetectHooks<T>();
    if constexpr (requires { T::kExecutionOrder; }) ti->executionOrder = T::kExecutionOrder;
    TypeBuilder<T> b(*ti);
    if constexpr (requires(TypeBuilder<T> & tb) { T::Reflect(tb); }) T::Reflect(b);
    return ti;
  }();
  return *info;
}

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    TypeOf<T>().name = name;
    type_registry::Add(&TypeOf<T>());
  }
};

}  // namespace engine

// Makes a component type known to prefab and scene data by its C++ name. Put
// it in the type's .cpp file at namespace scope.
#define QUARRY_COMPONENT(T) static const ::engine::ComponentRegistrar<T> quarry_registrar_##T(#T)
#define QUARRY_COMPONENT_NAMED(T, NAME) \
  static const ::engine::ComponentRegistrar<T> quarry_registrar_##NAME(#NAME)
