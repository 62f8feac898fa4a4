#include "drives/worker_brain.h"

#include <algorithm>

#include "characters/player.h"
#include "core/game_manager.h"
#include "drives/character_places.h"
#include "level/level1.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "transport/elevator.h"
#include "transport/ladders.h"

using character::ColumnOf;
using character::IsZero;
using character::kGroundPress;
using character::kLadderTopOffset;
using character::PointOf;

namespace {

constexpr float kSurfaceHeight = 0.875f;
constexpr float kArriveDistance = 1.5f;
// The slowest pace of the walk to the way up (units of offset per second of
// speed), for a backpack that filled right at the station.
constexpr float kMinPitPace = 1.0f;
// Climbing has no point to head for: its progress is the height gained,
// counted from far away.
constexpr float kClimbReach = 1.0e4f;
// The walk out of the pit shares its state with the walk to the way down but
// not its goal.
constexpr uint64_t kPitWalkGoal = 100;

// Whether the way between surface and pit is the ladder column (else the elevator).
bool UsesLadder(const Level1& l) {
  return l.curMineralLayerCount < GameManager::Instance().tuning.activeElevatorLayerIndex;
}

// The character below this folder makes its brain through this maker.
const bool kMakerHanded =
    (Player::SetDriveMaker(
         true, []() -> std::unique_ptr<CharacterDrive> { return std::make_unique<WorkerBrain>(); }),
     true);

}  // namespace

WorkerBrain* WorkerBrain::Of(Player& self) {
  return self.HasBrain() ? dynamic_cast<WorkerBrain*>(&self.Drive()) : nullptr;
}

// ------------------------------------------------------------- the frame --

void WorkerBrain::Decide(Player& self) {
  Step(self);
  FallRescue(self);
  NoProgressRescue(self);
}

void WorkerBrain::Act(Player& self) {
  if (self.curState != EBehaviourState::Building || self.curLoadCapacity < 1) return;
  glm::vec3 point;
  if (!DeliveryPoint(self, &point) || IsZero(point - self.destinationPosition)) return;
  self.curState = EBehaviourState::MoveToBuilding;
  self.HeadFor(point);
}

void WorkerBrain::Step(Player& self) {
  const float dt = engine::Time::deltaTime();
  const float speed = self.curAttribute.curMoveSpeed;
  switch (self.curState) {
    case EBehaviourState::MoveToLadder:
      MoveToLadderStep(self, dt, speed);
      break;
    case EBehaviourState::LadderUp:
      self.Climb(dt * speed);
      break;
    case EBehaviourState::LadderDown:
      self.Climb(-dt * speed);
      break;
    case EBehaviourState::Mining:
      MiningStep(self, dt, speed);
      break;
    case EBehaviourState::MoveToBuilding:
      if (glm::distance(self.transform().position(), self.destinationPosition) <= kArriveDistance)
        self.curState = EBehaviourState::Building;
      self.Ensure("Walk");
      break;
    case EBehaviourState::Building:
      if (self.curLoadCapacity == 0) {
        self.curState = EBehaviourState::MoveToLadder;
        self.HeadFor(WayDownPoint(self));
      }
      self.Ensure("Idle");
      break;
  }
}

// On the surface the agent walks it to the way down; in the pit it walks
// itself to the way up.
void WorkerBrain::MoveToLadderStep(Player& self, float dt, float speed) {
  if (self.transform().position().y >= kSurfaceHeight) {
    engine::NavAgent* a = self.agent.get();
    if (a && !a->enabled()) self.HeadFor(WayDownPoint(self));
  } else {
    const glm::vec3 step = PitWalkStep(self, dt, speed);
    if (engine::Rigidbody* body = self.rb.get()) {
      body->MovePosition(self.transform().position() + step);
    } else {
      self.transform().Translate(step);
    }
    self.Face(step);
  }
  self.Ensure("Walk");
}

