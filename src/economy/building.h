// A building the player raises by delivering items while standing still in
// its trigger volume: every `perBlockPrice` items reveal one more block. Once
// every block shows, the construction marker (child 0) is hidden and the sell
// area shown; a complete building keeps taking items and paying for them.
//
// Scene structure: child 0 is the construction marker; child 1 holds block
// groups whose children are blocks (read only by the BlockInit authoring
// command); the building carries the trigger volume.
#pragma once

#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class WorldText;
}

class Building : public engine::Component {
 public:
  int buildingIndex = 0;
  int perBlockPrice = 1;
  std::vector<engine::Handle<engine::GameObject>> blocks;
  engine::Handle<engine::GameObject> sellArea;
  int curLoadCapacity = 0;
  float pauseTime = 0.2f;
  float timer = 0.0f;
  int sellPrice = 1;
  engine::Handle<engine::WorldText> stageText;

 private:
  engine::Handle<engine::GameObject> player;

 public:
  float playerDistance = 0.0f;

  static void Reflect(engine::TypeBuilder<Building>& t);

  // Stores both values; the display follows at the next check.
  void InIt(int curLoadCapacity, int sellPrice);
  // Authoring: fills `blocks` group by group, each bottom-up.
  void BlockInit();
  // Authoring: shows every block.
  void ActiveAll();
  // Shows the blocks earned (each new one pops in) and completes the building.
  void BlockShowCheck();
  int Total() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnOverlapStay(engine::Collider& other) override;
};
