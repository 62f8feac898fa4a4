/*
 * Keeps the tree of live objects, drives their components through the phases of a frame, and tears
 * them down. Cloned or loaded objects stay dormant until Awaken runs OnCreate and OnEnable and
 * queues OnStart; a component joins the per-frame lists only after OnStart. Destroy just marks and
 * queues its target: RunDestruction later runs the hooks, drops dead entries from the lists and
 * then frees the memory, in that order, because the lists hold raw pointers. Hooks may create or
 * destroy objects at any point, so the loops around them work on handles, copies or a size fixed
 * beforehand.
 */
#include "platform/scene/world.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/log/log.h"
#include "platform/profile/profile.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {
// The world that Current() and the free functions act on. Step and the destructor switch it to
// their own world while they run, so hooks reach the world that called them even when several
// exist.
World* g_current = nullptr;
}  // namespace

World::World() {
  if (!g_current) g_current = this;
}

World::~World() {
  World* previous = g_current;
  g_current = this;
  // Unload everything with its destruction hooks, then the templates, then
  // the systems the components were registered with.
  for (GameObject* r : roots_) {
    if (!r->doomed_) {
      // Queues the root as Destroy would. Roots already marked are skipped because their ids are
      // in the queue.
      r->doomed_ = true;
      r->TouchSubtree();
      doomedObjects_.push_back(r->id());
    }
  }
  RunDestruction();
  // Templates never had creation hooks run, so they are deleted without destruction hooks.
  // DeleteTree deletes the object itself, hence release() to give up the owning pointer first.
  for (auto& t : templates_) DeleteTree(t.release());
  templates_.clear();
  routines_.clear();
  invocations_.clear();
  // The order and snapshot lists hold raw pointers into systems_, so they are emptied before the
  // systems are freed.
  systemOrder_.clear();
  systemSnapshot_.clear();
  systems_.clear();
  g_current = previous == this ? nullptr : previous;
}

World& World::Current() {
  if (!g_current) {
    static World fallback;
    // The constructor already sets g_current the first time; this assignment matters on later
    // calls, when the static world exists but the current one has been cleared.
    g_current = &fallback;
  }
  return *g_current;
}
bool World::HasCurrent() {
  return g_current != nullptr;
}
void World::MakeCurrent() {
  g_current = this;
}

void World::AddSystem(std::type_index key, std::unique_ptr<FrameSystem> sys) {
  FrameSystem* raw = sys.get();
  systems_[key] = std::move(sys);
  // upper_bound puts a new system after those of equal order, so ties run in the order they were
  // added: a second system of order 10 goes behind the first.
  auto pos =
      std::upper_bound(systemOrder_.begin(), systemOrder_.end(), raw,
                       [](FrameSystem* a, FrameSystem* b) { return a->order() < b->order(); });
  systemOrder_.insert(pos, raw);
  systemsChanged_ = true;
}

// ---------------------------------------------------------------- objects --

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto* obj = new GameObject(*this, std::move(name));
  if (parent) {
    obj->transform_.parent_ = parent;
    parent->children_.push_back(&obj->transform_);
    obj->RefreshActive(parent->gameObject().activeInHierarchy_);
    obj->isTemplate_ = parent->gameObject().isTemplate_;
    // A child added under a dormant parent stays dormant too and is awakened along with it.
    obj->dormant_ = parent->gameObject().dormant_;
    obj->TouchSubtree();
  } else {
    RegisterRoot(obj);
  }
  if (!obj->isTemplate_) ++objectCount_;
  return obj;
}

void World::RegisterRoot(GameObject* obj) {
  if (std::find(roots_.begin(), roots_.end(), obj) == roots_.end()) roots_.push_back(obj);
}
void World::UnregisterRoot(GameObject* obj) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), obj), roots_.end());
}

