/*
 * Keeps the displayed money behind the balance while coins are on their way. Each display lists
 * its flights, an object with the credit it holds back, and ShownMoney subtracts the credits of
 * all enabled displays in the current world. A delivered item is entered by Expect and a coin icon
 * by IconInit. A credit is released as soon as its object is hidden, destroyed or dropped from the
 * list, which lets the counter catch up without touching the balance.
 */
#include "items/ui_display.h"

#include <algorithm>

#include "core/saturate.h"
#include "platform/debug/state_dump.h"
#include "platform/random/random.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

QUARRY_COMPONENT(UIDisplay);

namespace {
// Coin icons in flight, for the dump.
const bool kDumpRegistered = [] {
  engine::StateDump::Register(40, "coinIcons", [](engine::Json& out) {
    out["coinIcons"] = engine::World::HasCurrent() ? UIDisplay::AllIconsInFlight() : 0;
  });
  return true;
}();

constexpr glm::vec2 kIconSize{96.0f, 96.0f};

// The displays enabled in any world, in the order they were enabled. The
// money on screen asks for them several times a frame; a search would walk
// the whole scene each time.
std::vector<UIDisplay*>& Enabled() {
  static std::vector<UIDisplay*> displays;
  return displays;
}

// Every enabled UIDisplay of the current world (a copy: flights dropped from
// one may destroy others).
std::vector<UIDisplay*> AllDisplays() {
  std::vector<UIDisplay*> out;
  const engine::World& w = engine::CurrentWorld();
  for (UIDisplay* d : Enabled())
    if (&d->gameObject().world() == &w) out.push_back(d);
  return out;
}

}  // namespace

