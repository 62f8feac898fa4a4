/*
 * Carries characters between rim and floor by tweening their own height. OnOverlapStay picks
 * riders with RiderOf and WalksInto, while the LevelTurnDown event reaches RideDown through
 * Elevator::TakePlayerDown, which has checks of its own. In both directions Board takes control
 * from the Player component and Land gives it back, so whatever one switches off the other must
 * switch on. There is no riding flag: the platform among the rider's children is the state that
 * ElevatorRiding reads. ElevatorEndRide takes the place of Land when a ride is cut short.
 */
#include "transport/elevator.h"

#include "characters/player.h"
#include "characters/ui_joystick.h"
#include "core/game_manager.h"
#include "core/sound_clips.h"
#include "level/level1.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace {

constexpr float kEntranceLift = 2.5f;
constexpr float kDownHeight = 1.5f;  // minus t n
constexpr float kPlayerDownShift = -0.25f;
constexpr float kWorkerDownShift = -0.75f;
constexpr float kExitLift = 1.0f;
constexpr float kUpHeight = 1.5f;
constexpr float kPlayerUpShift = 1.5f;
constexpr float kWorkerUpShift = 1.0f;
constexpr float kWorkerUpSeconds = 3.0f;
constexpr float kExitBaseHeight = 0.2f;  // minus t n
constexpr float kWalkInCos = 0.5f;       // cos 60 degrees

// Without a level the depth counts as 0, which makes a ride last 0.5 s.
int LayersOf(const Level1* l) {
  return l ? l->curMineralLayerCount : 0;
}
float ThicknessOf(const Level1* l) {
  return l ? l->SoilThickness() : GameManager::Instance().tuning.soilThickness;
}

// The character a touched collider belongs to: the object of its body.
Player* RiderOf(engine::Collider& other) {
  engine::Rigidbody* body = other.attachedRigidbody();
  engine::GameObject& o = body ? body->gameObject() : other.gameObject();
  if (!o.CompareTag("Player") && !o.CompareTag("Worker")) return nullptr;
  return o.GetComponent<Player>();
}

// Whether the player goes onto the station: not while he holds the stick
// more than 60 degrees off the way to the middle of its volume. A miner whose
// body only comes to touch it while he walks elsewhere (digging beside the
// exit, slid off a worker's shoulder on landing beside it) is not taken.
bool WalksInto(const engine::GameObject& station, const Player& p) {
  const auto* volume = station.GetComponent<engine::BoxCollider>();
  const UIJoystick* stick = p.joystick.get();
  // With no volume or no stick there is no direction to judge, so the overlap alone decides.
  if (!volume || !stick) return true;
  const glm::vec2 dir = stick->GetDir();
  const glm::vec3 c = volume->bounds().center - p.transform().position();
  // Compared in the ground plane: stick x against world x, stick y against world z. Height plays
  // no part.
  const glm::vec2 to{c.x, c.z};
  const float lenDir = glm::length(dir), lenTo = glm::length(to);
  // A released stick or a player right at the middle gives a vector without direction; standing
  // still in the volume counts as going in.
  if (lenDir < 1e-4f || lenTo < 1e-4f) return true;
  // The cosine test without a division. With dir (1, 0) and to (3, 3) the dot product 3 exceeds
  // 0.5 * 1 * 4.24 = 2.12, so he is taken (45 degrees); with to (0, 2) it is 0 against 1, and he
  // is not.
  return glm::dot(dir, to) >= kWalkInCos * lenDir * lenTo;
}

// The part of a ride's start both directions share: behaviour off, body
// kinematic, "Idle", a worker straightened, the platform attached, the rider
// placed at `start`. Returns the platform (may be empty).
engine::GameObject* Board(Player& p, bool worker, glm::vec3 start) {
  p.SetEnabled(false);
  if (engine::Rigidbody* rb = p.rb.get()) rb->SetKinematic(true);
  if (engine::Animator* a = p.animator.get()) a->Play("Idle");
  engine::Transform& t = p.transform();
  if (worker) {
    // glm's quaternion constructor takes w first, so this is the identity rotation.
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (engine::Transform* b = t.GetChild(0)) b->SetLocalRotation(glm::quat(1, 0, 0, 0));
  }
  // Parented to the rider, so the one tween moves both, and so PlatformOf can find it among his
  // children.
  engine::GameObject* plane = engine::Instantiate(GameManager::Instance().elevatorPlane.get(), &t);
  t.SetPosition(start);
  return plane;
}

// The part of a ride's end both directions share.
void Land(Player& p, engine::Handle<engine::GameObject> plane, float shiftZ) {
  if (engine::GameObject* o = plane.get()) engine::Destroy(o);
  if (engine::Rigidbody* rb = p.rb.get()) rb->SetKinematic(false);
  // Shifted before the Player component comes back on, so its behaviour resumes from the final
  // spot beside the shaft.
  p.transform().Translate({0.0f, 0.0f, shiftZ});
  p.SetEnabled(true);
}

}  // namespace

