// A place where characters hand over the items they carry, one child of a
// StructureGroup. A buildable structure reveals its blocks in proportion to the
// items delivered and is finished at `price`; a sell area (`isSellArea`) takes
// items without end and shows how many it has taken.
//
// Scene structure: the structure carries its trigger volume; child 0 is the
// delivery area (with a world text at or below it); child 1 is the block group,
// whose own mesh renderer draws the finished piece and whose direct children
// are the blocks.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/scene.h"

class Structure : public engine::Component {
 public:
  bool isSellArea = false;
  int price = 0;
  int perItemMoneyReward = 0;
  std::vector<engine::Handle<engine::GameObject>> blocks;
  int currentDeliveredNum = 0;
  bool isFinished = false;

 private:
  float pauseTime = 0.2f;
  float timer = 0.0f;
  engine::Handle<engine::GameObject> player;
  float playerDistance = 0.0f;

 public:
  engine::Handle<engine::GameObject> deliveryArea;

 private:
  engine::Handle<engine::GameObject> blockGroup;
  struct Pose {
    glm::vec3 position;
    glm::vec3 scale;
  };
  std::vector<Pose> restPoses;  // of `blocks`, index for index

 public:
  static void Reflect(engine::TypeBuilder<Structure>& t);

  // Shows the blocks earned so far (each new one pops in), finishes the
  // structure at its price and shows the items still missing.
  void StructureUpdate();
  // Shows the number of items taken.
  void SellAreaUpdate();
  // Either of the two, by kind.
  void Refresh();
  // A finished structure is drawn as one piece, an unfinished one block by block.
  void RenderSwitch();
  // Shows or hides the delivery area and switches the trigger volume with it.
  void SetCurrent(bool on);
  // Back to no deliveries, as on creation: every block hidden at its resting
  // place, even one caught in its pop-in, so that a restore can replay.
  void ClearProgress();
  bool IsCurrent() const;

  glm::vec3 DeliveryPoint() const;
  float PlayerDistance() const { return playerDistance; }
  float Timer() const { return timer; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnOverlapStay(engine::Collider& other) override;

 private:
  void SetText(int value);
};

// The price and reward a group gives one of its structures.
struct StructureInfo {
  engine::Handle<Structure> structure;
  int structurePrice = 0;
  int perMoneyReward = 0;
};

template <>
struct engine::FieldTraits<StructureInfo> {
  static void Read(StructureInfo& f, const Json& j, ReadContext& ctx);
  static void Copy(StructureInfo& d, const StructureInfo& s, const RemapTable& r);
};
