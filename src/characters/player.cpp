#include "characters/player.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "characters/ui_joystick.h"
#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "economy/carry_over.h"
#include "economy/structure_group.h"
#include "level/level1.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/random/random.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/time/time.h"
#include "transport/elevator.h"
#include "transport/ladders.h"

namespace {

constexpr const char* kWorkerBody = "Prefabs/Player/Body2";
constexpr float kZeroTolerance = 1e-10f;
// The walking press toward the ground, as a multiple of the step length.
constexpr float kGroundPress = 20.0f;
constexpr float kLadderTopOffset = 0.75f;
constexpr float kClimbStartStick = 0.85f;
constexpr float kSurfaceHeight = 0.875f;
constexpr float kArriveDistance = 1.5f;
constexpr float kFallDepth = 20.0f;
constexpr float kRescueHeight = 1.5f;
// The slowest pace of the walk to the way up (units of offset per second of
// speed), for a backpack that filled right at the station.
constexpr float kMinPitPace = 1.0f;
// Climbing has no point to head for: its progress is the height gained,
// counted from far away.
constexpr float kClimbReach = 1.0e4f;
// The walk out of the pit shares its state with the walk to the way down but
// not its goal.
constexpr uint64_t kPitWalkGoal = 100;
// Where a fallen player is put down, in the worker house's own space: in front
// of its door, clear of the house once it stands.
constexpr glm::vec3 kDoorStep{0.0f, kRescueHeight, -1.6f};

// Where a rescued character is put down: in front of its mine's worker house
// door (clear of the house once it stands), else over the mine's centre.
glm::vec3 RescueSpot(const Level1& l) {
  if (const engine::GameObject* house = l.slaveHouse.get())
    return house->transform().TransformPoint(kDoorStep);
  return l.transform().position() + glm::vec3(0.0f, kRescueHeight, 0.0f);
}

bool IsZero(glm::vec3 v) {
  return glm::dot(v, v) < kZeroTolerance;
}
bool IsZero(glm::vec2 v) {
  return glm::dot(v, v) < kZeroTolerance;
}

// The ladder column a touched volume belongs to.
Ladders* ColumnOf(engine::Collider& other) {
  return other.gameObject().GetComponentInParent<Ladders>();
}

// Whether the way between surface and pit is the ladder column (else the elevator).
bool UsesLadder(const Level1& l) {
  return l.curMineralLayerCount < GameManager::Instance().tuning.activeElevatorLayerIndex;
}

glm::vec3 PointOf(const engine::Handle<engine::GameObject>& h) {
  const engine::GameObject* o = h.get();
  return o ? o->transform().position() : glm::vec3(0.0f);
}

}  // namespace

std::string_view EBehaviourStateName(EBehaviourState state) {
  switch (state) {
    case EBehaviourState::MoveToLadder:
      return "MoveToLadder";
    case EBehaviourState::LadderUp:
      return "LadderUp";
    case EBehaviourState::LadderDown:
      return "LadderDown";
    case EBehaviourState::Mining:
      return "Mining";
    case EBehaviourState::MoveToBuilding:
      return "MoveToBuilding";
    case EBehaviourState::Building:
      return "Building";
  }
  return {};
}

void Player::Reflect(engine::TypeBuilder<Player>& t) {
  t.Field("curState", &Player::curState)
      .Field("isAI", &Player::isAI)
      .Field("curLoadCapacity", &Player::curLoadCapacity)
      .Field("playerColor", &Player::playerColor)
      .Field("workerColor", &Player::workerColor)
      .Field("shovel", &Player::shovel)
      .Field("destinationPosition", &Player::destinationPosition);
  t.Method("LoadCapacityTextUpdate", &Player::LoadCapacityTextUpdate);
  t.Method("AIBehavior", &Player::AIBehavior);
}

void Player::InIt(int grade, Level1* curLevel) {
  curAttribute = CurAttribute(grade);
  level = curLevel;
}

Level1* Player::Level() const {
  return level.get();
}
engine::SkinnedMeshRenderer* Player::Skin() const {
  return skin.get();
}

engine::Transform* Player::Body() const {
  return transform().GetChild(0);
}

// ---------------------------------------------------------------- set-up --

void Player::OnStart() {
  engine::GameObject& self = gameObject();
  skin = self.GetComponentInChildren<engine::SkinnedMeshRenderer>();
  loadCapacityText = self.GetComponentInChildren<engine::WorldText>();
  animator = self.GetComponentInChildren<engine::Animator>();
  rb = self.GetComponent<engine::Rigidbody>();
  agent = self.GetComponent<engine::NavAgent>();
  if (engine::GameObject* root = UiManager::Instance().uisRoot.get())
    joystick = root->GetComponentInChildren<UIJoystick>();
  if (!isAI) carry_over::ApplyMinerGrade(curAttribute);
}