float ElevatorRideTime(int layers) {
  // Integer division makes this a step function: 49 layers take 0.5 s, 50 take 1.5 s and 120 take
  // 2.5 s.
  return float(layers / 50) + 0.5f;
}

namespace {
engine::GameObject* PlatformOf(const Player& rider) {
  for (engine::Transform* c : rider.transform().children()) {
    engine::GameObject& o = c->gameObject();
    // A platform marked for destruction no longer counts, so a ride is over as soon as Destroy has
    // been called, and the loop in ElevatorEndRide comes to an end.
    if (!o.destroyPending() && o.GetComponent<ElevatorPlane>()) return &o;
  }
  return nullptr;
}
}  // namespace

bool ElevatorRiding(const Player& rider) {
  return PlatformOf(rider) != nullptr;
}

void ElevatorEndRide(Player& rider) {
  // Leaves a character who is not riding untouched; his Player component may be off for another
  // reason.
  if (!ElevatorRiding(rider)) return;
  engine::Tween::Kill(rider.transform());
  while (engine::GameObject* plane = PlatformOf(rider)) {
    // Hidden right away, since the object may still exist for a while after Destroy.
    plane->SetActive(false);
    engine::Destroy(plane);
  }
  if (engine::Rigidbody* rb = rider.rb.get()) rb->SetKinematic(false);
  if (rider.gameObject().CompareTag("Worker"))
    if (engine::NavAgent* a = rider.agent.get()) a->SetEnabled(true);
  rider.SetEnabled(true);
}

// -------------------------------------------------------------- Elevator --

void Elevator::Reflect(engine::TypeBuilder<Elevator>& t) {
  t.Field("entrance", &Elevator::entrance).Field("exit", &Elevator::exit);
}

void Elevator::OnCreate() {
  EventManager::Instance().AddListener(EEventType::LevelTurnDown,
                                       EventListener(this, &Elevator::TakePlayerDown));
}

void Elevator::OnDestroy() {
  // Builds the same object and method pair as OnCreate, which is what identifies the listener to
  // remove.
  EventManager::Instance().DeleteListener(EEventType::LevelTurnDown,
                                          EventListener(this, &Elevator::TakePlayerDown));
}

void Elevator::OnStart() {
  level = gameObject().GetComponentInParent<Level1>();
}

void Elevator::TakePlayerDown(const EventDate::Event&) {
  // The event is registered in OnCreate but level is filled in OnStart, so an event in between
  // looks the level up itself.
  Level1* l = level ? level.get() : gameObject().GetComponentInParent<Level1>();
  engine::GameObject* in = entrance.get();
  auto* station = in ? in->GetComponent<EvevatorEntrance>() : nullptr;
  if (!l || !station || !in->activeInHierarchy() || !gameObject().activeInHierarchy()) return;
  engine::GameObject* po = gameObject().world().FindWithTag("Player");
  Player* p = po ? po->GetComponent<Player>() : nullptr;
  // Not while he is busy riding or managing from the top view.
  if (!p || !p->enabled() || !po->activeInHierarchy() || ElevatorRiding(*p)) return;
  const glm::vec3 at = po->transform().position();
  // Another mine's elevator takes him, the one he is in or by.
  if (Level1* here = LevelManager::NearestOpen(at); here && here != l) return;
  // Down on the floor already (where a ride down would land him).
  const float floor = kDownHeight - ThicknessOf(l) * float(LayersOf(l));
  // The margin of 1 separates standing on the floor from being above it. With t = 0.25 and n = 20
  // the landing height is 1.5 - 5 = -3.5, so a player below -2.5 counts as down.
  if (at.y < floor + 1.0f) return;
  station->RideDown(*p);
}

void Elevator::OnUpdate() {
  const Level1* l = level.get();
  if (!l) return;
  const bool on =
      l->curMineralLayerCount >= GameManager::Instance().tuning.activeElevatorLayerIndex;
  // The stations are switched from here, on the parent component, and just when their state
  // differs from the wanted one.
  for (engine::GameObject* station : {entrance.get(), exit.get()})
    if (station && station->activeSelf() != on) station->SetActive(on);
}

// ------------------------------------------------------ the way down --

void EvevatorEntrance::Reflect(engine::TypeBuilder<EvevatorEntrance>&) {}

void EvevatorEntrance::OnStart() {
  level = gameObject().GetComponentInParent<Level1>();
}