// Copies a tree in two passes. The first creates the objects and components and records old-to-new
// pairs in remap; the second copies the fields, so a reference to something later in the tree
// already finds its copy. The result has had no hooks run, and the caller must pass a non-template
// clone to Awaken.
GameObject* World::CloneTree(const GameObject* source, Transform* parent, RemapTable& remap,
                             bool asTemplate) {
  std::vector<std::pair<Component*, const Component*>> pairs;
  std::function<GameObject*(const GameObject*, Transform*)> rec = [&](const GameObject* src,
                                                                      Transform* p) {
    auto* o = new GameObject(*this, src->name);
    if (!asTemplate) ++objectCount_;
    o->tag = src->tag;
    o->layer = src->layer;
    o->activeSelf_ = src->activeSelf_;
    o->isTemplate_ = asTemplate;
    o->dormant_ = !asTemplate;
    o->transform_.localPosition_ = src->transform_.localPosition_;
    o->transform_.localRotation_ = src->transform_.localRotation_;
    o->transform_.localScale_ = src->transform_.localScale_;
    if (p) {
      o->transform_.parent_ = p;
      p->children_.push_back(&o->transform_);
    } else if (!asTemplate) {
      RegisterRoot(o);
    }
    remap.Add(src->id(), o);
    for (auto& c : src->components_) {
      // Components already destroyed but not yet freed, and types that cannot be created, are left
      // out and get no remap entry.
      if (c->dead_ || !c->type_->create) continue;
      std::unique_ptr<Component> nc = c->type_->create();
      nc->owner_ = o;
      nc->type_ = c->type_;
      nc->enabled_ = c->enabled_;
      remap.Add(c->id(), nc.get());
      pairs.emplace_back(nc.get(), c.get());
      o->components_.push_back(std::move(nc));
    }
    for (Transform* child : src->transform_.children_)
      if (!child->owner_.dead_) rec(&child->owner_, &o->transform_);
    return o;
  };
  GameObject* root = rec(source, parent);
  for (auto& [dst, src] : pairs)
    for (const FieldInfo& f : dst->type_->fields) f.copy(dst, src, remap);
  // Needed after the copy because activeSelf_ and the parent links were written directly, without
  // the work the public setters would do.
  root->RefreshActive(parent ? parent->gameObject().activeInHierarchy_ : true);
  root->TouchSubtree();
  return root;
}

GameObject* World::Instantiate(const GameObject* source, Transform* parent,
                               bool worldPositionStays) {
  if (!source) return nullptr;
  RemapTable remap;
  GameObject* root = CloneTree(source, parent, remap, false);
  // Converts the source's world pose into the new parent's space: a source at x = 5 under an
  // unrotated, unscaled parent at x = 3 gets local x = 2. Scale is not adjusted. Without a parent,
  // the clone keeps the source's local values.
  if (parent && worldPositionStays) {
    root->transform_.localPosition_ = parent->InverseTransformPoint(source->transform_.position());
    root->transform_.localRotation_ =
        glm::inverse(parent->rotation()) * source->transform_.rotation();
    root->transform_.MarkDirty();
  }
  root->name += "(Clone)";
  Awaken(std::vector<GameObject*>{root});
  return root;
}

GameObject* World::Instantiate(const GameObject* source, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
  if (!source) return nullptr;
  RemapTable remap;
  GameObject* root = CloneTree(source, parent, remap, false);
  // Placed before Awaken, so OnCreate and OnEnable see the final pose.
  root->transform_.SetPositionAndRotation(position, rotation);
  root->name += "(Clone)";
  Awaken(std::vector<GameObject*>{root});
  return root;
}

void World::Awaken(const std::vector<GameObject*>& roots) {
  std::vector<Component*> comps;
  std::function<void(GameObject*)> rec = [&](GameObject* o) {
    // Cleared on inactive objects as well, so that a later activation can run their creation
    // hooks; only components of active objects are collected now.
    o->dormant_ = false;
    if (o->activeInHierarchy_)
      for (auto& c : o->components_) comps.push_back(c.get());
    for (Transform* t : o->transform_.children_) rec(&t->owner_);
  };
  for (GameObject* r : roots) {
    r->RefreshActive(r->transform_.parent_ ? r->transform_.parent_->owner_.activeInHierarchy_
                                           : true);
    r->TouchSubtree();
    rec(r);
  }
  // Sorts across all the roots together. A stable sort keeps tree order, parents before children,
  // among equals: orders 0, -5, 0 run as -5, then the first 0, then the second.
  std::stable_sort(comps.begin(), comps.end(), [](Component* a, Component* b) {
    return a->type_->executionOrder < b->type_->executionOrder;
  });
  std::vector<Handle<Component>> handles(comps.begin(), comps.end());
  // Checked again for each component because an earlier hook may have deactivated its object or
  // caused it to be freed.
  for (auto& h : handles)
    if (Component* c = h.get(); c && c->owner_->activeInHierarchy_) ComponentActivated(c);
}