// ------------------------------------------------------------- the frame --

void Player::OnUpdate() {
  BodySwap();
  ApplyColour();
  if (isAI) AIBehavior();
  if (isAI) FallRescue();
  if (isAI) NoProgressRescue();
  if (!isAI) PlayerFallRescue();
  if (engine::GameObject* s = shovel.get()) {
    engine::Animator* a = animator.get();
    const bool digging = a && a->IsName("Dig");
    if (s->activeSelf() != digging) s->SetActive(digging);
  }
  LoadCapacityTextUpdate();
  if (isAI) {
    Retarget();
  } else {
    JoystickStep();
  }
}

void Player::BodySwap() {
  if (isSwitched || !isAI) return;
  isSwitched = true;
  if (engine::Animator* a = animator.get()) engine::Destroy(&a->gameObject());
  engine::GameObject* tmpl = engine::Resources::LoadTemplate(kWorkerBody);
  engine::GameObject* body = engine::Instantiate(tmpl, &transform());
  if (!body) return;
  body->transform().SetAsFirstSibling();
  skin = body->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  animator = body->GetComponent<engine::Animator>();
}

void Player::ApplyColour() {
  engine::SkinnedMeshRenderer* s = skin.get();
  if (!s) return;
  const glm::vec4 want = isAI ? workerColor : playerColor;
  auto mats = s->materials();
  if (mats.empty() || !mats[0] || mats[0]->color() == want) return;
  for (size_t i : {size_t(0), size_t(2), size_t(3)})
    if (i < mats.size() && mats[i]) mats[i]->SetColor(want);
}

void Player::LoadCapacityTextUpdate() {
  engine::WorldText* label = loadCapacityText.get();
  if (!label) return;
  // The counts stand still most frames: the text is made again only when
  // one of them moved.
  if (!shownValid_ || shownLoad_ != curLoadCapacity ||
      shownCapacity_ != curAttribute.loadCapacity) {
    shownText_ =
        std::to_string(curLoadCapacity) + " / " + std::to_string(curAttribute.loadCapacity);
    shownLoad_ = curLoadCapacity;
    shownCapacity_ = curAttribute.loadCapacity;
    shownValid_ = true;
  }
  if (label->text != shownText_) label->SetText(shownText_);
  if (const engine::Camera* cam = engine::Camera::main())
    label->transform().SetRotation(cam->transform().rotation());
}

void Player::Ensure(const char* state) {
  if (engine::Animator* a = animator.get(); a && !a->IsName(state)) a->Play(state);
}

// ----------------------------------------------------------- the player --

void Player::JoystickStep() {
  UIJoystick* stick = joystick.get();
  if (!stick || !stick->gameObject().activeInHierarchy()) return;
  const glm::vec2 d = stick->GetDir();
  engine::Animator* a = animator.get();
  if (IsZero(d)) {
    if (a && !a->IsName("Idle")) {
      if (IsClimbing(curState)) {
        a->speed = 0.0f;
      } else {
        a->Play("Idle");
      }
    }
    return;
  }
  if (a) a->speed = 1.0f;
  PlayerMovement({d.x, d.y, 0.0f});
}

void Player::PlayerMovement(glm::vec3 direction) {
  if (isAI) return;
  engine::Rigidbody* body = rb.get();
  engine::Animator* a = animator.get();
  const float dt = engine::Time::deltaTime();
  if (IsClimbing(curState)) {
    if (body) body->SetKinematic(true);
    if (a && !a->IsName("ClimbUp")) a->Play("ClimbUp");
    transform().Translate({0.0f, dt * direction.y * curAttribute.curMoveSpeed, 0.0f});
    if (engine::Transform* b = Body()) b->SetRotation(glm::quat(1, 0, 0, 0));
    const UIJoystick* stick = joystick.get();
    const float y = stick ? stick->GetDir().y : direction.y;
    curState = y < 0.0f ? EBehaviourState::LadderDown : EBehaviourState::LadderUp;
    return;
  }
  if (body) body->SetKinematic(false);
  if (a && !a->IsName("Walk") && !a->IsName("Dig")) a->Play("Walk");
  const float s = curAttribute.curMoveSpeed * dt;
  if (auto* mover = GetComponent<engine::CharacterMover>())
    mover->Move({direction.x * s, -kGroundPress * s, direction.y * s});
  const glm::vec3 facing{direction.x, 0.0f, direction.y};
  if (engine::Transform* b = Body(); b && !IsZero(facing))
    b->SetRotation(engine::LookRotation(facing));
}