void EvevatorEntrance::OnOverlapStay(engine::Collider& other) {
  Player* p = RiderOf(other);
  if (!p) return;
  const bool worker = p->gameObject().CompareTag("Worker");
  // Workers cross this volume in other states too; MoveToLadder alone means that they want to
  // ride.
  if (worker && p->curState != EBehaviourState::MoveToLadder) return;
  if (!worker && !WalksInto(gameObject(), *p)) return;
  RideDown(*p);
}

void EvevatorEntrance::RideDown(Player& who) {
  Player* p = &who;
  const bool worker = p->gameObject().CompareTag("Worker");
  // TakePlayerDown can call this before the station's own OnStart has set level, hence the second
  // lookup.
  const Level1* l = level ? level.get() : gameObject().GetComponentInParent<Level1>();
  const int n = LayersOf(l);
  // Fixed at the start: layers dug out during the ride do not change where it ends.
  const float toY = kDownHeight - ThicknessOf(l) * float(n);
  // The agent must not steer the transform that the tween moves. It stays off after this landing,
  // while the worker is mining, and comes back at the end of the ride up.
  if (worker)
    if (engine::NavAgent* a = p->agent.get()) a->SetEnabled(false);
  engine::Handle<engine::GameObject> plane =
      Board(*p, worker, transform().position() + glm::vec3(0.0f, kEntranceLift, 0.0f));
  if (!worker) SoundClips::Play(SoundClips::kElevator);
  engine::Handle<Player> rider = p;
  // Captures handles rather than pointers, because the rider or the platform can be destroyed
  // before the tween completes.
  engine::Tween::MoveY(p->transform(), toY, ElevatorRideTime(n)).OnComplete([rider, plane, worker] {
    Player* r = rider.get();
    if (!r) return;
    Land(*r, plane, worker ? kWorkerDownShift : kPlayerDownShift);
    if (worker) r->curState = EBehaviourState::Mining;
  });
}

// -------------------------------------------------------- the way up --

void ElevatorExit::Reflect(engine::TypeBuilder<ElevatorExit>& t) {
  t.Field("currentLayer", &ElevatorExit::currentLayer);
}

void ElevatorExit::OnStart() {
  level = gameObject().GetComponentInParent<Level1>();
}

void ElevatorExit::OnUpdate() {
  const Level1* l = level.get();
  // currentLayer starts at -1, so the first update with a level places the station even at depth
  // 0. With t = 0.25 and n = 20 it goes to y = 0.2 - 5 = -4.8.
  if (!l || currentLayer == l->curMineralLayerCount) return;
  currentLayer = l->curMineralLayerCount;
  glm::vec3 p = transform().position();
  p.y = kExitBaseHeight - l->SoilThickness() * float(currentLayer);
  transform().SetPosition(p);
}

void ElevatorExit::OnOverlapStay(engine::Collider& other) {
  Player* p = RiderOf(other);
  if (!p) return;
  const bool worker = p->gameObject().CompareTag("Worker");
  if (worker && p->curState != EBehaviourState::MoveToLadder) return;
  if (!worker && !WalksInto(gameObject(), *p)) return;
  const float seconds = worker ? kWorkerUpSeconds : ElevatorRideTime(LayersOf(level.get()));
  // Hides the player's shovel for the ride up; neither Land nor the callback below shows it again.
  if (!worker)
    if (engine::GameObject* s = p->shovel.get()) s->SetActive(false);
  engine::Handle<engine::GameObject> plane =
      Board(*p, worker, transform().position() + glm::vec3(0.0f, kExitLift, 0.0f));
  if (!worker) SoundClips::Play(SoundClips::kElevator);
  engine::Handle<Player> rider = p;
  engine::Handle<Level1> lv = level;
  engine::Tween::MoveY(p->transform(), kUpHeight, seconds).OnComplete([rider, plane, worker, lv] {
    Player* r = rider.get();
    if (!r) return;
    Land(*r, plane, worker ? kWorkerUpShift : kPlayerUpShift);
    if (!worker) return;
    r->curState = EBehaviourState::MoveToBuilding;
    engine::NavAgent* a = r->agent.get();
    // Enabled after Land has set the final position and before SetDestination, which needs a
    // running agent.
    if (a) a->SetEnabled(true);
    if (engine::Animator* anim = r->animator.get()) anim->Play("Walk");
    const Level1* l = lv.get();
    glm::vec3 at;
    // `at` holds no value until CurrentDeliveryPoint succeeds. Without a delivery point the worker
    // keeps its old destinationPosition and stays in MoveToBuilding.
    if (!l || !l->CurrentDeliveryPoint(&at)) return;
    r->destinationPosition = at;
    if (a) {
      a->SetDestination(r->destinationPosition);
      a->speed = r->curAttribute.curMoveSpeed;
    }
  });
}

QUARRY_COMPONENT(Elevator);
QUARRY_COMPONENT(EvevatorEntrance);
QUARRY_COMPONENT(ElevatorExit);
QUARRY_COMPONENT(ElevatorPlane);
