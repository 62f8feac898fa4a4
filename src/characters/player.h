// The character component of the player (isAI false) and of every worker
// (isAI true): attributes, load label, colouring, animation, the reaction to
// mineral blocks, the player's joystick movement and ladder handling, and the
// worker's own behaviour loop.
//
// Template structure: child 0 is the visual body (it holds the Animator and
// the SkinnedMeshRenderer with at least four materials; every facing change
// goes to child 0, never to the character itself); a WorldText load label, the
// backpack and the shovel sit among the children; the character itself carries
// the Rigidbody, the CharacterMover and the NavAgent.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "characters/behaviour_state.h"
#include "characters/cur_attribute.h"
#include "characters/worker_progress.h"
#include "platform/scene/scene.h"

namespace engine {
class Animator;
class CharacterMover;
class NavAgent;
class Rigidbody;
class SkinnedMeshRenderer;
class WorldText;
}  // namespace engine

class Level1;
class UIJoystick;

class Player : public engine::Component {
 public:
  CurAttribute curAttribute;

 private:
  engine::Handle<engine::WorldText> loadCapacityText;

 public:
  EBehaviourState curState = EBehaviourState::MoveToLadder;
  bool isAI = false;
  int curLoadCapacity = 0;
  glm::vec4 playerColor{0.95f, 0.55f, 0.15f, 1.0f};
  glm::vec4 workerColor{0.25f, 0.55f, 0.95f, 1.0f};
  engine::Handle<engine::GameObject> shovel;

 private:
  engine::Handle<engine::SkinnedMeshRenderer> skin;

 public:
  engine::Handle<UIJoystick> joystick;

 private:
  engine::Handle<Level1> level;

 public:
  engine::Handle<engine::Rigidbody> rb;
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::NavAgent> agent;

 private:
  bool isSwitched = false;

 public:
  glm::vec3 destinationPosition{0.0f};

 private:
  engine::Handle<engine::GameObject> destinationMineral;
  WorkerProgress progress;
  // The load label's text for the counts it was made from.
  std::string shownText_;
  int shownLoad_ = 0;
  int shownCapacity_ = 0;
  bool shownValid_ = false;

 public:
  static void Reflect(engine::TypeBuilder<Player>& t);

  // Must run before the character's first frame.
  void InIt(int grade, Level1* curLevel);
  // One frame of the player's walk or climb along a joystick direction packed
  // as (stick x, stick y, 0). Does nothing for a worker.
  void PlayerMovement(glm::vec3 direction);
  void LoadCapacityTextUpdate();
  // One frame of worker behaviour.
  void AIBehavior();

  Level1* Level() const;
  engine::GameObject* DestinationMineral() const { return destinationMineral.get(); }
  bool IsSwitched() const { return isSwitched; }
  engine::SkinnedMeshRenderer* Skin() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnOverlapBegin(engine::Collider& other) override;
  void OnOverlapStay(engine::Collider& other) override;

 private:
  void BodySwap();
  void ApplyColour();
  void JoystickStep();
  void FallRescue();
  void NoProgressRescue();
  float GoalDistance(uint64_t* goal) const;
  glm::vec3 PitWalkStep(float dt, float speed) const;
  glm::vec3 WayUpTarget() const;
  // The player's own rescue: one who fell far below the floor of the level
  // nearest to them stands again in front of that level's worker house.
  void PlayerFallRescue();
  void Retarget();
  void PlayerLadderOverlap(engine::Collider& other);
  void WorkerLadderOverlap(engine::Collider& other);
  // Sets the destination, enables the agent and gives it the current speed.
  void HeadFor(glm::vec3 point);
  void Ensure(const char* state);
  glm::vec3 WayDownPoint() const;
  glm::vec3 WayUpPoint() const;
  bool DeliveryPoint(glm::vec3* out) const;
  engine::Transform* Body() const;
};
