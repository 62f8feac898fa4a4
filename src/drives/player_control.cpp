/*
 * Drives the player's character from the on-screen stick, through a maker registered here for
 * characters without a brain. Act reads the stick and passes it to Move, which climbs or walks
 * depending on the character's state. Ladder volumes change that state and set the character on or
 * off the column, while Decide brings back one who fell. All of them share curState, so a state
 * set in one decides what the others do next.
 */
#include "drives/player_control.h"

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "drives/character_places.h"
#include "economy/carry_over.h"
#include "level/level1.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"
#include "transport/ladders.h"

using character::ColumnOf;
using character::IsZero;
using character::kGroundPress;
using character::kLadderTopOffset;
using character::PointOf;

namespace {

// Upward stick needed to start climbing at the ladder's foot: 0.8 keeps walking, 0.85 climbs.
constexpr float kClimbStartStick = 0.85f;

// The character below this folder makes its control through this maker.
const bool kMakerHanded = (Player::SetDriveMaker(false,
                                                 []() -> std::unique_ptr<CharacterDrive> {
                                                   return std::make_unique<PlayerControl>();
                                                 }),
                           true);

}  // namespace

PlayerControl* PlayerControl::Of(Player& self) {
  // The cast also gives nullptr when the drive is of another kind.
  return self.HasBrain() ? nullptr : dynamic_cast<PlayerControl*>(&self.Drive());
}

void PlayerControl::Start(Player& self) {
  carry_over::ApplyMinerGrade(self.curAttribute);
}

void PlayerControl::Decide(Player& self) {
  FallRescue(self);
}

void PlayerControl::Act(Player& self) {
  UIJoystick* stick = self.joystick.get();
  if (!stick || !stick->gameObject().activeInHierarchy()) return;
  const glm::vec2 d = stick->GetDir();
  engine::Animator* a = self.animator.get();
  if (IsZero(d)) {
    if (a && !a->IsName("Idle")) {
      if (IsClimbing(self.curState)) {
        // Resting on a ladder freezes the climbing pose instead of playing Idle; the next stick
        // movement sets the speed back to 1.
        a->speed = 0.0f;
      } else {
        a->Play("Idle");
      }
    }
    return;
  }
  if (a) a->speed = 1.0f;
  Move(self, {d.x, d.y, 0.0f});
}

void PlayerControl::Move(Player& self, glm::vec3 direction) {
  engine::Rigidbody* body = self.rb.get();
  const float dt = engine::Time::deltaTime();
  if (IsClimbing(self.curState)) {
    // Kinematic, so that physics does not drive the body while Climb moves it; the walk below
    // undoes this.
    if (body) body->SetKinematic(true);
    self.Ensure("ClimbUp");
    self.Climb(dt * direction.y * self.curAttribute.curMoveSpeed);
    if (engine::Transform* b = self.Body()) b->SetRotation(glm::quat(1, 0, 0, 0));
    // The direction kept here decides which exit works: ExitPointUp needs LadderUp, ExitPointDown
    // needs LadderDown. A purely sideways stick (y of 0) counts as up.
    const UIJoystick* stick = self.joystick.get();
    const float y = stick ? stick->GetDir().y : direction.y;
    self.curState = y < 0.0f ? EBehaviourState::LadderDown : EBehaviourState::LadderUp;
    return;
  }
  if (body) body->SetKinematic(false);
  // Stick y becomes z. At speed 5 and a frame of 0.02 s, s is 0.1, so a full push forward asks for
  // 0.1 along z and 2 downward.
  const float s = self.curAttribute.curMoveSpeed * dt;
  self.Walk({direction.x * s, -kGroundPress * s, direction.y * s},
            {direction.x, 0.0f, direction.y});
}

void PlayerControl::OnOverlapStay(Player& self, engine::Collider& other) {
  LadderOverlap(self, other);
}

void PlayerControl::LadderOverlap(Player& self, engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  auto* mover = self.GetComponent<engine::CharacterMover>();
  auto setMover = [mover](bool on) {
    if (mover) mover->SetEnabled(on);
  };
  auto moveTo = [&self](glm::vec3 at) { self.transform().SetPosition(at); };
  const UIJoystick* stick = self.joystick.get();
  const float stickY = stick ? stick->GetDir().y : 0.0f;
  EBehaviourState& state = self.curState;
  // Going down needs no stick, only the touch. The state test keeps a player already descending
  // from being set back to the top while the touch lasts.
  if (o.CompareTag("EnterPointDown") && state != EBehaviourState::LadderDown) {
    Ladders* column = ColumnOf(other);
    state = EBehaviourState::LadderDown;
    if (Ladder* top = column ? column->firstLadder.get() : nullptr)
      moveTo(PointOf(top->movePoint) + glm::vec3(0.0f, kLadderTopOffset, 0.0f));
    // Off for the climb; either exit volume below turns it on again.
    setMover(false);
  }
  if (o.CompareTag("EnterPointUp") && state != EBehaviourState::LadderUp &&
      stickY >= kClimbStartStick) {
    Ladders* column = ColumnOf(other);
    state = EBehaviourState::LadderUp;
    if (Ladder* bottom = column ? column->lastLadder.get() : nullptr)
      moveTo(PointOf(bottom->movePoint));
    setMover(false);
  }
  if (o.CompareTag("ExitPointUp") && state == EBehaviourState::LadderUp) {
    Ladders* column = ColumnOf(other);
    state = EBehaviourState::MoveToBuilding;
    if (Ladder* top = column ? column->firstLadder.get() : nullptr)
      moveTo(PointOf(top->upExitPoint));
    setMover(true);
  }
  if (o.CompareTag("ExitPointDown") && state == EBehaviourState::LadderDown) {
    Ladders* column = ColumnOf(other);
    state = EBehaviourState::Mining;
    if (Ladder* bottom = column ? column->lastLadder.get() : nullptr)
      moveTo(PointOf(bottom->downExitPoint));
    setMover(true);
  }
}

void PlayerControl::FallRescue(Player& self) {
  // Nearest by ground distance among the levels that are open: the one the
  // player fell from. A player with no level list keeps its own level.
  const glm::vec3 at = self.transform().position();
  const Level1* nearest = LevelManager::NearestOpen(at);
  if (!nearest) nearest = self.Level();
  if (!nearest) return;
  if (at.y > character::FallFloor(*nearest)) return;
  self.transform().SetPosition(character::RescueSpot(*nearest));
  // A fall can begin in a ladder state; leaving it lets Move walk again instead of climbing.
  self.curState = EBehaviourState::MoveToLadder;
}
