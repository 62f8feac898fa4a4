// The character component of the player and of every worker: attributes,
// the backpack's count and its label, colouring, the body and its animation,
// digging at a touched block, and the movement both kinds share. What steers
// it is its drive (characters/character_drive.h): the player's control, or a
// worker's brain once it has one. The type keeps the name "Player", and its
// data field "isAI" (true: the character has a worker's brain), because
// prefab and scene data name both.
//
// Template structure: child 0 is the visual body (it holds the Animator and
// the SkinnedMeshRenderer with at least four materials; every facing change
// goes to child 0, never to the character itself); a WorldText load label, the
// backpack and the shovel sit among the children; the character itself carries
// the Rigidbody, the CharacterMover and the NavAgent.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "characters/behaviour_state.h"
#include "characters/character_drive.h"
#include "characters/cur_attribute.h"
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
  int curLoadCapacity = 0;
  glm::vec4 playerColor{0.95f, 0.55f, 0.15f, 1.0f};
  glm::vec4 workerColor{0.25f, 0.55f, 0.95f, 1.0f};
  engine::Handle<engine::GameObject> shovel;

 private:
  // Read from data as "isAI"; only GiveBrain sets it in the game.
  bool isAI = false;
  engine::Handle<engine::SkinnedMeshRenderer> skin;

 public:
  // The stick the player's control reads (found for every character).
  engine::Handle<UIJoystick> joystick;

 private:
  engine::Handle<Level1> level;

 public:
  engine::Handle<engine::Rigidbody> rb;
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::NavAgent> agent;
  // Where the character's navigation heads (see HeadFor).
  glm::vec3 destinationPosition{0.0f};

 private:
  bool isSwitched = false;
  // Made on first use from isAI: a clone, or data read before, gets its own.
  std::unique_ptr<CharacterDrive> drive_;
  bool driveIsBrain_ = false;
  // The load label's text for the counts it was made from.
  std::string shownText_;
  int shownLoad_ = 0;
  int shownCapacity_ = 0;
  bool shownValid_ = false;

 public:
  static void Reflect(engine::TypeBuilder<Player>& t);

  // Must run before the character's first frame.
  void Init(int grade, engine::Handle<Level1> curLevel);

  // The drives live in a folder above the mines they walk: each kind hands
  // the character its maker when the program starts.
  using DriveMaker = std::unique_ptr<CharacterDrive> (*)();
  static void SetDriveMaker(bool brain, DriveMaker make);

  // --- Who steers ---
  // Steered by the player's control: the one the player moves.
  bool IsPlayer() const { return !isAI; }
  // Steered by a worker's brain (data with "isAI": true, or GiveBrain).
  bool HasBrain() const { return isAI; }
  // Makes the character a worker: its brain steers it from now on.
  void GiveBrain();
  // The drive of the kind above (WorkerBrain::Of and PlayerControl::Of
  // give it by its type).
  CharacterDrive& Drive();

  // --- Movement, for whichever drive steers ---
  // A step through the mover, the body turned to `facing` (kept when zero),
  // "Walk" unless walking or digging already.
  void Walk(glm::vec3 step, glm::vec3 facing);
  // Turns the body to the ground direction of `facing`; zero keeps it.
  void Face(glm::vec3 facing);
  // Straight up or down by `dy` (a character on a ladder).
  void Climb(float dy);
  // Sets the destination, enables the agent and gives it the current speed.
  void HeadFor(glm::vec3 point);
  // Plays `state` unless it plays already.
  void Ensure(const char* state);
  engine::Transform* Body() const;

  void LoadCapacityTextUpdate();
  // The mine the character works in. A template only so that this folder,
  // below the mines, needs no more of Level1 than its name.
  template <class L = Level1>
  L* Level() const {
    const engine::Handle<L>& h = level;
    return h.get();
  }
  bool IsSwitched() const { return isSwitched; }
  engine::SkinnedMeshRenderer* Skin() const;

  void OnStart() override;
  void OnUpdate() override;
  void OnOverlapBegin(engine::Collider& other) override;
  void OnOverlapStay(engine::Collider& other) override;

 private:
  void BodySwap();
  void ApplyColour();
  void ShovelFollowsDig();
};
