// Shared by the transport tests: the character scene (a level, the joystick,
// characters from the template) with the shipped ladder segment and a small
// elevator platform, a floor and a rim to stand on, and an elevator whose
// volumes lie off the ride paths as in the shipped level.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "characters/character_fixture.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/resources/resources.h"
#include "transport/elevator.h"
#include "transport/ladders.h"

namespace transport_test {

// The asset root the tests were started with (the shipped assets), read
// before any scene points the resources at its scratch folder.
inline const std::string kShippedAssets = engine::Resources::root();
inline const std::string& ShippedAssets() {
  return kShippedAssets;
}

inline std::string ReadShipped(const std::string& rel) {
  std::ifstream in(ShippedAssets() + "/" + rel, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Scene : character_test::Scene {
  Scene() {
    s.WriteAsset("Prefabs/Ladder/Ladder.json", ReadShipped("Prefabs/Ladder/Ladder.json"));
    s.WriteAsset("Prefabs/Ladder/ElevatorPlane.json",
                 R"({"name": "ElevatorPlane", "components": [{"type": "ElevatorPlane"}],
                     "children": [{"name": "Deck"}]})");
    // The world remembers the templates it missed when the scene started, so
    // these load under a spelling of their paths it has not seen yet.
    GameManager& gm = GameManager::Instance();
    gm.ladder = engine::Resources::LoadTemplate("Prefabs/Ladder/./Ladder");
    gm.elevatorPlane = engine::Resources::LoadTemplate("Prefabs/Ladder/./ElevatorPlane");
  }

  // A static slab whose top face lies at `top`, over x and z in [lo, hi].
  engine::GameObject* Slab(float top, glm::vec2 lo, glm::vec2 hi) {
    engine::GameObject* o = s.world().CreateObject("Slab");
    const glm::vec2 c = (lo + hi) * 0.5f, size = hi - lo;
    o->transform().SetPosition({c.x, top - 0.5f, c.y});
    o->AddComponent<engine::BoxCollider>()->size = {size.x, 1.0f, size.y};
    return o;
  }

  // A ladder column under the level, its origin at `at` (world).
  Ladders* Column(glm::vec3 at) {
    engine::GameObject* o = s.world().CreateObject("Ladders", &level->transform());
    o->transform().SetPosition(at);
    return o->AddComponent<Ladders>();
  }

  // An elevator under the level: the entrance's volume lies beside its
  // position (the ride path), the exit's low and beside its own.
  struct Lift {
    Elevator* elevator;
    engine::GameObject* entrance;
    engine::GameObject* exit;
  };
  Lift MakeLift(glm::vec3 entranceAt, glm::vec3 exitAt) {
    engine::GameObject* root = s.world().CreateObject("Elevator", &level->transform());
    engine::GameObject* in = s.world().CreateObject("Entrance", &root->transform());
    in->transform().SetPosition(entranceAt);
    auto* inVolume = in->AddComponent<engine::BoxCollider>();
    inVolume->isTrigger = true;
    inVolume->center = {0, 0.5f, 1.0f};
    inVolume->size = {0.6f, 1.0f, 0.6f};
    in->AddComponent<EvevatorEntrance>();
    engine::GameObject* out = s.world().CreateObject("Exit", &root->transform());
    out->transform().SetPosition(exitAt);
    auto* outVolume = out->AddComponent<engine::BoxCollider>();
    outVolume->isTrigger = true;
    outVolume->center = {0, 0, 1.0f};
    outVolume->size = {0.6f, 1.4f, 0.6f};
    out->AddComponent<ElevatorExit>();
    Elevator* e = root->AddComponent<Elevator>();
    e->entrance = in;
    e->exit = out;
    return {e, in, out};
  }
};

// The ride platform hanging under a character, or nullptr.
inline engine::GameObject* PlaneOf(Player* p) {
  for (engine::Transform* c : p->transform().children())
    if (c->gameObject().GetComponent<ElevatorPlane>() && !c->gameObject().destroyPending())
      return &c->gameObject();
  return nullptr;
}

inline bool Enabled(const engine::Handle<engine::Collider>& c) {
  return c && c->enabled();
}

}  // namespace transport_test
