#include "platform/scene/game_object.h"

#include "platform/scene/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string n)
    : name(std::move(n)), world_(world), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActive(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (Transform* c : transform_.children()) c->gameObject().RefreshActive(activeInHierarchy_);
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  bool parentActive =
      transform_.parent() ? transform_.parent()->gameObject().activeInHierarchy_ : true;
  bool before = activeInHierarchy_;
  RefreshActive(parentActive);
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
  if (!dormant_ && !isTemplate_ && activeInHierarchy_) world_.ComponentActivated(raw);
  return raw;
}

}  // namespace engine
