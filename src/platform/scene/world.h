// The world: every scene object, the frame loop, destruction, cloning and scene
// loading. One world is current at a time; the free functions below act on it.
//
// One frame (World::Step), in this order:
//   input; first-frame hooks of new components; zero or more fixed steps
//   (per-step hooks, simulation, overlap and contact callbacks); per-frame
//   hooks; tweens, delayed calls and resumable routines; end-of-frame hooks;
//   rendering and post-render hooks; deferred destruction.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace engine {

// An engine facility that runs at fixed points of the frame (physics, tweens,
// rendering). Systems are created on first use by World::System<T>().
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void OnInput() {}
  virtual void OnFixedStep(float /*dt*/) {}  // after the per-step hooks
  virtual void OnAnimate(float /*dt*/) {}    // after the per-frame hooks
  virtual void OnRender() {}
  virtual void OnEndFrame() {}  // after deferred destruction
  // Systems run in ascending order within each phase.
  virtual int order() const { return 0; }
};

// A scene being loaded by number: progress, and a switch that holds it just
// before activation.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class World;
  int index_ = 0;
  int stage_ = 0;
  float progress_ = 0.0f;
  bool done_ = false;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static bool HasCurrent();
  void MakeCurrent();

  // --- Objects ---
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Clones `source` (a template or a live object): whole tree, fields copied,
  // references inside the source remapped, "(Clone)" appended to the root's
  // name, creation hooks run at once.
  GameObject* Instantiate(const GameObject* source, Transform* parent = nullptr,
                          bool worldPositionStays = false);
  GameObject* Instantiate(const GameObject* source, glm::vec3 position, glm::quat rotation,
                          Transform* parent = nullptr);
  void Destroy(GameObject* obj);  // at the end of the frame, children first
  void Destroy(Component* c);
  void DestroyAfter(GameObject* obj, float seconds);
  void DontDestroyOnLoad(GameObject* obj);

  // First active object with that name (tree order), or nullptr.
  GameObject* Find(std::string_view name) const;
  // An object by a path from a root ("UICanvas/Panel/Button"), inactive ones included.
  GameObject* FindPath(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindComponent() const {
    for (GameObject* r : roots_)
      if (auto* c = r->GetComponentInChildren<T>()) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> out;
    for (GameObject* r : roots_) {
      auto v = r->GetComponentsInChildren<T>();
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objectCount_; }

  // --- Templates and prefab data ---
  // A template loaded from "assets/<path>.json" (cached), or nullptr.
  // One prefab or scene file builds at most this many objects (ours: a few
  // hundred); the rest of a larger one is left out, as a nested prefab that
  // multiplies itself would fill the memory.
  static constexpr std::size_t kMaxObjectsPerFile = 50000;
  GameObject* LoadTemplate(const std::string& path);
  // Builds live objects from a prefab-format JSON object (tests, tools).
  GameObject* SpawnFromJson(const Json& data, Transform* parent = nullptr);

  // --- Scenes ---
  // Scene numbers index assets/Scenes/scenes.json.
  std::shared_ptr<SceneLoad> LoadSceneAsync(int index);
  void LoadScene(int index);  // activates at the start of the next frame
  int activeSceneIndex() const { return activeScene_; }
  std::string sceneName(int index) const;

  // --- Frame loop ---
  void Step(float realDeltaSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // Tells every component with the hook that the application paused or resumed.
  void BroadcastAppPause(bool paused);
  // Between a pause and the next resume; the main loop steps no frames then,
  // so no game time passes.
  bool applicationPaused() const { return applicationPaused_; }

  template <class S>
  S& System() {
    auto it = systems_.find(std::type_index(typeid(S)));
    if (it != systems_.end()) return *static_cast<S*>(it->second.get());
    auto sys = std::make_unique<S>(*this);
    S& ref = *sys;
    AddSystem(std::type_index(typeid(S)), std::move(sys));
    return ref;
  }
  template <class S>
  S* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(S)));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct Invocation {
    Handle<Component> owner;
    std::string method;
    std::function<void()> fn;
    double due;
  };
  struct RunningRoutine {
    Handle<Component> owner;
    Routine routine;
    int64_t startFrame = 0;  // it already ran its first slice in that frame
  };
  struct HookList {
    std::vector<Component*> items;
    // Per-frame list only: bit i is clear while items[i] sleeps.
    std::vector<uint64_t> awake;
    bool dirty = false;
  };
  // An idle component out of the per-frame walk until its object's subtree
  // version moves (GameObject::Stamp) or its flag changes.
  struct Sleeper {
    Component* c;
    const bool* flag;
    bool value;
  };

  void AddSystem(std::type_index key, std::unique_ptr<FrameSystem> sys);
  // The systems a phase walks: a snapshot of `systemOrder_` taken when the
  // phase begins (kept while no system is added).
  const std::vector<FrameSystem*>& Systems();
  void RegisterRoot(GameObject* obj);
  void UnregisterRoot(GameObject* obj);
  void ComponentActivated(Component* c);    // OnCreate/OnEnable as needed
  void ComponentDeactivated(Component* c);  // OnDisable as needed
  void ObjectActivationChanged(GameObject* obj);
  void QueueStart(Component* c);
  void RunStarts();
  void RunFixedSteps();
  // The component promised its hook would do nothing now (SkipUpdateWhile).
  static bool Idle(const Component& c);
  // `mayIdle`: components may have their hook passed by (SkipUpdateWhile).
  void RunHookList(HookList& list, void (Component::*hook)(), const char* phase,
                   bool mayIdle = false);
  template <class Call>
  void RunSystems(const char* phase, Call call);
  void Sleep(Component* c);
  void Wake(Component* c);
  // Wakes the sleepers whose flag no longer holds its promised value.
  void PollSleepers();
  void RunInvokesAndRoutines();
  void RunDestruction();
  void ActivatePendingScene();
  void InstantiateScene(int index);
  void AddToLists(Component* c);
  void RunDestroyHooks(GameObject* obj);
  void DeleteTree(GameObject* obj);
  void CompactLists();
  // Dormant building: objects built during a load get their hooks only when
  // the whole tree is complete.
  GameObject* CloneTree(const GameObject* source, Transform* parent, RemapTable& remap,
                        bool asTemplate);
  void Awaken(const std::vector<GameObject*>& roots);
  // Prefab data (prefab.cpp).
  bool MayBuild(ReadContext& ctx, std::size_t objects);
  GameObject* BuildFromJson(const Json& data, Transform* parent, ReadContext& ctx, bool asTemplate,
                            const std::string& defaultName);
  void ApplyObjectJson(GameObject* obj, const Json& data, ReadContext& ctx, bool asTemplate);
  void ApplyComponentsJson(GameObject* obj, const Json& list, ReadContext& ctx);

  TimeState time_;
  std::vector<GameObject*> roots_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::unordered_map<std::string, GameObject*> templateCache_;
  size_t objectCount_ = 0;

  std::vector<Component*> startQueue_;
  HookList update_, fixedUpdate_, lateUpdate_, appPause_, postRender_;
  std::vector<Sleeper> sleepers_;
  bool applicationPaused_ = false;
  std::vector<Invocation> invocations_;
  std::vector<RunningRoutine> routines_;
  std::vector<EntityId> doomedObjects_;
  std::vector<EntityId> doomedComponents_;
  struct TimedDestroy {
    Handle<GameObject> obj;
    double due;
  };
  std::vector<TimedDestroy> timedDestroys_;

  std::unordered_map<std::type_index, std::unique_ptr<FrameSystem>> systems_;
  std::vector<FrameSystem*> systemOrder_;
  std::vector<FrameSystem*> systemSnapshot_;
  bool systemsChanged_ = true;
  int systemWalks_ = 0;  // phases walking systemSnapshot_ right now

  std::shared_ptr<SceneLoad> pendingLoad_;
  int activeScene_ = -1;
  bool inFrame_ = false;
};

// --- Free functions on the current world ---
inline World& CurrentWorld() {
  return World::Current();
}
GameObject* Instantiate(const GameObject* source, Transform* parent = nullptr);
void Destroy(GameObject* obj);
void Destroy(Component* c);
GameObject* Find(std::string_view name);

}  // namespace engine
