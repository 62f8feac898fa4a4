// Prefab data on any bytes: parsed, then built into live objects with fields
// of every kind the field reader knows, then destroyed. Never a crash, a hang
// or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

enum class Kind : int32_t { A = 0, B = 1 };

class Everything : public engine::Component {
 public:
  int count = 0;
  uint8_t small = 0;
  int64_t big = 0;
  float weight = 0;
  bool on = false;
  Kind kind = Kind::A;
  std::string label;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  std::vector<int> numbers;
  std::vector<std::string> words;
  engine::Handle<engine::GameObject> other;
  engine::Handle<Everything> partner;
  std::vector<engine::Handle<engine::GameObject>> many;
  static void Reflect(engine::TypeBuilder<Everything>& t) {
    t.Field("count", &Everything::count)
        .Field("small", &Everything::small)
        .Field("big", &Everything::big);
    t.Field("weight", &Everything::weight)
        .Field("on", &Everything::on)
        .Field("kind", &Everything::kind);
    t.Field("label", &Everything::label).Field("v2", &Everything::v2).Field("v3", &Everything::v3);
    t.Field("v4", &Everything::v4)
        .Field("numbers", &Everything::numbers)
        .Field("words", &Everything::words);
    t.Field("other", &Everything::other)
        .Field("partner", &Everything::partner)
        .Field("many", &Everything::many);
  }
};
QUARRY_COMPONENT(Everything);

engine::World& TheWorld() {
  static engine::World* world = [] {
    engine::SetLogSink([](std::string_view) {});
    // Nested prefabs name files under a root that holds none: each is missing.
    engine::Resources::SetRoot("/nonexistent-quarry-fuzz-assets");
    auto* w = new engine::World();
    w->MakeCurrent();
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::World& world = TheWorld();
  auto json = engine::ParseJson(std::string(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  engine::GameObject* root = world.SpawnFromJson(*json);
  if (root) {
    engine::GameObject* clone = world.Instantiate(root);
    world.Destroy(root);
    if (clone) world.Destroy(clone);
  }
  world.Step(1.0f / 60.0f);
  return 0;
}
