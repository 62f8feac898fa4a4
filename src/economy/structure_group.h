// The structures of a level, built one after another: the group's children,
// in child order, the last one a sell area. Only the current structure shows
// its delivery area and takes items. `totalDeliveredNum` counts the items
// delivered to all of them; it is what a save keeps, and it is replayed onto
// the structures in order to restore them: on the group's first frame, and at
// once whenever a save is loaded into a group already running.
#pragma once

#include <vector>

#include "economy/structure.h"
#include "platform/scene/scene.h"

class StructureGroup : public engine::Component {
 public:
  std::vector<StructureInfo> structures;
  engine::Handle<Structure> currentStructure;
  int displayIndex = 0;
  int totalDeliveredNum = 0;

  static void Reflect(engine::TypeBuilder<StructureGroup>& t);

  // Stores the saved total. Before the first frame that frame restores it;
  // later the structures are cleared and the total replayed at once.
  void Init(int totalDeliveredNum);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  // Replays `totalDeliveredNum` from the first structure on and shows the
  // first one as current; the group then moves on frame by frame.
  void Replay();

  bool started = false;
};