// Brings a component as far along its life as its state allows: OnCreate once, OnEnable at each
// enabling, OnStart queued until it has run. Calling it again is harmless, since the flags skip
// the steps already taken.
void World::ComponentActivated(Component* c) {
  if (c->dead_ || c->owner_->dormant_ || c->owner_->isTemplate_) return;
  Handle<Component> h(c);
  if (!c->created_) {
    // Set before the call, so a hook that toggles activation and comes back here does not run
    // OnCreate twice.
    c->created_ = true;
    // Pause notices reach a component from its creation on, not from its first
    // frame: an application paused during start-up must still be heard.
    if (c->type_->hooks & kHookAppPause) appPause_.items.push_back(c);
    c->OnCreate();
    // OnCreate may deactivate its own object; OnEnable then waits for the next activation.
    if (!h || !c->owner_->activeInHierarchy_) return;
  }
  if (c->enabled_ && !c->enableCalled_) {
    c->enableCalled_ = true;
    c->OnEnable();
    if (!h) return;
  }
  // A component enabled again after its start is not queued, as it is still in the per-frame
  // lists.
  if (c->enableCalled_ && !c->started_) QueueStart(c);
}

void World::ComponentDeactivated(Component* c) {
  // The component stays in its lists; RunHookList passes over it while it is disabled or its
  // object is inactive.
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
}

void World::ObjectActivationChanged(GameObject* obj) {
  std::vector<Handle<Component>> comps;
  std::function<void(GameObject*)> rec = [&](GameObject* o) {
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (Transform* t : o->transform_.children_) rec(&t->owner_);
  };
  rec(obj);
  // The handles are gathered before any hook runs, since a hook may change the tree being walked.
  // Each component is then judged by its state at that moment, not by the state when the walk
  // began.
  for (auto& h : comps) {
    Component* c = h.get();
    if (!c) continue;
    if (c->owner_->activeInHierarchy_) {
      ComponentActivated(c);
    } else {
      ComponentDeactivated(c);
    }
  }
}

void World::QueueStart(Component* c) {
  if (c->inStartQueue_) return;
  c->inStartQueue_ = true;
  startQueue_.push_back(c);
}

void World::AddToLists(Component* c) {
  uint32_t h = c->type_->hooks;
  if (h & kHookUpdate) {
    const size_t i = update_.items.size();
    c->updateSlot_ = static_cast<int32_t>(i);
    update_.items.push_back(c);
    // One awake word covers 64 slots: slot 63 still fits in word 0, while slot 64 finds 1 * 64 <=
    // 64 and appends word 1. Slot 70 is then bit 6 of word 1.
    if (update_.awake.size() * 64 <= i) update_.awake.push_back(0);
    update_.awake[i / 64] |= uint64_t(1) << (i % 64);
  }
  if (h & kHookFixedUpdate) fixedUpdate_.items.push_back(c);
  if (h & kHookLateUpdate) lateUpdate_.items.push_back(c);
  if (h & kHookPostRender) postRender_.items.push_back(c);
}

// Only marks and queues, so pointers to the object hold until RunDestruction. The mark keeps an id
// from being queued twice, and templates are refused because they belong to templates_.
void World::Destroy(GameObject* obj) {
  if (!obj || obj->doomed_ || obj->isTemplate_) return;
  obj->doomed_ = true;
  obj->TouchSubtree();
  doomedObjects_.push_back(obj->id());
}

void World::Destroy(Component* c) {
  if (!c || c->doomed_) return;
  c->doomed_ = true;
  doomedComponents_.push_back(c->id());
}

void World::DestroyAfter(GameObject* obj, float seconds) {
  if (!obj) return;
  // The due time is in scaled time, so the countdown stands still while timeScale is 0. The handle
  // lets the object be destroyed sooner by other means.
  timedDestroys_.push_back(TimedDestroy{Handle<GameObject>(obj), time_.time + seconds});
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // The flag goes on the root because a scene change looks only at roots; the whole tree therefore
  // survives, not just this object.
  obj->transform_.root()->owner_.surviveLoads_ = true;
}

namespace {
// The first active object, depth first from `o`, that `match` accepts;
// inactive objects hide their children.
template <class Match>
GameObject* FirstActive(GameObject* o, const Match& match) {
  if (!o->activeInHierarchy()) return nullptr;
  if (match(*o)) return o;
  for (Transform* t : o->transform().children())
    if (GameObject* f = FirstActive(&t->gameObject(), match)) return f;
  return nullptr;
}
}  // namespace

GameObject* World::Find(std::string_view name) const {
  for (GameObject* r : roots_)
    if (GameObject* f = FirstActive(r, [&](const GameObject& o) { return o.name == name; }))
      return f;
  return nullptr;
}

