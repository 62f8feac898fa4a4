// The backpack on a character's back: a grid of slots (PropContainer) filled
// one layer at a time. The stack keeps the character's load equal to its number
// of filled slots, hands out the first free slot for a pick-up and gives its
// top item away (last in, first out) to buildings, structures and sell areas.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene/scene.h"

class PropStack : public engine::Component {
 public:
  int maxCapacity = 200;
  float stackGap = 0.3f;
  int stackLength = 1;  // rows per layer, along local z
  int stackWidth = 1;   // slots per row, along local x
  std::vector<engine::Handle<engine::GameObject>> slots;
  glm::vec3 initPosition{0.0f};
  int slotIndex = 0;

  static void Reflect(engine::TypeBuilder<PropStack>& t);

  // Builds ceil(maxCapacity / (W x L)) layers of W x L slots.
  void InitRoom();
  // One more layer of slots, continuing where the last one stopped.
  void AddRoom();
  // The first free slot in creation order; when every slot is filled, the
  // stack object's first child (nullptr before the grid exists).
  engine::Transform* AvailableSlot() const;
  // The item of the last filled slot, or nullptr.
  engine::Transform* TopProp() const;
  int LoadedSlotNum() const;
  // Flies the top item to `target` (a building) and back into its slot.
  void PropTranslateTo(glm::vec3 target);
  // Hands the top item over for `sellPrice` money: it leaves its slot at once,
  // flies 0.5 s to the target and pays through the coin effect on landing.
  // Returns false when the stack had no item to give.
  bool PropTranslateToCost(glm::vec3 position, int sellPrice);

  void OnStart() override;
  void OnUpdate() override;

 private:
  void AddSlot();
  void AddRow();

  // The last count, kept while nothing below the stack changed and `slots`
  // still lists the same objects, all of them below the stack.
  mutable uint64_t countedVersion_ = 0;
  mutable std::vector<engine::Handle<engine::GameObject>> countedSlots_;
  mutable int counted_ = 0;
};

// One slot of a backpack. An item in it is its only child, at local zero.
class PropContainer : public engine::Component {
 public:
  bool isContaining = false;
  int slotIndex = 0;

  static void Reflect(engine::TypeBuilder<PropContainer>& t) {
    t.Field("isContaining", &PropContainer::isContaining)
        .Field("slotIndex", &PropContainer::slotIndex);
  }
  // Whether an active item sits in this slot or below it now.
  bool HoldsProp() const;
  void OnUpdate() override;

 private:
  // HoldsProp's answer for the slot's subtree version it was found at.
  mutable uint64_t heldVersion_ = 0;
  mutable bool held_ = false;
};
