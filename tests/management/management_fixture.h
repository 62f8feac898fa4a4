// A small headless scene for the top view and the guide arrow: a main camera
// with its follow component, the player, one level with the real worker house
// and a pit camera, two structures in a group, an elevator entrance, and the
// real top view and arrow prefabs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/camera_move.h"
#include "characters/player.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/timer_mgr.h"
#include "core/ui_manager.h"
#include "economy/slave_house.h"
#include "economy/structure.h"
#include "economy/structure_group.h"
#include "level/level1.h"
#include "management/top_view_mode.h"
#include "management/tutorial_arrow.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/ui/ui.h"
#include "saves/game_cfg_mgr.h"
#include "support/game_services.h"
#include "support/scratch_folders.h"
#include "support/test_world.h"
#include "transport/elevator.h"

namespace management_test {

// The top view's flag is static and outlives a scene, so it is cleared along with the services;
// otherwise a test that entered the view would leave the next one starting in it.
inline void ResetServices() {
  testing_support::ResetGameServices();
  TopViewMode::setTopViewMode = false;
}

// One structure at height 0 and z 6, with its Area child 1.5 in front of it and an empty Blocks
// child. Only the name and x vary, so two of them can stand side by side.
inline engine::Json StructureJson(const std::string& name, float x) {
  return {{"name", name},
          {"position", {x, 0, 6}},
          {"components", {{{"type", "Structure"}, {"price", 5}}}},
          {"children", {{{"name", "Area"}, {"position", {0, 0, -1.5}}}, {{"name", "Blocks"}}}}};
}

// The level and elevator components refer to other objects by name or path, such as
// "Elevator/Entrance". Those strings must match the child names below, and the scene's constructor
// also looks up "Mine1/PitCamera", so a rename has to be made in each place.
inline engine::Json LevelJson() {
  return {{"name", "Mine1"},
          {"components",
           {{{"type", "Level1"},
             {"slaveHouse", "SlaveHouse"},
             {"structureGroup", "Structures"},
             {"elevator", "Elevator"},
             {"workerPrice", 1000}}}},
          {"children",
           {{{"prefab", "Prefabs/Economy/SlaveHouse"},
             {"name", "SlaveHouse"},
             {"position", {-4, 1, 2}}},
            {{"name", "Structures"},
             {"components", {{{"type", "StructureGroup"}}}},
             {"children", {StructureJson("First", 4), StructureJson("Second", 8)}}},
            {{"name", "Elevator"},
             {"position", {3, 1, -2}},
             {"components", {{{"type", "Elevator"}, {"entrance", "Elevator/Entrance"}}}},
             {"children", {{{"name", "Entrance"}, {"position", {0, 0, -0.5}}}}}},
            {{"prefab", "Prefabs/Levels/PitCamera"}, {"name", "PitCamera"}}}}};
}

class ManagementScene {
  // First, so that it outlives the world: the mine reads the saved game at
  // its start, which must be the test's own (none), never the player's.
  testing_support::ScratchSaveFolder saves_{"quarry-management"};

