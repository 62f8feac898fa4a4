// The item kind and the item state. Their enumerator names are part of the
// resource paths of the item templates and materials, so the name helpers here
// are the one place where they are spelt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/reflect.h"

enum class EPropType : int32_t { Coin = 0, Diamonds = 1, Soil = 2, Wood = 3, Stone = 4 };
enum class EPropState : int32_t { InDirt = 0, InFreedom = 1, InStack = 2 };

inline constexpr int kPropTypeCount = 5;

// "Coin", "Diamonds", ...; an empty view for a value outside the enumeration.
std::string_view EPropTypeName(EPropType type);
// "InDirt", "InFreedom", "InStack"; empty for any other value.
std::string_view EPropStateName(EPropState state);
std::optional<EPropType> EPropTypeFromName(std::string_view name);
std::optional<EPropState> EPropStateFromName(std::string_view name);

// "Prefabs/Props/<kind>".
std::string PropTemplatePath(EPropType type);
// "MaterIals/Items/<kind>/<kind>_<state>"; empty when either value is unknown.
std::string PropMaterialPath(EPropType type, EPropState state);

// Prefab data may give either enumeration by name ("Stone") or by number.
template <>
struct engine::FieldTraits<EPropType> {
  static void Read(EPropType& f, const Json& j, ReadContext&) {
    if (j.is_number_integer()) f = static_cast<EPropType>(j.get<int64_t>());
    if (j.is_string())
      if (auto v = EPropTypeFromName(j.get<std::string>())) f = *v;
  }
  static void Copy(EPropType& d, const EPropType& s, const RemapTable&) { d = s; }
};

template <>
struct engine::FieldTraits<EPropState> {
  static void Read(EPropState& f, const Json& j, ReadContext&) {
    if (j.is_number_integer()) f = static_cast<EPropState>(j.get<int64_t>());
    if (j.is_string())
      if (auto v = EPropStateFromName(j.get<std::string>())) f = *v;
  }
  static void Copy(EPropState& d, const EPropState& s, const RemapTable&) { d = s; }
};