GameObject* World::FindPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // "/Level/Door/Knob" looks for roots named Level and then for Door/Knob below them. When several
  // roots share the name, the search goes on to the next if the rest of the path is not found.
  // Inactive objects count, unlike in Find.
  for (GameObject* r : roots_) {
    if (r->name != first) continue;
    if (Transform* t = r->transform_.Find(rest)) return &t->owner_;
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (GameObject* r : roots_)
    if (GameObject* f = FirstActive(r, [&](const GameObject& o) { return o.tag == tag; })) return f;
  return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  std::function<void(GameObject*)> rec = [&](GameObject* o) {
    if (!o->activeInHierarchy_) return;
    if (o->tag == tag) out.push_back(o);
    for (Transform* t : o->transform_.children_) rec(&t->owner_);
  };
  for (GameObject* r : roots_) rec(r);
  return out;
}

// ------------------------------------------------------------ frame loop --

namespace {
std::string Demangled(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  // The demangler allocates its result with malloc, so it is freed here; on failure d is null,
  // which free accepts.
  std::free(d);
  if (out.rfind("engine::", 0) == 0) out.erase(0, 8);
  return out;
}

// The profiler's section for one system in one phase of the frame.
int SystemSection(const char* phase, const FrameSystem& s) {
  static std::unordered_map<std::string, int> cache;
  std::string key = std::string(phase) + "/" + Demangled(typeid(s).name());
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache.emplace(key, profile::Section(key)).first->second;
}

// The profiler's section for one component type's hook in one phase.
int HookSection(const char* phase, const TypeInfo& type) {
  // The outer key is the address of the phase text, not its characters, so phase must be a string
  // that lives as long as the program, such as a literal.
  static std::unordered_map<const char*, std::unordered_map<const TypeInfo*, int>> cache;
  auto& byType = cache[phase];
  auto it = byType.find(&type);
  if (it != byType.end()) return it->second;
  return byType.emplace(&type, profile::Section(std::string(phase) + "/" + type.name))
      .first->second;
}
}  // namespace

template <class Call>
void World::RunSystems(const char* phase, Call call) {
  // A phase run from inside another (a system stepping the world) must not
  // have the outer one's list replaced under it: it walks its own copy.
  std::vector<FrameSystem*> own;
  const std::vector<FrameSystem*>* list = &own;
  if (systemWalks_ == 0) {
    list = &Systems();
  } else {
    // Copied from systemOrder_ rather than the snapshot, so a nested run includes systems added
    // since the outer phase began, while the outer walk keeps its list untouched.
    own = systemOrder_;
  }
  ++systemWalks_;
  if (!profile::enabled()) {
    for (FrameSystem* s : *list) call(*s);
  } else {
    for (FrameSystem* s : *list) {
      const int64_t start = profile::Now();
      call(*s);
      profile::Add(SystemSection(phase, *s), profile::Now() - start);
    }
  }
  --systemWalks_;
}

// Runs one frame. The order of phases is relied on: a scene activated here has its components
// started and updated in the same frame, and destruction comes after rendering, so objects
// destroyed during the updates still exist while the frame is drawn.
void World::Step(float realDeltaSeconds) {
  World* previous = g_current;
  g_current = this;
  inFrame_ = true;
  profile::BeginFrame();
  TimeState& t = time_;
  // A long stall is cut to the maximum: with a limit of 0.1, a 2-second gap counts as 0.1.
  // Negative input becomes 0.
  float unscaled = std::clamp(realDeltaSeconds, 0.0f, t.maximumDeltaTime);
  t.unscaledDeltaTime = unscaled;
  t.deltaTime = unscaled * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += unscaled;
  ++t.frameCount;

  {
    QUARRY_PROFILE("frame/input");
    RunSystems("frame/input", [](FrameSystem& s) { s.OnInput(); });
  }
  {
    QUARRY_PROFILE("frame/sceneLoad");
    ActivatePendingScene();
  }
  {
    QUARRY_PROFILE("frame/start");
    RunStarts();
  }
  {
    QUARRY_PROFILE("frame/fixed");
    RunFixedSteps();
  }
  {
    QUARRY_PROFILE("frame/update");
    RunHookList(update_, &Component::OnUpdate, "frame/update", true);
  }
  {
    QUARRY_PROFILE("frame/animate");
    RunSystems("frame/animate", [&t](FrameSystem& s) { s.OnAnimate(t.deltaTime); });
  }
  {
    QUARRY_PROFILE("frame/invokesAndRoutines");
    RunInvokesAndRoutines();
  }
  {
    QUARRY_PROFILE("frame/lateUpdate");
    RunHookList(lateUpdate_, &Component::OnLateUpdate, "frame/lateUpdate");
  }
  {
    QUARRY_PROFILE("frame/render");
    RunSystems("frame/render", [](FrameSystem& s) { s.OnRender(); });
  }
  {
    QUARRY_PROFILE("frame/postRender");
    RunHookList(postRender_, &Component::OnPostRender, "frame/postRender");
  }
  {
    QUARRY_PROFILE("frame/destruction");
    RunDestruction();
  }
  {
    QUARRY_PROFILE("frame/endFrame");
    RunSystems("frame/endFrame", [](FrameSystem& s) { s.OnEndFrame(); });
  }
  profile::EndFrame();
  inFrame_ = false;
  // If no world was current before, this one stays current.
  g_current = previous ? previous : this;
}

