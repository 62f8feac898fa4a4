// A small headless pit for the level and character tests: fresh services, an
// empty save folder and a scratch asset root holding tiny templates (a 2 x 2
// mineral layer, a burst with three chunks, one item per kind, a character, a
// worker body and a joystick), plus the UI and level roots.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "items/prop.h"
#include "level/dirt_effect.h"
#include "level/fracture.h"
#include "level/level1.h"
#include "level/mineral.h"
#include "platform/files/files.h"
#include "platform/physics/physics.h"
#include "platform/resources/resources.h"
#include "platform/ui/ui.h"
#include "saves/game_cfg_mgr.h"
#include "support/game_services.h"
#include "support/scratch_folders.h"
#include "support/test_world.h"

namespace level_test {

inline std::filesystem::path Scratch(const std::string& what) {
  return testing_support::ScratchPath("quarry-level", what);
}

// An output stream does not create folders, so the parent path is made first. The stream is a
// temporary and closes at the end of the statement, so the file can be read as soon as this
// returns.
inline void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The manager's static handle is reset separately, or a manager of one test would still be set
// when the next one starts.
inline void ResetServices() {
  testing_support::ResetGameServices();
  LevelManager::instance.reset();
}

// A 2 x 2 layer of 1 x 1 blocks centred on the origin; the block kinds
// follow the list.
inline std::string LayerJson(const std::vector<std::string>& kinds = {"Soil", "Stone", "Wood",
                                                                      "Diamonds"}) {
  // The kinds repeat when fewer than four are given, but the list must not be empty because its
  // size is the divisor. Each block also gets a Frag child with a trigger of half the block's
  // size, through which it can be dug as well.
  std::string blocks;
  for (int i = 0; i < 4; ++i) {
    // The index runs along x first: block 0 is at (-0.5, -0.5), 1 at (0.5, -0.5), 2 at (-0.5, 0.5)
    // and 3 at (0.5, 0.5). Tests place characters by these positions, so the order matters.
    float x = (i % 2) ? 0.5f : -0.5f, z = (i / 2) ? 0.5f : -0.5f;
    if (i) blocks += ",";
    blocks += R"({"name": "B)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
              ", 0, " + std::to_string(z) + R"(], "scale": [1, 1, 1], "components": [
        {"type": "Mineral", "mineralType": ")" +
              kinds[size_t(i) % kinds.size()] +
              R"(", "effect": {"asset": "Prefabs/MineralLayer/DirtBurst"}},
        {"type": "BoxCollider", "size": [1, 1, 1]},
        {"type": "MeshRenderer", "mesh": "Cube", "sharedMaterials": ["MaterIals/Plain"]},
        {"type": "Fracture"}],
      "children": [{"name": "Frag", "components": [{"type": "DirtFrags"},
                    {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}]}]})";
  }
  return R"({"name": "MineralLayer", "components": [{"type": "MineLayer"}], "children": [)" +
         blocks + "]}";
}

// The kind serves as both the object's name and its propType, so it has to be a valid item kind.
inline std::string PropJson(const std::string& kind) {
  return R"({"name": ")" + kind + R"(", "scale": [0.2, 0.2, 0.2], "components": [
    {"type": "Prop", "propType": ")" +
         kind + R"("},
    {"type": "Rigidbody", "mass": 1.0},
    {"type": "SphereCollider", "radius": 0.5},
    {"type": "MeshRenderer", "mesh": "Sphere", "sharedMaterials": ["MaterIals/Plain"]}]})";
}

// The single cube uses material slot 0 of four, and the limbs are bare named objects without a
// mesh.
inline std::string BodyJson(const std::string& name) {
  // Appended piece by piece: GCC 12 warns (falsely) about `literal + name + literal`.
  std::string json = R"({"name": ")";
  json += name;
  return json + R"(", "components": [
    {"type": "Animator"},
    {"type": "SkinnedMeshRenderer", "sharedMaterials":
      ["MaterIals/Plain", "MaterIals/Plain", "MaterIals/Plain", "MaterIals/Plain"],
     "parts": [{"bone": "", "mesh": "Cube", "material": 0}]}],
    "children": [{"name": "ArmL"}, {"name": "ArmR"}, {"name": "LegL"}, {"name": "LegR"}]})";
}

// The body is a nested prefab, so Prefabs/Player/Body has to exist before this is instantiated.
// The NavAgent starts disabled and the shovel inactive.
inline const char* kCharacterJson = R"({"name": "Player", "tag": "Player", "components": [
    {"type": "Player", "playerColor": [1, 0.5, 0, 1], "workerColor": [0, 0.5, 1, 1],
     "shovel": "Shovel"},
    {"type": "Rigidbody", "useGravity": false},
    {"type": "CharacterMover", "radius": 0.2, "height": 0.8, "center": [0, 0.4, 0]},
    {"type": "NavAgent", "enabled": false}],
  "children": [
    {"prefab": "Prefabs/Player/Body"},
    {"name": "LoadLabel", "position": [0, 1.2, 0], "components": [{"type": "WorldText"}]},
    {"name": "Shovel", "active": false}]})";

// Anchors from 0 to 1 with a zero sizeDelta stretch the root over its whole parent, and its image
// has alpha 0, so it covers the screen without being seen. The background and thumb are named by
// paths relative to the root.
inline const char* kJoystickJson = R"({"name": "UIJoystick", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Image", "color": [1, 1, 1, 0]},
    {"type": "UIJoystick", "joystickType": 2, "background": "Background",
     "thumb": "Background/Thumb"}],
  "children": [{"name": "Background", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"}],
    "children": [{"name": "Thumb", "components": [
      {"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image"}]}]}]})";

