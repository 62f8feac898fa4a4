// The ladder column between the rim of the pit and its floor, and its
// segments. Data only so far: the characters read the segments' points and
// the level hides the column when it starts; the column's growth with the
// depth comes with the vertical transport.
#pragma once

#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class Collider;
}

class Level1;

// One segment: four entry and exit volumes, then three marker points, by child index.
class Ladder : public engine::Component {
 public:
  engine::Handle<engine::Collider> enterPointDown;   // child 0, tag "EnterPointDown"
  engine::Handle<engine::Collider> exitPiontDown;    // child 1, tag "ExitPointDown"
  engine::Handle<engine::Collider> enterPointUp;     // child 2, tag "EnterPointUp"
  engine::Handle<engine::Collider> exitPointUp;      // child 3, tag "ExitPointUp"
  engine::Handle<engine::GameObject> movePoint;      // child 4
  engine::Handle<engine::GameObject> upExitPoint;    // child 5
  engine::Handle<engine::GameObject> downExitPoint;  // child 6

  static void Reflect(engine::TypeBuilder<Ladder>& t);
  void OnCreate() override;
};

class Ladders : public engine::Component {
 public:
  std::vector<engine::Handle<Ladder>> ladders;  // top first
  engine::Handle<Ladder> firstLadder;
  engine::Handle<Ladder> lastLadder;
  engine::Handle<engine::GameObject> ladderTemplate;
  engine::Handle<Level1> level;
  int layerCount = 0;
  float tempIndex = 0.0f;
  float ladderLength = 1.7f;

  static void Reflect(engine::TypeBuilder<Ladders>& t);
};