// A snapshot, because a system may be created while another one runs (the
// first tween started from a contact callback, say); it joins from the next
// phase. Taken again only after a system was added.
const std::vector<FrameSystem*>& World::Systems() {
  if (systemsChanged_) {
    systemSnapshot_ = systemOrder_;
    systemsChanged_ = false;
  }
  return systemSnapshot_;
}

void World::RunStarts() {
  // OnStart may create more components; they land in the emptied queue and are started by another
  // turn of the loop, within the same frame.
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    std::vector<Handle<Component>> handles(batch.begin(), batch.end());
    for (auto& h : handles) {
      Component* c = h.get();
      if (!c) continue;
      c->inStartQueue_ = false;
      // A component disabled or deactivated since it was queued is dropped. Its queue flag is
      // already clear, so the next activation can queue it again.
      if (c->dead_ || c->started_ || !c->enableCalled_ || !c->owner_->activeInHierarchy_) continue;
      c->started_ = true;
      c->OnStart();
      if (h) AddToLists(c);
    }
  }
}

bool World::Idle(const Component& c) {
  // A component idles while both the word and the flag it watches still hold the values recorded
  // for it. A null word means it does not idle.
  return c.idleWord_ && *c.idleWord_ == c.idleWordValue_ && *c.idleFlag_ == c.idleFlagValue_;
}

// Takes a component out of the update walk by clearing its awake bit. Its position in sleepers_ is
// stored so that Wake can remove it without a search.
void World::Sleep(Component* c) {
  c->sleepSlot_ = static_cast<int32_t>(sleepers_.size());
  sleepers_.push_back(Sleeper{c, c->idleFlag_, c->idleFlagValue_});
  ++c->owner_->sleepers_;
  const auto i = static_cast<size_t>(c->updateSlot_);
  if (c->updateSlot_ >= 0 && i / 64 < update_.awake.size())
    update_.awake[i / 64] &= ~(uint64_t(1) << (i % 64));
}

void World::Wake(Component* c) {
  const auto s = static_cast<size_t>(c->sleepSlot_);
  // Fills the gap with the last sleeper. When c is itself the last, the next line writes s back
  // into its slot, so sleepSlot_ must be set to -1 after that and not before.
  sleepers_[s] = sleepers_.back();
  sleepers_[s].c->sleepSlot_ = static_cast<int32_t>(s);
  sleepers_.pop_back();
  c->sleepSlot_ = -1;
  --c->owner_->sleepers_;
  const auto i = static_cast<size_t>(c->updateSlot_);
  if (c->updateSlot_ >= 0 && i / 64 < update_.awake.size())
    update_.awake[i / 64] |= uint64_t(1) << (i % 64);
}

void World::PollSleepers() {
  // Walks backwards because Wake moves the last entry into slot i, and that entry has been checked
  // already. The flag pointer is kept in the sleeper, so the component is touched only when it
  // wakes.
  for (size_t i = sleepers_.size(); i-- > 0;)
    if (*sleepers_[i].flag != sleepers_[i].value) Wake(sleepers_[i].c);
}