 public:
  // Passing false leaves the arrow's player unassigned, for tests of an arrow that has not been
  // given one.
  explicit ManagementScene(bool withArrowPlayer = true) {
    ResetServices();
    // The scene lays no ground, so with gravity on, free bodies would fall away from the places
    // set here.
    engine::Physics::SetGravity({0, 0, 0});
    GameManager::Instance().player = engine::Resources::LoadTemplate("Prefabs/Player/Player");

    engine::GameObject* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<engine::Camera>();
    follow = cam->AddComponent<CameraMove>();
    cam->transform().SetPosition({0, 6.2f, -5.6f});
    cam->transform().SetEulerAngles({48, 0, 0});

    playerObject = world().CreateObject("Player");
    playerObject->tag = "Player";
    playerObject->transform().SetPosition({0, 1, -3});
    player = playerObject->AddComponent<Player>();
    player->SetEnabled(false);  // only its load is read here

    level = world().SpawnFromJson(LevelJson())->GetComponent<Level1>();
    house = level->slaveHouse->GetComponent<SlaveHouse>();
    house->price = 0;  // unlocked
    pitCamera = world().FindPath("Mine1/PitCamera")->GetComponent<engine::Camera>();
    group = level->structureGroup.get();

    // The copy is named with "(Clone)" at the end, and TextAt and ButtonAt build their paths on
    // that name.
    engine::GameObject* tv =
        world().Instantiate(engine::Resources::LoadTemplate("Prefabs/Uis/TopViewMode"));
    view = tv->GetComponent<TopViewMode>();
    view->curLevel = level;

    engine::GameObject* arrowObject =
        world().Instantiate(engine::Resources::LoadTemplate("Prefabs/Effect/Arrow"));
    arrow = arrowObject->GetComponent<TutorialArrow>();
    arrow->curLevel = level;
    if (withArrowPlayer) arrow->player = player;
    // The first frame runs only after the level, view and arrow are joined up, so tests begin with
    // a scene that has already been through one update.
    Frame();
  }
  // The body runs before any member is destroyed, so services are reset while the world still
  // exists. Then the world goes, and the save folder last.
  ~ManagementScene() { ResetServices(); }

  engine::World& world() { return tw_.world(); }
  void Frame() { tw_.Frame(); }
  void Frames(int n) { tw_.Frames(n); }
  void Run(float seconds) { tw_.Run(seconds); }
  // The wallet belongs to the GameManager singleton, not to this scene, which is why both money
  // helpers can be static.
  static int Money() { return GameManager::Instance().state.wallet.Balance(); }
  static void SetMoney(int money) { GameManager::Instance().state.wallet.Reset(money); }

  std::vector<Player*> Workers() {
    std::vector<Player*> out;
    for (engine::GameObject* w : level->Workers()) out.push_back(w->GetComponent<Player>());
    return out;
  }
  // Hires `n` workers at whatever they cost; money is unchanged afterwards.
  void Hire(int n) {
    // The wallet is refilled before each purchase, so a rising price cannot stop a later hire.
    // Starting from 50, Hire(3) sets a million three times and ends at 50 again. Whether each
    // purchase went through is not reported; Workers() tells how many there are.
    const int before = Money();
    for (int i = 0; i < n; ++i) {
      SetMoney(1'000'000);
      view->BuyWorker();
    }
    SetMoney(before);
  }
  // Enters the view and lets the camera swing into place.
  void Enter() {
    // The flag stays set after this returns, until a test or ResetServices clears it.
    TopViewMode::setTopViewMode = true;
    Run(0.7f);
  }
  // The path is relative to the view's Panel. Null means that the object is missing or has no
  // Text, so a test can also use this to check for absence.
  engine::Text* TextAt(const std::string& path) {
    engine::GameObject* o = world().FindPath("TopViewMode(Clone)/Panel/" + path);
    return o ? o->GetComponent<engine::Text>() : nullptr;
  }
  engine::Button* ButtonAt(const std::string& path) {
    engine::GameObject* o = world().FindPath("TopViewMode(Clone)/Panel/" + path);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
  // Gives the panel only while it is switched on, so null reads as "the view is closed". It is
  // found as the view's first child, by position and not by name.
  engine::GameObject* Panel() {
    return view->transform().GetChild(0)->gameObject().activeSelf()
               ? &view->transform().GetChild(0)->gameObject()
               : nullptr;
  }
  engine::Transform& MainCam() { return camera->transform(); }

  // These pointers are borrowed from the world and are valid only as long as the scene lives.
  engine::Camera* camera = nullptr;
  engine::Camera* pitCamera = nullptr;
  CameraMove* follow = nullptr;
  engine::GameObject* playerObject = nullptr;
  Player* player = nullptr;
  Level1* level = nullptr;
  SlaveHouse* house = nullptr;
  StructureGroup* group = nullptr;
  TopViewMode* view = nullptr;
  TutorialArrow* arrow = nullptr;

 private:
  // Declared last so that it is destroyed first, before the save folder that its objects may still
  // use.
  testing_support::TestWorld tw_;
};

}  // namespace management_test
