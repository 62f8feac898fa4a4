#include "platform/json/json.h"

namespace engine {

std::optional<Json> ParseJson(const std::string& text) {
  // Building, copying and reading a tree all recurse, so a tree deeper than
  // any asset of ours is refused before it is built.
  bool tooDeep = false;
  Json::parser_callback_t depthCheck = [&tooDeep](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  Json j = Json::parse(text, depthCheck, /*allow_exceptions=*/false);
  if (tooDeep || j.is_discarded()) return std::nullopt;
  return j;
}

namespace {
template <int N>
glm::vec<N, float> ReadVec(const Json& j, glm::vec<N, float> v) {
  if (!j.is_array()) return v;
  for (int i = 0; i < N && i < static_cast<int>(j.size()); ++i) {
    if (j[i].is_number()) v[i] = j[i].get<float>();
  }
  return v;
}
}  // namespace

glm::vec2 JsonVec2(const Json& j, glm::vec2 f) {
  return ReadVec<2>(j, f);
}
glm::vec3 JsonVec3(const Json& j, glm::vec3 f) {
  return ReadVec<3>(j, f);
}
glm::vec4 JsonVec4(const Json& j, glm::vec4 f) {
  return ReadVec<4>(j, f);
}
Json ToJson(glm::vec2 v) {
  return Json::array({v.x, v.y});
}
Json ToJson(glm::vec3 v) {
  return Json::array({v.x, v.y, v.z});
}
Json ToJson(glm::vec4 v) {
  return Json::array({v.x, v.y, v.z, v.w});
}

}  // namespace engine