void World::RunHookList(HookList& list, void (Component::*hook)(), const char* phase,
                        bool mayIdle) {
  // The length is fixed up front: entries appended by a hook wait for the next run. Dead entries
  // keep their places until CompactLists, so indices hold during the walk.
  const size_t n = list.items.size();
  if (mayIdle) {
    // The per-frame list: only the awake entries, in list order. A sleeper
    // woken by a hook ahead of it in the walk still runs in this one, as it
    // would have had it never slept.
    PollSleepers();
    const bool timed = profile::enabled();
    for (size_t w = 0; w * 64 < n; ++w) {
      uint64_t done = 0;  // bits of this word visited already
      for (;;) {
        // The word is read afresh each turn, so a bit set by the hook just run is noticed,
        // provided it lies beyond the bits already passed.
        const uint64_t bits = w < list.awake.size() ? list.awake[w] & ~done : 0;
        if (!bits) break;
        const int b = __builtin_ctzll(bits);
        // Marks bit b and those below it as passed: b = 3 gives 16 - 1 = 15, covering bits 0 to 3.
        // A sleeper woken behind the walk therefore waits for the next run.
        done |= b == 63 ? ~uint64_t(0) : (uint64_t(2) << b) - 1;
        const size_t i = w * 64 + size_t(b);
        // A bit at or past n belongs to an entry added during this walk.
        if (i >= n) break;
        Component* c = list.items[i];
        if (!c) continue;
        if (Idle(*c)) {
          // Only components that watch their owner's subtree version go to sleep; other idle ones
          // keep their awake bit and are compared again in each run.
          if (c->idleWord_ == &c->owner_->subtreeVersion_ && !c->dead_) Sleep(c);
          continue;
        }
        if (c->dead_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        if (!timed) {
          (c->*hook)();
          continue;
        }
        const int section = HookSection(phase, *c->type_);
        const int64_t start = profile::Now();
        (c->*hook)();
        profile::Add(section, profile::Now() - start);
      }
    }
    return;
  }
  if (profile::enabled()) {
    for (size_t i = 0; i < n; ++i) {
      Component* c = list.items[i];
      if (!c || c->dead_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
      const int section = HookSection(phase, *c->type_);
      const int64_t start = profile::Now();
      (c->*hook)();
      profile::Add(section, profile::Now() - start);
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    if (!c || c->dead_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
    (c->*hook)();
  }
}

void World::RunFixedSteps() {
  TimeState& t = time_;
  t.fixedAccumulator += t.deltaTime;
  // Runs as many whole steps as fit and carries the rest over: 0.05 s with a step of 0.02 runs two
  // and leaves 0.01. The small tolerance keeps rounding from delaying a step that is due.
  while (t.fixedAccumulator + 1e-6 >= t.fixedDeltaTime) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.inFixedStep = true;
    RunHookList(fixedUpdate_, &Component::OnFixedUpdate, "frame/fixed/hooks");
    RunSystems("frame/fixed", [&t](FrameSystem& s) { s.OnFixedStep(t.fixedDeltaTime); });
    t.inFixedStep = false;
  }
}

void World::RunInvokesAndRoutines() {
  const double now = time_.time + 1e-6;
  // Delayed calls: entries added while running wait for a later frame.
  std::vector<Invocation> due;
  {
    std::vector<Invocation> keep;
    // Splits the calls before making any, so a call that schedules another appends to invocations_
    // without disturbing the loop. Entries whose owner is gone are dropped.
    for (auto& inv : invocations_) {
      if (!inv.owner) continue;
      (inv.due <= now ? due : keep).push_back(std::move(inv));
    }
    invocations_ = std::move(keep);
  }
  for (auto& inv : due) {
    // Looked up again because an earlier call in the batch may have ended the owner.
    Component* c = inv.owner.get();
    if (!c || c->dead_) continue;
    if (inv.fn) {
      inv.fn();
    } else if (const MethodInfo* m = c->type_->Method(inv.method)) {
      m->call(c);
    } else {
      LogLine("no operation named " + inv.method + " on " + c->type_->name);
    }
  }
  // Timed destruction.
  for (size_t i = 0; i < timedDestroys_.size();) {
    if (!timedDestroys_[i].obj) {
      timedDestroys_.erase(timedDestroys_.begin() + long(i));
    } else if (timedDestroys_[i].due <= now) {
      // The pointer is taken first, since erasing the entry also removes the handle it came from.
      GameObject* o = timedDestroys_[i].obj.get();
      timedDestroys_.erase(timedDestroys_.begin() + long(i));
      Destroy(o);
    } else {
      ++i;
    }
  }
  // Routines: each resumes once per frame while its owner is active.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = routines_[i].owner.get();
    // An inactive owner ends the routine for good; it does not pause it until the object is active
    // again.
    if (!c || c->dead_ || !c->owner_->activeInHierarchy_) {
      routines_[i].owner.reset();
      continue;
    }
    if (routines_[i].startFrame == time_.frameCount) continue;  // waits count from the next frame
    // Moved out while it runs, because the body may start another routine and make routines_
    // reallocate. The entry is reached by index again afterwards, and a routine whose owner has
    // gone meanwhile is not put back.
    Routine r = std::move(routines_[i].routine);
    bool alive = r.Tick(time_.deltaTime);
    if (alive && routines_[i].owner)
      routines_[i].routine = std::move(r);
    else
      routines_[i].owner.reset();
  }
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(),
                     [](const RunningRoutine& r) { return !r.owner || r.routine.done(); }),
      routines_.end());
}

