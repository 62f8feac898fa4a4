/*
 * Turns item kinds and states into names and back, and builds resource paths from those names.
 * Both directions use the same two arrays, where a name's position is its enumerator's number, so
 * reordering an enum or its array alone breaks lookups and paths alike.
 */
#include "core/prop_types.h"

#include <array>

namespace {
constexpr std::array<std::string_view, kPropTypeCount> kTypeNames = {"Coin", "Diamonds", "Soil",
                                                                     "Wood", "Stone"};
constexpr std::array<std::string_view, 3> kStateNames = {"InDirt", "InFreedom", "InStack"};
}  // namespace

std::string_view EPropTypeName(EPropType type) {
  auto i = static_cast<int32_t>(type);
  // Prefab data can cast any integer to the enum, so both ends are checked: 4 gives "Stone", 5 and
  // -1 an empty view.
  return i >= 0 && i < kPropTypeCount ? kTypeNames[i] : std::string_view{};
}

std::string_view EPropStateName(EPropState state) {
  auto i = static_cast<int32_t>(state);
  return i >= 0 && i < static_cast<int32_t>(kStateNames.size()) ? kStateNames[i]
                                                                : std::string_view{};
}

std::optional<EPropType> EPropTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return static_cast<EPropType>(i);
  return std::nullopt;
}

std::optional<EPropState> EPropStateFromName(std::string_view name) {
  for (size_t i = 0; i < kStateNames.size(); ++i)
    if (kStateNames[i] == name) return static_cast<EPropState>(i);
  return std::nullopt;
}

std::string PropTemplatePath(EPropType type) {
  return "Prefabs/Props/" + std::string(EPropTypeName(type));
}

std::string PropMaterialPath(EPropType type, EPropState state) {
  auto kind = EPropTypeName(type);
  auto where = EPropStateName(state);
  // Checked first, so that an unknown value never yields a half-built path.
  if (kind.empty() || where.empty()) return {};
  std::string k(kind);
  return "MaterIals/Items/" + k + "/" + k + "_" + std::string(where);
}
