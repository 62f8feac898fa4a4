// The ladder column between the rim of the pit and its floor. It builds itself
// from identical segments cloned from GameManager's `ladder` template, stacked
// downwards, and adds segments as the pit deepens. Only the four volumes at
// the column's two ends are ever switched on; climbing itself belongs to the
// character.
//
// Segment count for a level at layer count n, with t = soilThickness:
//   S(n) = trunc(t * n / ladderLength) + 1     (1 up to n = 6, 2 from n = 7, ...)
#pragma once

#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class Collider;
}

class Level1;

// One segment. Its children by index: four volumes, then three marker points.
// All seven are taken from the children on creation, whatever the data held.
class Ladder : public engine::Component {
 public:
  engine::Handle<engine::Collider> enterPointDown;   // child 0, tag "EnterPointDown"
  engine::Handle<engine::Collider> exitPointDown;    // child 1, tag "ExitPointDown"
  engine::Handle<engine::Collider> enterPointUp;     // child 2, tag "EnterPointUp"
  engine::Handle<engine::Collider> exitPointUp;      // child 3, tag "ExitPointUp"
  engine::Handle<engine::GameObject> movePoint;      // child 4: where a climber gets on
  engine::Handle<engine::GameObject> upExitPoint;    // child 5: off at the top
  engine::Handle<engine::GameObject> downExitPoint;  // child 6: off at the bottom

  static void Reflect(engine::TypeBuilder<Ladder>& t);
  void OnCreate() override;
  // Disables the four volumes.
  void ShutAllCollider();
};

class Ladders : public engine::Component {
 public:
  std::vector<engine::Handle<Ladder>> ladders;  // top first
  engine::Handle<Ladder> firstLadder;           // ladders.front()
  engine::Handle<Ladder> lastLadder;            // ladders.back()
  engine::Handle<engine::GameObject> ladderTemplate;
  engine::Handle<Level1> level;
  int layerCount = 0;      // the level's curMineralLayerCount last seen
  float tempIndex = 0.0f;  // segments created so far
  float ladderLength = 1.7f;

  static void Reflect(engine::TypeBuilder<Ladders>& t);

  // Segments the column needs at `layers` dug-out layers.
  int SegmentCount(int layers) const;
  // Adds SegmentCount(layerCount) segments.
  void LadderInit();
  // Clones one segment under the column, 1.7 x index below its origin, and
  // re-selects the volumes that are switched on.
  void AddLadder();
  // Ends and volumes: the two exits and the bottom entry always, the top
  // entry only from activeAirWallLayerIndex layers on.
  void LadderUpdate();

  // A column outside any level has no depth to follow and stays as it is.
  void OnStart() override;
  void OnUpdate() override;
  // A climbing player has its mover off and with it the only collider that
  // volumes could report, so the column hands the level's player the end
  // volumes he is in itself, as the overlaps the physics cannot see.
  void OnFixedUpdate() override;
};
