// The structures of a level, built one after another: the group's children,
// in child order, the last one a sell area. Only the current structure shows
// its delivery area and takes items. `totalDeliveredNum` counts the items
// delivered to all of them; it is what a save keeps, and on the group's first
// frame it is replayed onto the structures in order to restore them.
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

  // Stores the saved total; it restores progress when set before the first frame.
  void Init(int totalDeliveredNum);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};
