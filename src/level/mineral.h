// Mineral blocks and what happens when they are dug. A block buries 0 or more
// items of its kind on its first frame, is dug the moment a character overlaps
// its trigger volume (with a dirt burst) or one of its fragments (without;
// only while the block is in the current layer),
// destroys itself on its next frame and then releases its items upwards.
//
// A block's collider is solid while its layer lies under the current one (it
// is the floor) and turns into a trigger once the block carries the tag
// "ActiveMineral".
#pragma once

#include <vector>

#include "core/prop_types.h"
#include "platform/scene/scene.h"

class Prop;

class Mineral : public engine::Component {
 public:
  EPropType mineralType = EPropType::Soil;
  std::vector<engine::Handle<Prop>> propInDirt;  // not owned; entries may be gone
  engine::Handle<engine::GameObject> effect;     // the dirt burst template
  bool isDug = false;
  // Items buried on top of the usual count (a rich block deep down); set on
  // the clone before its first frame.
  int bonusItems = 0;

  static void Reflect(engine::TypeBuilder<Mineral>& t);

  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnOverlapStay(engine::Collider& other) override;
  void OnDestroy() override;

 private:
  void SpawnProps();
};

// A fragment of a mineral block: an overlap with a character digs the block
// it belongs to, without a burst, while that block is in the current layer.
class DirtFrags : public engine::Component {
 public:
  void OnOverlapStay(engine::Collider& other) override;
};

// True when the collider belongs to a character (player or worker).
bool IsCharacterCollider(const engine::Collider& other);