void Player::OnOverlapBegin(engine::Collider& other) {
  if (!other.gameObject().CompareTag("ActiveMineral")) return;
  if (engine::Animator* a = animator.get()) a->Play("Dig");
}

void Player::OnOverlapStay(engine::Collider& other) {
  if (isAI) {
    WorkerLadderOverlap(other);
  } else {
    PlayerLadderOverlap(other);
  }
}

void Player::PlayerLadderOverlap(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  auto* mover = GetComponent<engine::CharacterMover>();
  auto setMover = [mover](bool on) {
    if (mover) mover->SetEnabled(on);
  };
  const UIJoystick* stick = joystick.get();
  const float stickY = stick ? stick->GetDir().y : 0.0f;
  if (o.CompareTag("EnterPointDown") && curState != EBehaviourState::LadderDown) {
    Ladders* column = ColumnOf(other);
    curState = EBehaviourState::LadderDown;
    if (Ladder* top = column ? column->firstLadder.get() : nullptr)
      transform().SetPosition(PointOf(top->movePoint) + glm::vec3(0.0f, kLadderTopOffset, 0.0f));
    setMover(false);
  }
  if (o.CompareTag("EnterPointUp") && curState != EBehaviourState::LadderUp &&
      stickY >= kClimbStartStick) {
    Ladders* column = ColumnOf(other);
    curState = EBehaviourState::LadderUp;
    if (Ladder* bottom = column ? column->lastLadder.get() : nullptr)
      transform().SetPosition(PointOf(bottom->movePoint));
    setMover(false);
  }
  if (o.CompareTag("ExitPointUp") && curState == EBehaviourState::LadderUp) {
    Ladders* column = ColumnOf(other);
    curState = EBehaviourState::MoveToBuilding;
    if (Ladder* top = column ? column->firstLadder.get() : nullptr)
      transform().SetPosition(PointOf(top->upExitPoint));
    setMover(true);
  }
  if (o.CompareTag("ExitPointDown") && curState == EBehaviourState::LadderDown) {
    Ladders* column = ColumnOf(other);
    curState = EBehaviourState::Mining;
    if (Ladder* bottom = column ? column->lastLadder.get() : nullptr)
      transform().SetPosition(PointOf(bottom->downExitPoint));
    setMover(true);
  }
}

// ------------------------------------------------------------ the worker --

bool Player::DeliveryPoint(glm::vec3* out) const {
  const Level1* l = level.get();
  const StructureGroup* group = l ? l->structureGroup.get() : nullptr;
  const Structure* current = group ? group->currentStructure.get() : nullptr;
  engine::Transform* area = current ? current->transform().GetChild(0) : nullptr;
  if (!area) return false;
  *out = area->position();
  return true;
}

glm::vec3 Player::WayDownPoint() const {
  const Level1* l = level.get();
  if (!l) return transform().position();
  if (UsesLadder(*l)) {
    const Ladders* column = l->ladder.get();
    engine::Transform* first = column ? column->transform().GetChild(0) : nullptr;
    return first ? first->position() : transform().position();
  }
  const Elevator* e = l->elevator.get();
  return e && e->entrance ? PointOf(e->entrance) : transform().position();
}

glm::vec3 Player::WayUpPoint() const {
  const Level1* l = level.get();
  if (!l) return transform().position();
  if (UsesLadder(*l)) {
    const Ladders* column = l->ladder.get();
    return column ? column->transform().position() : transform().position();
  }
  const Elevator* e = l->elevator.get();
  return e && e->exit ? PointOf(e->exit) : transform().position();
}

void Player::HeadFor(glm::vec3 point) {
  destinationPosition = point;
  engine::NavAgent* a = agent.get();
  if (!a) return;
  a->SetEnabled(true);
  a->SetDestination(point);
  a->speed = curAttribute.curMoveSpeed;
}

