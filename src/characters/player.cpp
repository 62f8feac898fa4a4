/*
 * Runs a character's frame and offers its drive the means to move it. OnStart looks up the
 * components first and then starts the drive. Each OnUpdate swaps in the worker's body if that is
 * due, sets the colour, lets the drive decide, brings the shovel and label up to date, and lets
 * the drive act. The isAI flag picks the drive, the body and the colour alike, while touches reach
 * the drive through OnOverlapStay.
 */
#include "characters/player.h"

#include <string>

#include "characters/ui_joystick.h"
#include "core/ui_manager.h"
#include "platform/animation/animation.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"

namespace {

constexpr const char* kWorkerBody = "Prefabs/Player/Body2";

// The makers the drives handed over, by kind (0: the player's control, 1: a
// worker's brain). Constant-initialised, so set before any registration runs.
Player::DriveMaker driveMakers[2] = {nullptr, nullptr};

// What steers a character whose kind has no maker: nothing moves it.
class StandStill final : public CharacterDrive {
 public:
  void Start(Player&) override {}
  void Decide(Player&) override {}
  void Act(Player&) override {}
  void OnOverlapStay(Player&, engine::Collider&) override {}
};

// A kind without a maker gets a StandStill, so Drive() still has an object to return.
std::unique_ptr<CharacterDrive> MakeDrive(bool brain) {
  if (Player::DriveMaker make = driveMakers[brain ? 1 : 0]) return make();
  return std::make_unique<StandStill>();
}

// Compares the squared length with 1e-10, so a vector shorter than about 0.00001 counts as zero.
bool IsZero(glm::vec3 v) {
  return glm::dot(v, v) < 1e-10f;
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
  // Reached only by a value outside the cases above, which gets an empty name.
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
}

// Replaces the whole attribute record, so speed and capacity are derived from the grade here,
// before OnStart hands the character to its drive.
void Player::Init(int grade, engine::Handle<Level1> curLevel) {
  curAttribute = CurAttribute(grade);
  level = curLevel;
}

engine::SkinnedMeshRenderer* Player::Skin() const {
  return skin.get();
}

engine::Transform* Player::Body() const {
  return transform().GetChild(0);
}

// ------------------------------------------------------------ the drive --

void Player::SetDriveMaker(bool brain, DriveMaker make) {
  driveMakers[brain ? 1 : 0] = make;
}

void Player::GiveBrain() {
  isAI = true;
  drive_ = MakeDrive(true);
  // Must change together with the drive: if it stayed false, the next Drive() call would see a
  // mismatch with isAI and replace the new brain.
  driveIsBrain_ = true;
}

// Data read over a character after its drive was made can change its kind:
// the drive then follows the field.
CharacterDrive& Player::Drive() {
  if (!drive_ || driveIsBrain_ != isAI) {
    drive_ = MakeDrive(isAI);
    driveIsBrain_ = isAI;
  }
  return *drive_;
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
  // Comes last, so the drive finds the handles above already filled in.
  Drive().Start(*this);
}

// ------------------------------------------------------------- the frame --

void Player::OnUpdate() {
  // Runs first because it replaces the skin and the animator that the later steps read.
  BodySwap();
  ApplyColour();
  CharacterDrive& drive = Drive();
  drive.Decide(*this);
  ShovelFollowsDig();
  LoadCapacityTextUpdate();
  drive.Act(*this);
}

void Player::BodySwap() {
  if (isSwitched || !isAI) return;
  // Set before the work starts, so the swap is tried once per character.
  isSwitched = true;
  if (engine::Animator* a = animator.get()) engine::Destroy(&a->gameObject());
  engine::GameObject* tmpl = engine::Resources::LoadTemplate(kWorkerBody);
  engine::GameObject* body = engine::Instantiate(tmpl, &transform());
  if (!body) return;
  // Body() takes child 0 as the visual body, so the new one must move to the front for Face to
  // turn it.
  body->transform().SetAsFirstSibling();
  skin = body->GetComponentInChildren<engine::SkinnedMeshRenderer>();
  animator = body->GetComponent<engine::Animator>();
}

void Player::ApplyColour() {
  engine::SkinnedMeshRenderer* s = skin.get();
  if (!s) return;
  const glm::vec4 want = isAI ? workerColor : playerColor;
  auto mats = s->materials();
  // The first material stands for the rest: once it has the wanted colour, the frame writes
  // nothing.
  if (mats.empty() || !mats[0] || mats[0]->color() == want) return;
  // Material 1 keeps its own colour, and a body with fewer materials is coloured as far as its
  // list goes.
  for (size_t i : {size_t(0), size_t(2), size_t(3)})
    if (i < mats.size() && mats[i]) mats[i]->SetColor(want);
}

void Player::ShovelFollowsDig() {
  engine::GameObject* s = shovel.get();
  if (!s) return;
  engine::Animator* a = animator.get();
  // Without an animator the character counts as not digging, which hides the shovel.
  const bool digging = a && a->IsName("Dig");
  if (s->activeSelf() != digging) s->SetActive(digging);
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
    // Needed because the remembered counts start at 0: a character with load 0 and capacity 0
    // would otherwise match them and never get its "0 / 0".
    shownValid_ = true;
  }
  if (label->text != shownText_) label->SetText(shownText_);
  // Repeated every frame, so the label keeps facing the view while the character or the camera
  // turns.
  if (const engine::Camera* cam = engine::Camera::main())
    label->transform().SetRotation(cam->transform().rotation());
}

// -------------------------------------------------------------- movement --

void Player::Walk(glm::vec3 step, glm::vec3 facing) {
  // A running "Dig" is left alone, so a step taken while digging does not cut the animation short.
  if (engine::Animator* a = animator.get(); a && !a->IsName("Walk") && !a->IsName("Dig"))
    a->Play("Walk");
  if (auto* mover = GetComponent<engine::CharacterMover>()) mover->Move(step);
  Face(facing);
}

void Player::Face(glm::vec3 facing) {
  // Dropping the height keeps the body upright; a facing of (0, 5, 0) becomes zero here and leaves
  // the rotation as it was.
  const glm::vec3 ground{facing.x, 0.0f, facing.z};
  if (engine::Transform* b = Body(); b && !IsZero(ground))
    b->SetRotation(engine::LookRotation(ground));
}

void Player::Climb(float dy) {
  // Moves the transform directly, not through the CharacterMover that Walk uses.
  transform().Translate({0.0f, dy, 0.0f});
}

void Player::HeadFor(glm::vec3 point) {
  // Stored before the agent is checked, so the field holds the latest target even for a character
  // without one.
  destinationPosition = point;
  engine::NavAgent* a = agent.get();
  if (!a) return;
  a->SetEnabled(true);
  a->SetDestination(point);
  // Read again on every call: a grade raised on the way reaches the agent with the next HeadFor.
  a->speed = curAttribute.curMoveSpeed;
}

void Player::Ensure(const char* state) {
  if (engine::Animator* a = animator.get(); a && !a->IsName(state)) a->Play(state);
}

// ------------------------------------------------------------- touching --

void Player::OnOverlapBegin(engine::Collider& other) {
  // Only blocks with this tag start a dig; ShovelFollowsDig then shows the shovel once "Dig" is
  // playing.
  if (!other.gameObject().CompareTag("ActiveMineral")) return;
  if (engine::Animator* a = animator.get()) a->Play("Dig");
}

void Player::OnOverlapStay(engine::Collider& other) {
  Drive().OnOverlapStay(*this, other);
}

QUARRY_COMPONENT(Player);