// For a start of 10.0, a total of 0.5 and a current time of 10.26 this gives 0.24. A deadline
// already passed gives 0, not a negative duration.
float RemainingTime(double start, float total) {
  const double left = start + total - engine::CurrentWorld().time().time;
  return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

void UIDisplay::Reflect(engine::TypeBuilder<UIDisplay>& t) {
  (void)kDumpRegistered;
  t.Field("coinSprite", &UIDisplay::coinSprite).Field("icon", &UIDisplay::icon);
}

void UIDisplay::OnEnable() {
  Enabled().push_back(this);
}

void UIDisplay::OnDisable() {
  // The list holds raw pointers, so a display has to leave it before it goes away.
  std::erase(Enabled(), this);
}

void UIDisplay::OnStart() {
  coinSprite = engine::Resources::Load<engine::Sprite>("Sprites/Coin");
}

// The first child is taken as the counter, so the order of the children matters. Without children
// the display's own position serves.
glm::vec3 UIDisplay::CounterPosition() const {
  engine::Transform* counter = transform().GetChild(0);
  return counter ? counter->position() : transform().position();
}

namespace {

bool OnItsWay(const engine::Handle<engine::GameObject>& h) {
  engine::GameObject* o = h.get();
  // A destroyed object lingers until the frame ends, so a pending or hidden one already counts as
  // arrived and its money shows at once. Hiding a parent does not end a flight, as only the
  // object's own flag is read.
  return o && !o->destroyPending() && o->activeSelf();
}
}  // namespace

int UIDisplay::IconsInFlight() const {
  int n = 0;
  for (const Flight& f : flying_)
    if (f.ownIcon && OnItsWay(f.icon)) ++n;
  return n;
}

int UIDisplay::MoneyInFlight() const {
  int sum = 0;
  for (const Flight& f : flying_)
    if (OnItsWay(f.icon)) sum = SaturatingAdd(sum, f.credit);
  return sum;
}

int UIDisplay::AllMoneyInFlight() {
  int sum = 0;
  for (UIDisplay* d : AllDisplays()) sum = SaturatingAdd(sum, d->MoneyInFlight());
  return sum;
}

void UIDisplay::Expect(engine::GameObject& carrier, int amount) {
  if (amount <= 0) return;
  // Entries of vanished objects are swept only when a flight is added; until then OnItsWay leaves
  // them out of the sums.
  std::erase_if(flying_, [](const Flight& f) { return !f.icon; });
  // The false marks an object this display does not own: its credit is held back, but DropFlights
  // leaves it alone. A landing Prop starts its icon and destroys itself in one callback, so the
  // credit passes from item to icon with no frame in between.
  flying_.push_back({engine::Handle<engine::GameObject>(&carrier), amount, false});
}

void UIDisplay::DropFlights() {
  for (const Flight& f : flying_)
    if (engine::GameObject* o = f.icon.get(); o && f.ownIcon) {
      o->SetActive(false);
      engine::Tween::Kill(o->transform());
      engine::Destroy(o);
    }
  // Also forgets the carriers entered by Expect, which fly on without holding money back.
  flying_.clear();
}

void UIDisplay::SettleFlights() {
  DropFlights();
}

void UIDisplay::SettleAllFlights() {
  if (!engine::World::HasCurrent()) return;
  for (UIDisplay* d : AllDisplays()) d->SettleFlights();
}

void UIDisplay::DropAllFlights() {
  for (UIDisplay* d : AllDisplays()) d->DropFlights();
}

int UIDisplay::ShownMoney(int balance) {
  if (!engine::World::HasCurrent()) return balance;
  // A balance of 120 with 50 in flight shows 70. If spending has brought the balance down to 20,
  // the difference of -30 is shown as 0.
  const int shown = SaturatingSub(balance, AllMoneyInFlight());
  return shown < 0 ? 0 : shown;
}

int UIDisplay::AllIconsInFlight() {
  int n = 0;
  for (UIDisplay* d : AllDisplays()) n += d->IconsInFlight();
  return n;
}

void UIDisplay::IconInit(int getMoneyNum, int spawnNum, glm::vec3 spawnPoint, glm::vec3 endPoint,
                         bool startEnlarge, bool endShrink) {
  if (spawnNum <= 0) return;
  engine::World& world = gameObject().world();
  std::erase_if(flying_, [](const Flight& f) { return !f.icon; });

  engine::GameObject* prototype = world.CreateObject("icon");
  auto* rect = prototype->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(kIconSize);
  auto* image = prototype->AddComponent<engine::Image>();
  image->sprite = coinSprite;
  // Flying coins must not catch presses meant for the buttons beneath them.
  image->raycastTarget = false;
  prototype->transform().SetLocalScale(glm::vec3(1.0f));
  // The prototype itself is never shown; it lives until the end of the frame.
  prototype->SetActive(false);
  icon = prototype;

  // Whole-number division: 10 over 3 icons holds back 3 each, and the remaining 1 shows at once. A
  // negative amount holds back nothing.
  const int share = getMoneyNum / spawnNum;
  for (int i = 0; i < spawnNum; ++i) {
    engine::GameObject* clone = world.Instantiate(prototype, &transform(), false);
    clone->SetActive(true);
    clone->transform().SetPosition(spawnPoint);
    flying_.push_back({engine::Handle<engine::GameObject>(clone), getMoneyNum >= 0 ? share : 0});

    // Splits a fixed 1.5 s between scatter (r + 0.5) and flight (1 - r). With r = 0.2 that is 0.7
    // s and 0.8 s, so icons leave the scatter at different moments yet arrive together.
    const float r = engine::Random::Range(-0.25f, 0.25f);
    const float iconMoveTime = 1.0f - r;
    const glm::vec2 c = engine::Random::insideUnitCircle();
    const float d = engine::Random::Range(75.0f, 150.0f);

    engine::Transform& t = clone->transform();
    if (startEnlarge) {
      t.SetLocalScale(glm::vec3(0.0f));
      engine::Tween::LocalScale(t, glm::vec3(1.0f), r + 0.5f);
    }
    engine::Handle<engine::GameObject> h(clone);
    const double start = world.time().time;
    // The scatter point is local to the display, at most 150 units from its origin, wherever
    // spawnPoint lies. Growing in takes equally long, so an icon has its full size when the flight
    // begins.
    engine::Tween::LocalMove(t, glm::vec3(c.x * d, c.y * d, 0.0f), r + 0.5f)
        .OnComplete([h, start, r, iconMoveTime, endPoint, endShrink] {
          if (!h) return;
          engine::Transform& it = h->transform();
          // The scatter ends on a frame boundary; the flight takes what is
          // left so the icon still arrives 1.5 s after the call.
          const float flight = RemainingTime(start, r + 0.5f + iconMoveTime);
          if (endShrink) engine::Tween::Scale(it, glm::vec3(0.0f), flight);
          engine::Tween::Move(it, endPoint, flight).OnComplete([h] {
            if (!h) return;
            // Hiding the icon releases its credit in the frame it arrives. The kill then stops a
            // shrink tween that may still be running on it.
            h->SetActive(false);
            engine::Tween::Kill(h->transform());
            engine::Destroy(h.get());
          });
        });
  }
  engine::Destroy(prototype);
  icon.reset();
}