void Player::AIBehavior() {
  const float dt = engine::Time::deltaTime();
  const float speed = curAttribute.curMoveSpeed;
  switch (curState) {
    case EBehaviourState::MoveToLadder: {
      if (transform().position().y >= kSurfaceHeight) {
        engine::NavAgent* a = agent.get();
        if (a && !a->enabled()) HeadFor(WayDownPoint());
      } else {
        const glm::vec3 step = PitWalkStep(dt, speed);
        if (engine::Rigidbody* body = rb.get()) {
          body->MovePosition(transform().position() + step);
        } else {
          transform().Translate(step);
        }
        const glm::vec3 facing{step.x, 0.0f, step.z};
        if (engine::Transform* b = Body(); b && !IsZero(facing))
          b->SetRotation(engine::LookRotation(facing));
      }
      Ensure("Walk");
      break;
    }
    case EBehaviourState::LadderUp:
      transform().Translate({0.0f, dt * speed, 0.0f});
      break;
    case EBehaviourState::LadderDown:
      transform().Translate({0.0f, -dt * speed, 0.0f});
      break;
    case EBehaviourState::Mining: {
      engine::GameObject* target = destinationMineral.get();
      if (!target) {
        Level1* l = level.get();
        engine::GameObject* layer = l ? l->curMineralLayer.get() : nullptr;
        const int count = layer ? layer->transform().childCount() : 0;
        // An emptied layer is replaced at the end of the frame: wait for it.
        if (count > 0)
          destinationMineral =
              &layer->transform().GetChild(engine::Random::Range(0, count))->gameObject();
      } else {
        glm::vec3 to = target->transform().position() - transform().position();
        const glm::vec3 d = IsZero(to) ? glm::vec3(0.0f) : glm::normalize(to);
        if (auto* mover = GetComponent<engine::CharacterMover>()) mover->Move(d * speed * dt);
        const glm::vec3 facing{d.x, 0.0f, d.z};
        if (engine::Transform* b = Body(); b && !IsZero(facing))
          b->SetRotation(engine::LookRotation(facing));
        if (engine::Animator* a = animator.get(); a && !a->IsName("Walk") && !a->IsName("Dig"))
          a->Play("Walk");
      }
      if (curLoadCapacity >= curAttribute.loadCapacity) {
        curState = EBehaviourState::MoveToLadder;
        glm::vec3 off = WayUpPoint() - transform().position();
        off.y = 0.0f;
        destinationPosition = off;
      }
      break;
    }
    case EBehaviourState::MoveToBuilding:
      if (glm::distance(transform().position(), destinationPosition) <= kArriveDistance)
        curState = EBehaviourState::Building;
      Ensure("Walk");
      break;
    case EBehaviourState::Building:
      if (curLoadCapacity == 0) {
        curState = EBehaviourState::MoveToLadder;
        HeadFor(WayDownPoint());
      }
      Ensure("Idle");
      break;
  }
}

void Player::FallRescue() {
  const Level1* l = level.get();
  if (!l) return;
  const float floor = -(l->SoilThickness() * float(l->curMineralLayerCount)) - kFallDepth;
  if (transform().position().y > floor) return;
  transform().SetPosition(RescueSpot(*l));
  curState = EBehaviourState::MoveToLadder;
  HeadFor(WayDownPoint());
}

// Where a worker in the pit walks to get out: the middle of the exit
// station's volume on the elevator route, else the way-up point.
glm::vec3 Player::WayUpTarget() const {
  const Level1* l = level.get();
  if (l && !UsesLadder(*l)) {
    const Elevator* e = l->elevator.get();
    const engine::GameObject* exit = e ? e->exit.get() : nullptr;
    const auto* volume = exit ? exit->GetComponent<engine::Collider>() : nullptr;
    if (volume && volume->isActiveAndEnabled()) return volume->bounds().center;
  }
  return WayUpPoint();
}

// One frame of the walk from the pit to the way up. It aims afresh every
// frame, at the pace of the offset taken when the backpack filled: held to
// that offset alone, a nudge from a crowd or a block made the worker miss the
// station's volume and slide along the wall into a corner for good. It also
// presses towards the ground, so it stays on the floor as the pit sinks.
glm::vec3 Player::PitWalkStep(float dt, float speed) const {
  glm::vec3 to = WayUpTarget() - transform().position();
  to.y = 0.0f;
  const glm::vec3 offset{destinationPosition.x, 0.0f, destinationPosition.z};
  const float pace = std::max(glm::length(offset), kMinPitPace) * dt * speed;
  const float left = glm::length(to);
  glm::vec3 step = left > 1e-4f ? to * (std::min(pace, left) / left) : glm::vec3(0.0f);
  const auto* mover = GetComponent<engine::CharacterMover>();
  if (mover && mover->isActiveAndEnabled()) step.y = -kGroundPress * speed * dt;
  return step;
}

