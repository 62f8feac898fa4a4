// The base of every component. A component overrides only the hooks it needs;
// the engine detects which ones it overrides and visits it for those alone.
#pragma once

#include <string_view>

#include "platform/scene/handle.h"
#include "platform/scene/reflect.h"
#include "platform/scene/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Entity {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // --- Hooks. Overriding one is what makes the engine call it. ---
  virtual void OnCreate() {}       // on creation (once, when its object is first active)
  virtual void OnEnable() {}       // when enabled
  virtual void OnDisable() {}      // when disabled, deactivated or destroyed
  virtual void OnStart() {}        // on its first frame, before its first per-frame step
  virtual void OnUpdate() {}       // every frame
  virtual void OnFixedUpdate() {}  // every physics step
  virtual void OnLateUpdate() {}   // at the end of every frame
  virtual void OnOverlapBegin(Collider& /*other*/) {}
  virtual void OnOverlapStay(Collider& /*other*/) {}  // once per physics step
  virtual void OnOverlapEnd(Collider& /*other*/) {}
  virtual void OnContact(Collider& /*other*/) {}  // a solid body began touching
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnPostRender() {}  // after the camera has rendered
  virtual void OnDestroy() {}

  // --- Delayed calls and routines, on scaled game time. ---
  // Calls the operation registered under `method` in Reflect after `delay` s.
  void Invoke(std::string_view method, float delay);
  void Invoke(std::function<void()> fn, float delay);
  bool IsInvoking(std::string_view method) const;
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  // Runs the routine now up to its first wait; it then resumes once a frame
  // while this component's object is alive and active.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

 protected:
  // A promise that OnUpdate would change nothing while `*word` still equals
  // `wordValue` and `*flag` still equals `flagValue`: the engine then passes
  // the hook by. Both must live as long as the component; a null `word`
  // withdraws the promise.
  // Watching the object's own subtreeVersion() costs the frame nearly nothing
  // while idle: the component leaves the walk until its subtree changes or
  // the flag is found changed (checked at the start of the frame's walk).
  void SkipUpdateWhile(const uint64_t* word, uint64_t wordValue, const bool* flag, bool flagValue);

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;       // OnCreate ran
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;       // OnStart ran
  bool inStartQueue_ = false;
  bool doomed_ = false;
  bool dead_ = false;  // destruction hooks ran; freed at the end of this frame
  bool idleFlagValue_ = false;
  const uint64_t* idleWord_ = nullptr;
  uint64_t idleWordValue_ = 0;
  const bool* idleFlag_ = nullptr;
  int32_t updateSlot_ = -1;  // index in the world's per-frame hook list
  int32_t sleepSlot_ = -1;   // index in the world's sleepers, while asleep
};

}  // namespace engine

namespace engine {

template <class T>
uint32_t DetectHooks() {
  uint32_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) h |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>)
    h |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
    h |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnAppPause), void (Component::*)(bool)>)
    h |= kHookAppPause;
  if constexpr (!std::is_same_v<decltype(&T::OnPostRender), void (Component::*)()>)
    h |= kHookPostRender;
  if constexpr (!std::is_same_v<decltype(&T::OnOverlapBegin), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::OnOverlapStay), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::OnOverlapEnd), void (Component::*)(Collider&)>)
    h |= kHookOverlap;
  if constexpr (!std::is_same_v<decltype(&T::OnContact), void (Component::*)(Collider&)>)
    h |= kHookContact;
  return h;
}

}  // namespace engine
