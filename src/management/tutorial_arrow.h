// The guide arrow over the place a new player should go: the elevator
// entrance until the player carries ten items or anything has been
// delivered in the level, then for good the delivery area of the structure
// being built, following the group from structure to structure; while the
// miner digs in the pit and only a few blocks of the layer are left, the
// nearest of them. Its model
// (child 0) bobs up and down without end.
#pragma once

#include "platform/scene/scene.h"

class Level1;
class Player;

class TutorialArrow : public engine::Component {
 public:
  static constexpr float kFloatTime = 3.0f;
  static constexpr float kFloatHeight = 0.5f;

  engine::Handle<Player> player;
  engine::Handle<Level1> curLevel;

 private:
  engine::Handle<engine::GameObject> curStructure;
  // The player the arrow guides, kept after the first phase lets go of
  // `player`: the arrow shows the way in the mine the player is in.
  engine::Handle<Player> miner;

 public:
  static void Reflect(engine::TypeBuilder<TutorialArrow>& t);

  // Puts the arrow at curStructure's world position.
  void PosUpdate();
  // One bobbing cycle of the model; the cycle restarts itself.
  void ArrowFloating();

  engine::GameObject* CurStructure() const { return curStructure.get(); }

  void OnStart() override;
  void OnUpdate() override;

 private:
  // Child 0 of the current structure, or nullptr.
  engine::GameObject* StructureTarget() const;
  // The closed passageway, or else the locked worker house, whose price the
  // money would pay off now; nullptr when neither.
  engine::GameObject* PaymentTarget() const;
  // The nearest of the layer's last few blocks while the miner is in the
  // pit; nullptr otherwise.
  engine::GameObject* LastBlocksTarget() const;
  bool atPayment = false;
};