// Picks a block of the current layer and walks to it; a full backpack turns
// it to the way up, aimed from where it stands.
void WorkerBrain::MiningStep(Player& self, float dt, float speed) {
  engine::GameObject* target = destinationMineral.get();
  if (!target) {
    Level1* l = self.Level();
    engine::GameObject* layer = l ? l->curMineralLayer.get() : nullptr;
    const int count = layer ? layer->transform().childCount() : 0;
    // An emptied layer is replaced at the end of the frame: wait for it.
    if (count > 0)
      destinationMineral =
          &layer->transform().GetChild(engine::Random::Range(0, count))->gameObject();
  } else {
    glm::vec3 to = target->transform().position() - self.transform().position();
    const glm::vec3 d = IsZero(to) ? glm::vec3(0.0f) : glm::normalize(to);
    self.Walk(d * speed * dt, d);
  }
  if (self.curLoadCapacity >= self.curAttribute.loadCapacity) {
    self.curState = EBehaviourState::MoveToLadder;
    glm::vec3 off = WayUpPoint(self) - self.transform().position();
    off.y = 0.0f;
    self.destinationPosition = off;
  }
}

// ------------------------------------------------------------- the ways --

bool WorkerBrain::DeliveryPoint(const Player& self, glm::vec3* out) {
  const Level1* l = self.Level();
  return l && l->CurrentDeliveryPoint(out);
}

glm::vec3 WorkerBrain::WayDownPoint(const Player& self) {
  const Level1* l = self.Level();
  if (!l) return self.transform().position();
  if (UsesLadder(*l)) {
    const Ladders* column = l->ladder.get();
    engine::Transform* first = column ? column->transform().GetChild(0) : nullptr;
    return first ? first->position() : self.transform().position();
  }
  const Elevator* e = l->elevator.get();
  return e && e->entrance ? PointOf(e->entrance) : self.transform().position();
}

glm::vec3 WorkerBrain::WayUpPoint(const Player& self) {
  const Level1* l = self.Level();
  if (!l) return self.transform().position();
  if (UsesLadder(*l)) {
    const Ladders* column = l->ladder.get();
    return column ? column->transform().position() : self.transform().position();
  }
  const Elevator* e = l->elevator.get();
  return e && e->exit ? PointOf(e->exit) : self.transform().position();
}

// Where a worker in the pit walks to get out: the middle of the exit
// station's volume on the elevator route, else the way-up point.
glm::vec3 WorkerBrain::WayUpTarget(const Player& self) {
  const Level1* l = self.Level();
  if (l && !UsesLadder(*l)) {
    const Elevator* e = l->elevator.get();
    const engine::GameObject* exit = e ? e->exit.get() : nullptr;
    const auto* volume = exit ? exit->GetComponent<engine::Collider>() : nullptr;
    if (volume && volume->isActiveAndEnabled()) return volume->bounds().center;
  }
  return WayUpPoint(self);
}

// One frame of the walk from the pit to the way up. It aims afresh every
// frame, at the pace of the offset taken when the backpack filled: held to
// that offset alone, a nudge from a crowd or a block made the worker miss the
// station's volume and slide along the wall into a corner for good. It also
// presses towards the ground, so it stays on the floor as the pit sinks.
glm::vec3 WorkerBrain::PitWalkStep(const Player& self, float dt, float speed) {
  glm::vec3 to = WayUpTarget(self) - self.transform().position();
  to.y = 0.0f;
  const glm::vec3 offset{self.destinationPosition.x, 0.0f, self.destinationPosition.z};
  const float pace = std::max(glm::length(offset), kMinPitPace) * dt * speed;
  const float left = glm::length(to);
  glm::vec3 step = left > 1e-4f ? to * (std::min(pace, left) / left) : glm::vec3(0.0f);
  const auto* mover = self.GetComponent<engine::CharacterMover>();
  if (mover && mover->isActiveAndEnabled()) step.y = -kGroundPress * speed * dt;
  return step;
}

// ------------------------------------------------------------ the rescues --

void WorkerBrain::FallRescue(Player& self) {
  const Level1* l = self.Level();
  if (!l) return;
  if (self.transform().position().y > character::FallFloor(*l)) return;
  self.transform().SetPosition(character::RescueSpot(*l));
  self.curState = EBehaviourState::MoveToLadder;
  self.HeadFor(WayDownPoint(self));
}

