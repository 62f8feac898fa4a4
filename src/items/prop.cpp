/*
 * Moves an item through its states: StateSwitch sets physics and material, contact with a
 * character either pays a coin or puts the item into a free backpack slot, and a hand-over flies
 * it to its target and destroys it. Flights are tweens on the item's own transform, and their
 * callbacks hold a handle so that they do nothing once the item is gone. Money is credited before
 * PayOut runs, so the coin effect only displays it.
 */
#include "items/prop.h"

#include "characters/player.h"
#include "core/game_manager.h"
#include "core/sound_clips.h"
#include "items/prop_stack.h"
#include "items/stack_draw_cap.h"
#include "items/ui_display.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/resources/resources.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

QUARRY_COMPONENT(Prop);

void Prop::Reflect(engine::TypeBuilder<Prop>& t) {
  t.Field("propType", &Prop::propType)
      .Field("propState", &Prop::propState)
      .Field("backpack", &Prop::backpack)
      .Field("gainEffect", &Prop::gainEffect)
      .Field("destoryTimer", &Prop::destoryTimer);
}

void Prop::StateSwitch(EPropState state) {
  propState = state;
  auto* body = GetComponent<engine::Rigidbody>();
  auto* collider = GetComponent<engine::Collider>();
  switch (state) {
    case EPropState::InDirt:
    // Both held states work alike: the body is stopped and made kinematic so that only the parent
    // and the tweens move the item, and the collider is off so that it touches nobody.
    case EPropState::InStack:
      if (body) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetKinematic(true);
      }
      if (collider) collider->SetEnabled(false);
      break;
    case EPropState::InFreedom:
      if (body) body->SetKinematic(false);
      if (collider) collider->SetEnabled(true);
      break;
    default:
      // Other values are stored, but physics and material stay as they were.
      return;
  }
  if (auto* renderer = GetComponent<engine::MeshRenderer>())
    if (auto material =
            engine::Resources::Load<engine::Material>(PropMaterialPath(propType, state)))
      renderer->SetSharedMaterial(std::move(material));
}

// X and Z run for the whole time while Y is split into a rise and a fall. The fall is started by
// the callback of the rise, which comes on a frame boundary, so it gets the time left instead of a
// fixed half. For a 0.5 s flight whose rise ends at 0.26 s, the fall takes 0.24 s and all axes
// finish together.
void Prop::Fly(glm::vec3 position, float translateTime, float height,
               std::function<void()> landed) {
  engine::Transform& t = transform();
  engine::Tween::MoveX(t, position.x, translateTime);
  engine::Tween::MoveZ(t, position.z, translateTime);
  const float half = 0.5f * translateTime;
  const double start = gameObject().world().time().time;
  engine::Handle<Prop> self(this);
  engine::Tween::MoveY(t, position.y + height, half)
      .OnComplete([self, position, start, translateTime, landed = std::move(landed)] {
        if (!self) return;
        engine::Tween::MoveY(self->transform(), position.y, RemainingTime(start, translateTime))
            .OnComplete(landed);
      });
}

// The item must already be a child of its slot. The target is a world position taken at the call,
// and a slot on a walking character has moved on by the landing, so the last step snaps the item
// to the slot's local origin.
void Prop::TranslateTo(glm::vec3 position, float translateTime, float height) {
  engine::Handle<Prop> self(this);
  Fly(position, translateTime, height, [self] {
    if (!self) return;
    self->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    self->transform().SetLocalPosition(glm::vec3(0.0f));
  });
}

void Prop::TranslateToCost(glm::vec3 position, float translateTime, float height, int sellPrice) {
  // The slot is emptied now and not at the landing, so the backpack's count drops while the item
  // is still in the air. The world position is kept, so the flight starts where the item was
  // drawn.
  if (engine::Transform* slot = transform().parent()) {
    // Copy first: detaching edits the list being walked.
    std::vector<engine::Transform*> children = slot->children();
    for (engine::Transform* child : children) child->SetParent(nullptr, true);
  }
  // A pick-up flight still under way would keep steering the item and then
  // settle it at "its slot's" origin, which it no longer has.
  engine::Tween::Kill(transform());
  // Carried above the drawn height it was hidden; its flight is seen.
  StackDrawCap::ShowItem(gameObject(), true);
  // Paid already: the counter holds the amount back until the coins fly.
  if (UIDisplay* effect = gainEffect.get()) effect->Expect(gameObject(), sellPrice);
  engine::Handle<Prop> self(this);
  // Only the player's own deliveries are heard; workers deliver all the time.
  const PropStack* from = backpack.get();
  // Found through the backpack handle because the item has just lost its parent. The answer is
  // captured as a bool, so the landing does not depend on the backpack still existing.
  const Player* carrier = from ? from->gameObject().GetComponentInParent<Player>() : nullptr;
  const bool heard = carrier && carrier->IsPlayer();
  Fly(position, translateTime, height, [self, sellPrice, heard] {
    if (!self) return;
    if (heard) SoundClips::Play(SoundClips::kDelivery);
    // Has to come before the destruction, as the coin icon starts from the item's position.
    self->PayOut(sellPrice);
    engine::Destroy(&self->gameObject());
  });
}

