/*
 * Keeps a component's own switches and hands the rest to its world. Enabling reports to the world,
 * while delayed calls and routines are queued in the world's lists under a handle to the
 * component. Cancelling searches those lists for that handle and empties it.
 */
#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace engine {

int CastCache::NewTarget() {
  static int next = 0;
  return next++;
}

Transform& Component::transform() const {
  return owner_->transform();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy() && !owner_->isTemplate() && !owner_->dormant_;
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The new flag is already stored, so an object that is inactive, dormant or a template keeps it
  // without the world being told.
  if (owner_->dormant_ || owner_->isTemplate() || !owner_->activeInHierarchy()) return;
  if (on) {
    owner_->world().ComponentActivated(this);
  } else {
    owner_->world().ComponentDeactivated(this);
  }
}

void Component::SkipUpdateWhile(const uint64_t* word, uint64_t wordValue, const bool* flag,
                                bool flagValue) {
  // A new promise is weighed at the next visit.
  if (sleepSlot_ >= 0) owner_->world().Wake(this);
  idleWord_ = word;
  idleWordValue_ = wordValue;
  idleFlag_ = flag;
  idleFlagValue_ = flagValue;
}

void Component::Invoke(std::string_view method, float delay) {
  World& w = owner_->world();
  // The name is stored unchecked. With game time 12.5 and a delay of 2, the call is due at 14.5.
  w.invocations_.push_back(World::Invocation{Handle<Component>(this), std::string(method), nullptr,
                                             w.time_.time + delay});
}

void Component::Invoke(std::function<void()> fn, float delay) {
  World& w = owner_->world();
  w.invocations_.push_back(
      World::Invocation{Handle<Component>(this), {}, std::move(fn), w.time_.time + delay});
}

bool Component::IsInvoking(std::string_view method) const {
  for (auto& inv : owner_->world().invocations_)
    if (inv.owner == this && inv.method == method) return true;
  return false;
}

void Component::CancelInvoke() {
  for (auto& inv : owner_->world().invocations_)
    if (inv.owner == this) inv.owner.reset();
}

void Component::CancelInvoke(std::string_view method) {
  for (auto& inv : owner_->world().invocations_)
    if (inv.owner == this && inv.method == method) inv.owner.reset();
}

void Component::StartRoutine(Routine routine) {
  // A routine that ended before its first wait has nothing left to resume.
  if (routine.done()) return;
  World& w = owner_->world();
  w.routines_.push_back(
      World::RunningRoutine{Handle<Component>(this), std::move(routine), w.time_.frameCount});
}

void Component::StopAllRoutines() {
  for (auto& r : owner_->world().routines_)
    if (r.owner == this) r.owner.reset();
}

}  // namespace engine
