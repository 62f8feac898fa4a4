// JSON for the engine and the game: nlohmann's ordered flavour, so objects keep
// member order (save files and prefab data depend on it), plus GLM conversions.
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

using Json = nlohmann::ordered_json;

// Deeper than this, data is refused (assets nest a few dozen levels at most).
inline constexpr int kMaxJsonDepth = 200;

// Parses text; returns nullopt (never throws) when it is not valid JSON or
// nests deeper than kMaxJsonDepth.
std::optional<Json> ParseJson(const std::string& text);

// Reads [x, y], [x, y, z] or [x, y, z, w]; missing components keep `fallback`'s.
glm::vec2 JsonVec2(const Json& j, glm::vec2 fallback = {});
glm::vec3 JsonVec3(const Json& j, glm::vec3 fallback = {});
glm::vec4 JsonVec4(const Json& j, glm::vec4 fallback = {});
Json ToJson(glm::vec2 v);
Json ToJson(glm::vec3 v);
Json ToJson(glm::vec4 v);

}  // namespace engine