// How far a worker is from what it heads for in its state, and a key naming
// that goal; negative when the state has none (waiting at a structure, or for
// a fresh layer).
float WorkerBrain::GoalDistance(const Player& self, uint64_t* goal) const {
  const glm::vec3 at = self.transform().position();
  auto flat = [&at](glm::vec3 p) { return glm::length(glm::vec2(p.x - at.x, p.z - at.z)); };
  *goal = uint64_t(self.curState);
  switch (self.curState) {
    case EBehaviourState::MoveToLadder:
      if (at.y >= kSurfaceHeight) return flat(self.destinationPosition);
      *goal = kPitWalkGoal;
      return flat(WayUpTarget(self));
    case EBehaviourState::LadderUp:
      return kClimbReach - at.y;
    case EBehaviourState::LadderDown:
      return kClimbReach + at.y;
    case EBehaviourState::Mining: {
      const engine::GameObject* target = destinationMineral.get();
      if (!target) return -1.0f;
      *goal = uint64_t(reinterpret_cast<uintptr_t>(target));
      return glm::distance(target->transform().position(), at);
    }
    case EBehaviourState::MoveToBuilding:
      return flat(self.destinationPosition);
    case EBehaviourState::Building:
      break;
  }
  return -1.0f;
}

// A worker that has got no closer to its goal for a while (blocked, or on
// ground where it cannot walk) is put back on its way from the worker house,
// as the fall rescue does: to deliver what it carries, or down again.
void WorkerBrain::NoProgressRescue(Player& self) {
  uint64_t goal = 0;
  const float distance = GoalDistance(self, &goal);
  if (!progress.Update(self.curState, self.curLoadCapacity, goal, distance,
                       engine::Time::deltaTime()))
    return;
  const Level1* l = self.Level();
  if (!l) return;
  self.transform().SetPosition(character::RescueSpot(*l));
  if (engine::Rigidbody* body = self.rb.get()) body->SetKinematic(false);
  destinationMineral = {};
  glm::vec3 point;
  if (self.curLoadCapacity > 0 && DeliveryPoint(self, &point)) {
    self.curState = EBehaviourState::MoveToBuilding;
    self.HeadFor(point);
  } else {
    self.curState = EBehaviourState::MoveToLadder;
    self.HeadFor(WayDownPoint(self));
  }
  progress.Reset();
}

// ------------------------------------------------------------- touching --

// The ladder column's volumes take a worker on and off it: the top of the
// column down into the pit, its foot up when the ladder is the way out.
void WorkerBrain::OnOverlapStay(Player& self, engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  engine::Rigidbody* body = self.rb.get();
  auto kinematic = [body](bool on) {
    if (body) body->SetKinematic(on);
  };
  auto straighten = [&self] {
    self.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (engine::Transform* b = self.Body()) b->SetLocalRotation(glm::quat(1, 0, 0, 0));
  };
  auto play = [&self](const char* state) {
    if (engine::Animator* a = self.animator.get()) a->Play(state);
  };
  auto agentOn = [&self](bool on) {
    if (engine::NavAgent* a = self.agent.get()) a->SetEnabled(on);
  };
  EBehaviourState& state = self.curState;
  if (o.CompareTag("Ladder") && state == EBehaviourState::MoveToLadder) {
    agentOn(false);
    state = EBehaviourState::LadderDown;
    kinematic(true);
    Ladders* column = ColumnOf(other);
    if (Ladder* top = column ? column->firstLadder.get() : nullptr)
      self.transform().SetPosition(PointOf(top->movePoint) +
                                   glm::vec3(0.0f, kLadderTopOffset, 0.0f));
    straighten();
    play("ClimbDown");
  }
  if (o.CompareTag("ExitPointDown") && state == EBehaviourState::LadderDown) {
    state = EBehaviourState::Mining;
    kinematic(false);
  }
  const Level1* l = self.Level();
  if (o.CompareTag("ExitPointDown") && state == EBehaviourState::MoveToLadder && l &&
      UsesLadder(*l)) {
    state = EBehaviourState::LadderUp;
    kinematic(true);
    Ladders* column = ColumnOf(other);
    if (Ladder* bottom = column ? column->lastLadder.get() : nullptr)
      self.transform().SetPosition(PointOf(bottom->movePoint) +
                                   glm::vec3(0.0f, kLadderTopOffset, 0.0f));
    straighten();
    play("ClimbUp");
  }
  if (o.CompareTag("ExitPointUp") && state == EBehaviourState::LadderUp) {
    state = EBehaviourState::MoveToBuilding;
    kinematic(false);
    agentOn(true);
    play("Walk");
    glm::vec3 point;
    if (DeliveryPoint(self, &point)) self.HeadFor(point);
  }
}
