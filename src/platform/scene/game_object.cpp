#include "platform/scene/game_object.h"

#include "platform/scene/world.h"

namespace engine {
namespace {
// One clock for every world: a version is never handed out twice, so an
// object made where another died cannot match a value remembered for it.
uint64_t g_subtreeClock = 0;
}  // namespace

GameObject::GameObject(World& world, std::string n)
    : name(std::move(n)), world_(world), transform_(*this), subtreeVersion_(++g_subtreeClock) {}

GameObject::~GameObject() = default;

void GameObject::TouchSubtree() {
  const uint64_t v = ++g_subtreeClock;
  for (Transform* t = &transform_; t; t = t->parent()) t->gameObject().Stamp(v);
}

// Callers touch the object they refresh from (and so its ancestors); the
// objects below whose state flips are stamped here.
void GameObject::RefreshActive(bool parentActive) {
  const bool was = activeInHierarchy_;
  activeInHierarchy_ = parentActive && activeSelf_;
  if (was != activeInHierarchy_) Stamp(++g_subtreeClock);
  for (Transform* c : transform_.children()) c->gameObject().RefreshActive(activeInHierarchy_);
}

void GameObject::WakeSleepers() {
  for (auto& c : components_)
    if (c->sleepSlot_ >= 0) world_.Wake(c.get());
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  bool parentActive =
      transform_.parent() ? transform_.parent()->gameObject().activeInHierarchy_ : true;
  bool before = activeInHierarchy_;
  RefreshActive(parentActive);
  if (before != activeInHierarchy_) TouchSubtree();
  if (!dormant_ && !isTemplate_ && before != activeInHierarchy_)
    world_.ObjectActivationChanged(this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  std::unique_ptr<Component> c = type.create();
  c->owner_ = this;
  c->type_ = &type;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  TouchSubtree();
  if (!dormant_ && !isTemplate_ && activeInHierarchy_) world_.ComponentActivated(raw);
  return raw;
}

}  // namespace engine