// The emitter does not play by itself when enabled. The burst test depends on these numbers: three
// particles and a lifetime of 0.6 seconds.
inline const char* kBurstJson = R"({"name": "DirtBurst", "components": [{"type": "DirtEffect"},
  {"type": "ParticleEmitter", "playOnEnable": false, "burstCount": 3, "lifetime": 0.6}]})";

// Owns the world and the scratch folders for one test. The pointers it hands out belong to that
// world and are valid only while their objects live, so tests that destroy something should hold a
// handle instead.
class LevelScene {
 public:
  explicit LevelScene(float dt = 1.0f / 60.0f) : tw_(dt) {
    // Order matters: old state is cleared, then the templates are written, and only then is
    // GameManager initialised. The roots come last because UiManager is given both of them.
    ResetServices();
    WriteAsset("MaterIals/Plain.json", R"({"color": [0.5, 0.5, 0.5, 1]})");
    WriteAsset("MaterIals/Dirt/Dirt_Coin.json", R"({"color": [1, 0.8, 0.2, 1]})");
    WriteAsset("Prefabs/MineralLayer.json", LayerJson());
    WriteAsset("Prefabs/MineralLayer/DirtBurst.json", kBurstJson);
    for (const char* kind : {"Coin", "Diamonds", "Soil", "Wood", "Stone"})
      WriteAsset(std::string("Prefabs/Props/") + kind + ".json", PropJson(kind));
    WriteAsset("Prefabs/Player/Body.json", BodyJson("Body"));
    WriteAsset("Prefabs/Player/Body2.json", BodyJson("Body2"));
    WriteAsset("Prefabs/Player/Player.json", kCharacterJson);
    WriteAsset("Prefabs/Uis/UIJoystick.json", kJoystickJson);
    GameManager::Instance().InIt();

    uiRoot_ = world().CreateObject("UICanvas");
    uiRoot_->AddComponent<engine::Canvas>();
    levelRoot_ = world().CreateObject("Level");
    UiManager::Instance().InIt(uiRoot_, levelRoot_);
  }
  // This body runs before the members are destroyed, so the services are reset while the world and
  // the folders still exist.
  ~LevelScene() { ResetServices(); }

  void WriteAsset(const std::string& rel, const std::string& text) {
    WriteText(folders_.assets() / rel, text);
  }

  testing_support::TestWorld& tw() { return tw_; }
  engine::World& world() { return tw_.world(); }
  void Frame() { tw_.Frame(); }
  void Frames(int n) { tw_.Frames(n); }

  engine::GameObject* uiRoot() const { return uiRoot_; }
  engine::GameObject* levelRoot() const { return levelRoot_; }

  // A level object under the level root; `setUp` runs on its Level1 before
  // its creation hooks (as scene data would set its fields).
  Level1* MakeLevel(int id = 1, bool active = true) {
    engine::GameObject* obj =
        world().CreateObject("Level" + std::to_string(id), &levelRoot_->transform());
    // Done before the component is added, so a level asked for as inactive is never attached to an
    // active object.
    obj->SetActive(active);
    Level1* l = obj->AddComponent<Level1>();
    // Set after the component is added, but before any frame can look the level up in a save.
    l->id = id;
    return l;
  }

  // An object tagged "Player" with a character component and a mover.
  engine::GameObject* MakePlayerTag(glm::vec3 at = {0, 0, 0}) {
    engine::GameObject* p = world().CreateObject("Player");
    // The tag is enough for a level to find its player, so no component is added here.
    p->tag = "Player";
    p->transform().SetPosition(at);
    return p;
  }

  // A bare character whose mover is the collider minerals see.
  struct Character {
    engine::GameObject* object;
    Player* player;
    engine::CharacterMover* mover;
  };
  Character MakeCharacter(const std::string& name, glm::vec3 at) {
    engine::GameObject* o = world().CreateObject(name);
    o->transform().SetPosition(at);
    Player* p = o->AddComponent<Player>();
    // Disabled so that the character does not act on its own; the test decides where it stands.
    p->SetEnabled(false);
    auto* m = o->AddComponent<engine::CharacterMover>();
    m->radius = 0.2f;
    m->height = 0.8f;
    // The centre is half the height of 0.8, so the object's position is at the character's feet.
    m->center = {0, 0.4f, 0};
    return {o, p, m};
  }

  // Saves `cfg` as the only saved game in memory.
  void SetSave(GameCfg cfg) {
    // Cleared first, so that the given save is the only entry and also the front one.
    GameCfgMgr::Instance().cfgs.clear();
    GameCfgMgr::Instance().cfgs.push_back(std::move(cfg));
  }

  static int CountWithTag(engine::World& w, const std::string& tag) {
    return int(w.FindAllWithTag(tag).size());
  }

 private:
  testing_support::TestWorld tw_;
  testing_support::ScratchFolders folders_{"quarry-level"};
  engine::GameObject* uiRoot_ = nullptr;
  engine::GameObject* levelRoot_ = nullptr;
};

// Lists direct children only, in child order, and gives an empty list for null. It is a copy, so
// callers may destroy objects while they loop over it.
inline std::vector<engine::GameObject*> Children(engine::GameObject* o) {
  std::vector<engine::GameObject*> out;
  if (o)
    for (engine::Transform* t : o->transform().children()) out.push_back(&t->gameObject());
  return out;
}

inline float LocalY(const engine::Handle<engine::GameObject>& h) {
  // An empty handle gives a height far from any layer, so the expectation fails instead of the
  // test crashing on a null object.
  return h ? h->transform().localPosition().y : 1e9f;
}

}  // namespace level_test