// A grid three wide: temId 7 gives (1, 2, -1).
glm::vec3 Prop::GetLocalPositionToPlayer(int temId) {
  return glm::vec3(static_cast<float>(temId % 3), static_cast<float>(temId / 3), -1.0f);
}

// Sends a single icon that grows in and does not shrink at the end. Without a coin effect nothing
// is shown, and without a main camera the icon starts from (0, 0, 0).
void Prop::PayOut(int money) {
  UIDisplay* effect = gainEffect.get();
  if (!effect) return;
  glm::vec3 screen(0.0f);
  if (engine::Camera* camera = engine::Camera::main())
    screen = camera->WorldToScreenPoint(transform().position());
  effect->IconInit(money, 1, screen, effect->CounterPosition() + glm::vec3(125, 0, 0), true, false);
}

namespace {

// A deepening starts a whole layer's items in one frame; each would search the
// scene by name for the coin effect, so the one found serves the rest of the
// frame while it stays active.
engine::GameObject* FindGainEffect() {
  static const engine::World* world = nullptr;
  static int64_t frame = -1;
  static engine::Handle<engine::GameObject> found;
  engine::World& current = engine::World::Current();
  // Frame numbers of two worlds can coincide, so the world is compared too. A search that found
  // nothing leaves a null handle and is therefore repeated by the next caller.
  if (&current == world && current.time().frameCount == frame) {
    engine::GameObject* d = found.get();
    if (d && &d->world() == &current && d->activeInHierarchy() && d->name == "UIDisplay") return d;
  }
  engine::GameObject* display = engine::Find("UIDisplay");
  world = &current;
  frame = current.time().frameCount;
  found = display;
  return display;
}

}  // namespace

void Prop::OnStart() {
  if (engine::GameObject* display = FindGainEffect())
    gainEffect = display->GetComponent<UIDisplay>();
  destoryTimer = static_cast<float>(GameManager::Instance().tuning.itemDisappearTime);
}

void Prop::OnUpdate() {
  // The countdown pauses outside InFreedom, so time spent buried does not shorten an item's free
  // life.
  if (propState == EPropState::InFreedom) destoryTimer -= engine::Time::deltaTime();
  if (destoryTimer <= 0.0f) {
    engine::Destroy(&gameObject());
    return;
  }
  if (auto* body = Body()) {
    if (!body->isKinematic) {
      glm::vec3 v = body->velocity();
      // Halves the horizontal speed each frame, for example 4, 2, 1, so a popped item soon stops
      // sliding. The vertical speed is left to gravity.
      body->SetVelocity(glm::vec3(0.5f * v.x, v.y, 0.5f * v.z));
    }
  }
}

// Relies on the subtree version changing whenever a component is added or removed; otherwise the
// kept pointer could outlive the body.
engine::Rigidbody* Prop::Body() {
  const uint64_t version = gameObject().subtreeVersion();
  if (version != bodyVersion_) {
    body_ = GetComponent<engine::Rigidbody>();
    bodyVersion_ = version;
  }
  return body_;
}

void Prop::OnContact(engine::Collider& other) {
  engine::GameObject& body = other.gameObject();
  if (!body.CompareTag("Player") && !body.CompareTag("Worker")) return;
  if (propState != EPropState::InFreedom) return;
  // Destruction waits for the end of the frame, so a coin touched twice in one frame would pay
  // twice without this check.
  if (gameObject().destroyPending()) return;

  if (propType == EPropType::Coin) {
    if (body.CompareTag("Player")) SoundClips::Play(SoundClips::kCoin);
    GameManager& gm = GameManager::Instance();
    PayOut(gm.state.Earn(gm.tuning.coinValue));
    engine::Destroy(&gameObject());
    return;
  }

  Player* character = body.GetComponentInParent<Player>();
  if (!character) return;
  if (character->curLoadCapacity >= character->curAttribute.loadCapacity) return;
  PropStack* stack = body.GetComponentInChildren<PropStack>();
  engine::Transform* slot = stack ? stack->AvailableSlot() : nullptr;
  // A character whose backpack has no slot yet cannot take the item; leaving it
  // free keeps it collectable instead of stuck in mid-air.
  if (!slot) return;

  // Raised here without waiting for the stack's recount, so items touched in the same frame are
  // measured one by one. At load 9 of 10 the first makes it 10 and the second is refused.
  character->curLoadCapacity = SaturatingAdd(character->curLoadCapacity, 1);
  StateSwitch(EPropState::InStack);
  backpack = stack;
  transform().SetParent(slot, true);
  if (auto* container = slot->gameObject().GetComponent<PropContainer>())
    container->isContaining = true;
  TranslateTo(slot->position(), 0.2f, 2.0f);
  if (character->IsPlayer()) SoundClips::Play(SoundClips::kPickUp);
}

void Prop::OnDestroy() {
  engine::Tween::Kill(transform());
}