void World::BroadcastAppPause(bool paused) {
  applicationPaused_ = paused;
  // Components added by a notice are not told of this one.
  const size_t n = appPause_.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = appPause_.items[i];
    if (!c || c->dead_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
    c->OnAppPause(paused);
  }
}

// ----------------------------------------------------------- destruction --

void World::RunDestroyHooks(GameObject* obj) {
  if (obj->dead_) return;
  // Set before the hooks, so a second visit to the object returns at once. The children's hooks
  // run before those of the object's own components.
  obj->dead_ = true;
  std::vector<Transform*> kids = obj->transform_.children_;
  for (Transform* k : kids) RunDestroyHooks(&k->owner_);
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    if (c->dead_) continue;
    if (c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
    if (c->created_) c->OnDestroy();
    c->dead_ = true;
    // Leaves sleepers_ now, as a pointer left there would outlive the component.
    if (c->sleepSlot_ >= 0) Wake(c);
  }
  obj->TouchSubtree();
}

void World::DeleteTree(GameObject* obj) {
  // A copy, because each deleted child detaches itself from this list during the loop.
  std::vector<Transform*> kids = obj->transform_.children_;
  for (Transform* k : kids) DeleteTree(&k->owner_);
  obj->components_.clear();
  if (obj->transform_.parent_) {
    obj->transform_.Detach();
  } else if (!obj->isTemplate_) {
    UnregisterRoot(obj);
  }
  if (!obj->isTemplate_) --objectCount_;
  delete obj;
}

// Must run after the destruction hooks and before anything is freed, since it reads dead_ through
// the listed pointers.
void World::CompactLists() {
  auto compact = [](HookList& l) {
    l.items.erase(
        std::remove_if(l.items.begin(), l.items.end(), [](Component* c) { return c->dead_; }),
        l.items.end());
  };
  {
    // The per-frame list keeps each entry's index in it and the awake bits:
    // both change only from the first entry removed on.
    auto& items = update_.items;
    const auto first =
        std::find_if(items.begin(), items.end(), [](Component* c) { return c->dead_; });
    if (first != items.end()) {
      size_t kept = size_t(first - items.begin());
      // Entries before the first dead one keep their slots and bits: if slot 70 is the first dead,
      // slots 0 to 69 are left alone and the old slot 71, if alive, becomes 70.
      const size_t from = kept;
      for (size_t i = kept; i < items.size(); ++i)
        if (!items[i]->dead_) items[kept++] = items[i];
      items.resize(kept);
      // Rounds up to whole words: 64 entries need one, 65 need two, none need zero.
      update_.awake.resize((kept + 63) / 64);
      for (size_t i = from; i < kept; ++i) {
        Component* c = items[i];
        c->updateSlot_ = static_cast<int32_t>(i);
        const uint64_t bit = uint64_t(1) << (i % 64);
        // The bit is rebuilt from sleepSlot_ because the old bit at this position belonged to
        // another component.
        if (c->sleepSlot_ < 0) {
          update_.awake[i / 64] |= bit;
        } else {
          update_.awake[i / 64] &= ~bit;
        }
      }
      // Bits past the end stay clear, for the entries appended later.
      if (kept % 64) update_.awake.back() &= (uint64_t(1) << (kept % 64)) - 1;
    }
  }
  compact(fixedUpdate_);
  compact(lateUpdate_);
  compact(appPause_);
  compact(postRender_);
  // RunStarts reads the ids of the queued components to make its handles, so a freed one must not
  // remain here.
  startQueue_.erase(
      std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return c->dead_; }),
      startQueue_.end());
}