// How far a worker is from what it heads for in its state, and a key naming
// that goal; negative when the state has none (waiting at a structure, or for
// a fresh layer).
float Player::GoalDistance(uint64_t* goal) const {
  const glm::vec3 at = transform().position();
  auto flat = [&at](glm::vec3 p) { return glm::length(glm::vec2(p.x - at.x, p.z - at.z)); };
  *goal = uint64_t(curState);
  switch (curState) {
    case EBehaviourState::MoveToLadder:
      if (at.y >= kSurfaceHeight) return flat(destinationPosition);
      *goal = kPitWalkGoal;
      return flat(WayUpTarget());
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
      return flat(destinationPosition);
    case EBehaviourState::Building:
      break;
  }
  return -1.0f;
}

// A worker that has got no closer to its goal for a while (blocked, or on
// ground where it cannot walk) is put back on its way from the worker house,
// as the fall rescue does: to deliver what it carries, or down again.
void Player::NoProgressRescue() {
  uint64_t goal = 0;
  const float distance = GoalDistance(&goal);
  if (!progress.Update(curState, curLoadCapacity, goal, distance, engine::Time::deltaTime()))
    return;
  const Level1* l = level.get();
  if (!l) return;
  transform().SetPosition(RescueSpot(*l));
  if (engine::Rigidbody* body = rb.get()) body->SetKinematic(false);
  destinationMineral = {};
  glm::vec3 point;
  if (curLoadCapacity > 0 && DeliveryPoint(&point)) {
    curState = EBehaviourState::MoveToBuilding;
    HeadFor(point);
  } else {
    curState = EBehaviourState::MoveToLadder;
    HeadFor(WayDownPoint());
  }
  progress.Reset();
}

void Player::PlayerFallRescue() {
  // Nearest by ground distance among the levels that are open: the one the
  // player fell from. A player with no level list keeps its own level.
  const glm::vec3 at = transform().position();
  const Level1* nearest = LevelManager::NearestOpen(at);
  if (!nearest) nearest = level.get();
  if (!nearest) return;
  const float floor =
      -(nearest->SoilThickness() * float(nearest->curMineralLayerCount)) - kFallDepth;
  if (at.y > floor) return;
  transform().SetPosition(RescueSpot(*nearest));
  curState = EBehaviourState::MoveToLadder;
}

void Player::Retarget() {
  if (curState != EBehaviourState::Building || curLoadCapacity < 1) return;
  glm::vec3 point;
  if (!DeliveryPoint(&point) || IsZero(point - destinationPosition)) return;
  curState = EBehaviourState::MoveToBuilding;
  HeadFor(point);
}

void Player::WorkerLadderOverlap(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  engine::Rigidbody* body = rb.get();
  auto kinematic = [body](bool on) {
    if (body) body->SetKinematic(on);
  };
  auto straighten = [this] {
    transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (engine::Transform* b = Body()) b->SetLocalRotation(glm::quat(1, 0, 0, 0));
  };
  auto play = [this](const char* state) {
    if (engine::Animator* a = animator.get()) a->Play(state);
  };
  if (o.CompareTag("Ladder") && curState == EBehaviourState::MoveToLadder) {
    if (engine::NavAgent* a = agent.get()) a->SetEnabled(false);
    curState = EBehaviourState::LadderDown;
    kinematic(true);
    Ladders* column = ColumnOf(other);
    if (Ladder* top = column ? column->firstLadder.get() : nullptr)
      transform().SetPosition(PointOf(top->movePoint) + glm::vec3(0.0f, kLadderTopOffset, 0.0f));
    straighten();
    play("ClimbDown");
  }
  if (o.CompareTag("ExitPointDown") && curState == EBehaviourState::LadderDown) {
    curState = EBehaviourState::Mining;
    kinematic(false);
  }
  const Level1* l = level.get();
  if (o.CompareTag("ExitPointDown") && curState == EBehaviourState::MoveToLadder && l &&
      UsesLadder(*l)) {
    curState = EBehaviourState::LadderUp;
    kinematic(true);
    Ladders* column = ColumnOf(other);
    if (Ladder* bottom = column ? column->lastLadder.get() : nullptr)
      transform().SetPosition(PointOf(bottom->movePoint) + glm::vec3(0.0f, kLadderTopOffset, 0.0f));
    straighten();
    play("ClimbUp");
  }
  if (o.CompareTag("ExitPointUp") && curState == EBehaviourState::LadderUp) {
    curState = EBehaviourState::MoveToBuilding;
    kinematic(false);
    if (engine::NavAgent* a = agent.get()) a->SetEnabled(true);
    play("Walk");
    glm::vec3 point;
    if (DeliveryPoint(&point)) HeadFor(point);
  }
}

QUARRY_COMPONENT(Player);