void World::RunDestruction() {
  // A destruction hook may destroy further objects; these join the emptied queues and are handled
  // by another pass until nothing is left.
  while (!doomedObjects_.empty() || !doomedComponents_.empty()) {
    std::vector<EntityId> objIds, compIds;
    objIds.swap(doomedObjects_);
    compIds.swap(doomedComponents_);
    for (EntityId id : compIds) {
      auto* c = static_cast<Component*>(entity_table::Lookup(id));
      if (!c || c->dead_) continue;
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
      if (c->created_) c->OnDestroy();
      c->dead_ = true;
      if (c->sleepSlot_ >= 0) Wake(c);
      c->owner_->TouchSubtree();
    }
    for (EntityId id : objIds)
      if (auto* o = static_cast<GameObject*>(entity_table::Lookup(id))) RunDestroyHooks(o);
    CompactLists();
    for (EntityId id : compIds) {
      // Looked up by id once more, as the pointer may no longer be valid after the hooks. Erasing
      // the owning pointer is what frees the component.
      auto* c = static_cast<Component*>(entity_table::Lookup(id));
      if (!c) continue;
      auto& v = c->owner_->components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    }
    // An object whose doomed ancestor was deleted first is gone already; its id then finds nothing
    // and is skipped.
    for (EntityId id : objIds)
      if (auto* o = static_cast<GameObject*>(entity_table::Lookup(id))) DeleteTree(o);
  }
}

// ---------------------------------------------------------------- scenes --

std::string World::sceneName(int index) const {
  auto list = Resources::LoadJson("Scenes/scenes.json");
  if (!list || !list->is_array() || index < 0 || index >= int(list->size()) ||
      !(*list)[size_t(index)].is_string())
    return {};
  return (*list)[size_t(index)].get<std::string>();
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(int index) {
  auto load = std::make_shared<SceneLoad>();
  load->index_ = index;
  // Replaces a request still waiting, so only the latest one is activated.
  pendingLoad_ = load;
  return load;
}

void World::LoadScene(int index) {
  LoadSceneAsync(index);
}

void World::ActivatePendingScene() {
  if (!pendingLoad_) return;
  auto load = pendingLoad_;
  // The first three calls just raise progress to 0.3, 0.6 and 0.9. The swap comes on the fourth at
  // the earliest, and a load held back by allowSceneActivation waits at 0.9.
  if (load->stage_ < 3) {
    ++load->stage_;
    load->progress_ = 0.3f * float(load->stage_);
    return;
  }
  if (!load->allowSceneActivation) return;
  // Cleared before any hook runs, so a LoadScene call made by a hook during the change is kept as
  // the next request.
  pendingLoad_.reset();
  for (GameObject* r : roots_) {
    if (!r->surviveLoads_ && !r->doomed_) {
      r->doomed_ = true;
      r->TouchSubtree();
      doomedObjects_.push_back(r->id());
    }
  }
  // The old scene is destroyed in full before the new one is built, so the two do not overlap.
  RunDestruction();
  InstantiateScene(load->index_);
  load->progress_ = 1.0f;
  load->done_ = true;
}

void World::InstantiateScene(int index) {
  activeScene_ = index;
  std::string name = sceneName(index);
  auto data = name.empty() ? std::nullopt : Resources::LoadJson("Scenes/" + name + ".json");
  if (!data) {
    LogLine("scene " + std::to_string(index) + " not found");
    return;
  }
  std::vector<GameObject*> built;
  // A path's first name picks a root among those just built; failing that, the whole world is
  // searched, which can reach objects that survived the load. It captures built by reference, so
  // it depends on the deferred reads running after the build loop.
  ReadContext ctx([&](const std::string& path) -> GameObject* {
    std::string_view p = path;
    size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    for (GameObject* r : built)
      if (r->name == first)
        if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
    return FindPath(path);
  });
  ctx.source = "Scenes/" + name + ".json";
  // The file may be an object holding an "objects" list or the bare list itself. All the roots
  // share one context, so the object limit covers the whole scene.
  const Json& objects = data->contains("objects") ? (*data)["objects"] : *data;
  if (objects.is_array())
    for (const Json& o : objects)
      if (GameObject* obj = BuildFromJson(o, nullptr, ctx, false, "Object")) built.push_back(obj);
  ctx.RunDeferred();
  // The roots are awakened together, after references are resolved, so execution order applies
  // across the scene and not root by root.
  Awaken(built);
}

// -------------------------------------------------------- free functions --

GameObject* Instantiate(const GameObject* source, Transform* parent) {
  // Acts on the current world, which during a frame is the one being stepped.
  return World::Current().Instantiate(source, parent);
}
void Destroy(GameObject* obj) {
  World::Current().Destroy(obj);
}
void Destroy(Component* c) {
  World::Current().Destroy(c);
}
GameObject* Find(std::string_view name) {
  return World::Current().Find(name);
}

}  // namespace engine
