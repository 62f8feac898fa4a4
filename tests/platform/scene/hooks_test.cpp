// Hook order and lifecycle of components over frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::Component;
using engine::GameObject;
using testing_support::TestWorld;

namespace {

// Shared by the Recorder instances in these tests: each hook appends "label:hook" and Take()
// drains the list. It is global and so outlives a single test's world, which is why tests that
// read it from creation onwards clear it first.
std::vector<std::string> g_log;

// The label is read when a hook runs, not when the component is made. AddComponent on an active
// object runs create and enable before it returns, so a label set on the result shows up only from
// start onwards.
class Recorder : public Component {
 public:
  std::string label = "r";
  static void Reflect(engine::TypeBuilder<Recorder>& t) { t.Field("label", &Recorder::label); }
  void OnCreate() override { Log("create"); }
  void OnEnable() override { Log("enable"); }
  void OnStart() override { Log("start"); }
  void OnFixedUpdate() override { Log("fixed"); }
  void OnUpdate() override { Log("update"); }
  void OnLateUpdate() override { Log("late"); }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }
  void Log(const char* what) { g_log.push_back(label + ":" + what); }
};

// Only a per-frame hook; used to check that others are not visited.
class UpdateOnly : public Component {
 public:
  int updates = 0;
  void OnUpdate() override { ++updates; }
};

class Spawner : public Component {
 public:
  // Doubles as the run-once guard: while the spawned component lives, the handle tests true and
  // OnUpdate returns early.
  engine::Handle<Recorder> spawned;
  void OnUpdate() override {
    if (spawned) return;
    GameObject* o = gameObject().world().CreateObject("late");
    auto* r = o->AddComponent<Recorder>();
    r->label = "late";
    spawned = r;
  }
};

std::vector<std::string> Take() {
  auto v = std::move(g_log);
  // A moved-from vector is valid but its contents are unspecified, so the clear is what guarantees
  // that the next recording starts empty.
  g_log.clear();
  return v;
}

}  // namespace

TEST(Hooks, OneFrameRunsHooksInOrder) {
  // A frame of 0.02 s matches the fixed step, so each frame here runs exactly one fixed hook.
  TestWorld w(0.02f);
  g_log.clear();
  GameObject* o = w->CreateObject("a");
  o->AddComponent<Recorder>()->label = "a";
  // Creation and enable hooks run at once, under the name the component had then.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r:create", "r:enable"}));
  w.Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:late"}));
  w.Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a:fixed", "a:update", "a:late"}));
}

TEST(Hooks, DestructionHappensAtEndOfFrameChildrenFirst) {
  TestWorld w(0.02f);
  GameObject* parent = w->CreateObject("p");
  parent->AddComponent<Recorder>()->label = "p";
  GameObject* child = w->CreateObject("c", &parent->transform());
  child->AddComponent<Recorder>()->label = "c";
  w.Frame();
  // Drops the creation and first-frame entries, leaving the later checks with only what Destroy
  // causes.
  Take();
  // Handles, because the raw pointers dangle once the frame ends; a handle to a destroyed object
  // tests false and yields null.
  engine::Handle<GameObject> hp(parent), hc(child);
  w->Destroy(parent);
  EXPECT_TRUE(hp) << "still alive until the end of the frame";
  EXPECT_TRUE(Take().empty());
  w.Frame();
  // Destroy only marks the object, so parent and child both get one more full round of hooks.
  // Teardown then finishes the child, disable and destroy, before it touches the parent.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p:fixed", "c:fixed", "p:update", "c:update",
                                              "p:late", "c:late", "c:disable", "c:destroy",
                                              "p:disable", "p:destroy"}));
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_EQ(hp.get(), nullptr);
}

TEST(Hooks, ComponentAddedDuringFrameStartsNextFrame) {
  TestWorld w(0.02f);
  GameObject* o = w->CreateObject("s");
  auto* s = o->AddComponent<Spawner>();
  w.Frame();  // Spawner's update creates "late"
  auto log = Take();
  // Only the hooks that run inside AddComponent appear. Start, and even the late update of the
  // same frame, wait for the next one.
  EXPECT_EQ(log, (std::vector<std::string>{"r:create", "r:enable"}));
  ASSERT_TRUE(s->spawned);
  w.Frame();
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"late:start", "late:fixed", "late:update", "late:late"}));
}

TEST(Hooks, DisabledAndInactiveGetNoPerFrameHooks) {
  TestWorld w(0.02f);
  GameObject* a = w->CreateObject("a");
  auto* ua = a->AddComponent<UpdateOnly>();
  GameObject* parent = w->CreateObject("parent");
  GameObject* b = w->CreateObject("b", &parent->transform());
  auto* ub = b->AddComponent<UpdateOnly>();
  w.Frames(2);
  EXPECT_EQ(ua->updates, 2);
  EXPECT_EQ(ub->updates, 2);
  // Two different ways to be switched off: one component through its own flag, the other through
  // an inactive ancestor. Both counters must stand still at 2 and then resume at 3, with no
  // catching up for the missed frames.
  ua->SetEnabled(false);
  parent->SetActive(false);  // deactivates the child through the hierarchy
  EXPECT_FALSE(b->activeInHierarchy());
  w.Frames(3);
  EXPECT_EQ(ua->updates, 2);
  EXPECT_EQ(ub->updates, 2);
  ua->SetEnabled(true);
  parent->SetActive(true);
  w.Frame();
  EXPECT_EQ(ua->updates, 3);
  EXPECT_EQ(ub->updates, 3);
}

TEST(Hooks, ObjectCreatedInactiveIsCreatedOnFirstActivation) {
  TestWorld w(0.02f);
  g_log.clear();
  GameObject* o = w->CreateObject("x");
  o->SetActive(false);
  // On an inactive object even the create hook is held back, so by the time it runs the label is
  // already "x", unlike the "r:create" of an active object.
  o->AddComponent<Recorder>()->label = "x";
  w.Frame();
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"x:create", "x:enable"}));
  o->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"x:disable"}));
}

TEST(Hooks, TimeScaleZeroStopsScaledTimeAndFixedSteps) {
  TestWorld w(0.02f);
  GameObject* o = w->CreateObject("a");
  o->AddComponent<Recorder>()->label = "a";
  w.Frame();
  Take();
  double before = w->time().time;
  // At scale zero frames go on and updates still run, ten in ten frames, but with a delta of 0, so
  // no scaled time builds up for a fixed step.
  w->time().timeScale = 0.0f;
  w.Frames(10);
  auto log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:fixed"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:update"), 10);
  EXPECT_DOUBLE_EQ(w->time().time, before);
  EXPECT_EQ(w->time().deltaTime, 0.0f);
  // A 0.02 s frame at scale 2 is 0.04 s of scaled time, which holds two fixed steps of 0.02 s.
  w->time().timeScale = 2.0f;
  w.Frame();
  log = Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "a:fixed"), 2);
}

TEST(Hooks, FixedStepsFollowScaledTime) {
  struct Case {
    float dt, scale;
    int frames, expectedSteps;
  };
  // Expected steps are frames * dt * scale / 0.02. The last case adds only 0.005 s per frame, so a
  // step falls due every fourth frame: 20 frames give 0.1 s, or 5 steps.
  for (Case c : {Case{0.02f, 1, 10, 10}, Case{0.01f, 1, 10, 5}, Case{1.0f / 60, 1, 60, 50},
                 Case{0.02f, 5, 4, 20}, Case{0.05f, 0.1f, 20, 5}}) {
    TestWorld w(c.dt);
    w->time().timeScale = c.scale;
    GameObject* o = w->CreateObject("a");
    o->AddComponent<Recorder>()->label = "a";
    g_log.clear();
    w.Frames(c.frames);
    auto log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:fixed"), c.expectedSteps)
        << "dt " << c.dt << " scale " << c.scale;
  }
}

TEST(Hooks, FrameTimeIsCapped) {
  TestWorld w(5.0f);
  w.Frame();
  // Compared with the world's own limit and not a number, so the test holds if that limit is
  // changed.
  EXPECT_FLOAT_EQ(w->time().deltaTime, w->time().maximumDeltaTime);
}

namespace {
class LateSystem : public engine::FrameSystem {
 public:
  explicit LateSystem(engine::World&) {}
  int steps = 0;
  void OnFixedStep(float) override { ++steps; }
};
class Spawning : public engine::FrameSystem {
 public:
  explicit Spawning(engine::World& w) : w_(w) {}
  void OnFixedStep(float) override {
    // Creating another system from inside a phase must not upset the loop.
    for (int i = 0; i < 1; ++i) w_.System<LateSystem>();
  }
  int order() const override { return -1; }

 private:
  engine::World& w_;
};
}  // namespace

TEST(Systems, CreatedDuringAPhaseJoinsSafely) {
  TestWorld w(0.02f);
  w->System<Spawning>();
  w.Frames(3);
  ASSERT_NE(w->FindSystem<LateSystem>(), nullptr);
  // Three frames give three fixed steps. The first creates the system without stepping it, leaving
  // the second and third to count. Spawning asks for it again on every step, and the count of 2
  // shows that this does not start it afresh.
  EXPECT_EQ(w->FindSystem<LateSystem>()->steps, 2) << "joins from the next step";
}

namespace {
class PauseEar : public Component {
 public:
  std::vector<bool> heard;
  void OnAppPause(bool paused) override { heard.push_back(paused); }
};
}  // namespace

TEST(Hooks, PauseReachesComponentsFromCreationWhileActiveAndEnabled) {
  TestWorld w;
  GameObject* o = w->CreateObject("o");
  auto* ear = o->AddComponent<PauseEar>();
  w->BroadcastAppPause(true);  // before its first frame
  EXPECT_EQ(ear->heard, (std::vector<bool>{true}));
  ear->SetEnabled(false);
  // A broadcast sent while the component is disabled is lost, not replayed on enabling: the single
  // false heard at the end comes from the later call.
  w->BroadcastAppPause(false);
  EXPECT_EQ(ear->heard.size(), 1u);
  ear->SetEnabled(true);
  w.Frame();
  w->BroadcastAppPause(false);
  EXPECT_EQ(ear->heard, (std::vector<bool>{true, false}));
}

namespace {
// Does its work only when `input` moved or `done` was changed by someone else.
class Settles : public Component {
 public:
  uint64_t input = 1;
  bool done = false;
  int runs = 0;
  void OnUpdate() override {
    ++runs;
    done = true;
    // Takes each watched address with the value that counts as unchanged; the update is passed by
    // while both still match. `done` must be set before this, since true is the value it is
    // compared with.
    SkipUpdateWhile(&input, input, &done, true);
  }
};
}  // namespace

TEST(Hooks, AnIdleUpdateIsPassedByUntilItsWatchedValuesChange) {
  TestWorld w;
  auto* s = w->CreateObject("o")->AddComponent<Settles>();
  w.Frames(3);
  EXPECT_EQ(s->runs, 1);
  s->input = 2;
  w.Frames(2);
  // Only the first of the two frames runs the hook; that run arms the watch again with input 2, so
  // the second is passed by.
  EXPECT_EQ(s->runs, 2);
  s->done = false;  // written from outside: the hook must see it
  w.Frame();
  EXPECT_EQ(s->runs, 3);
  EXPECT_TRUE(s->done);
  // Only the per-frame hook idles; a disabled one stays off either way.
  s->SetEnabled(false);
  // Changing a watched value does not wake a disabled component, but the change is not lost: the
  // update runs once it is enabled again.
  s->input = 3;
  w.Frame();
  EXPECT_EQ(s->runs, 3);
  s->SetEnabled(true);
  w.Frame();
  EXPECT_EQ(s->runs, 4);
}

namespace {
// Labels in the order update hooks ran. Walk::Frame clears it first, so it holds a single frame.
std::vector<std::string> g_walk;

// Idle until something below its object changes or `busy` is set from outside.
class SubtreeWatcher : public Component {
 public:
  std::string label = "w";
  bool busy = false;
  void OnUpdate() override {
    g_walk.push_back(label);
    busy = false;
    SkipUpdateWhile(&gameObject().subtreeVersion(), gameObject().subtreeVersion(), &busy, false);
  }
};

// Logs its turn and runs `act` once, on the frame it is armed for.
class Actor : public Component {
 public:
  std::string label = "a";
  std::function<void()> act;
  void OnUpdate() override {
    g_walk.push_back(label);
    // The exchange empties `act` before the call, which makes the action run once only.
    if (act) std::exchange(act, nullptr)();
  }
};

// Creation order sets the order of update turns: first, watcher, last. The expected strings rely
// on it, and on the watcher being asleep when the constructor ends.
struct Walk {
  TestWorld w;
  Actor* first;
  SubtreeWatcher* watcher;
  Actor* last;
  Walk() {
    first = w->CreateObject("first")->AddComponent<Actor>();
    first->label = "first";
    watcher = w->CreateObject("watcher")->AddComponent<SubtreeWatcher>();
    last = w->CreateObject("last")->AddComponent<Actor>();
    last->label = "last";
    w.Frames(2);  // the watcher runs once, then idles
  }
  std::string Frame() {
    g_walk.clear();
    w.Frame();
    std::string s;
    for (auto& l : g_walk) s += (s.empty() ? "" : " ") + l;
    return s;
  }
};
}  // namespace

TEST(Hooks, AnIdleSubtreeWatcherWakesWhenItsSubtreeChanges) {
  struct Case {
    const char* name;
    std::function<void(Walk&)> change;
    // Update turns in the frame right after the change, and in the one following it.
    std::string sameFrame, nextFrame;
  };
  const std::vector<Case> cases = {
      {"nothing changes", [](Walk&) {}, "first last", "first last"},
      // Woken by a hook ahead of it: its turn in this walk is still to come.
      {"a child added by an earlier hook",
       [](Walk& k) {
         k.first->act = [&k] { k.w->CreateObject("kid", &k.watcher->gameObject().transform()); };
       },
       "first w last", "first last"},
      // Woken after its turn: it runs in the next walk, in its old place.
      {"a child added by a later hook",
       [](Walk& k) {
         k.last->act = [&k] { k.w->CreateObject("kid", &k.watcher->gameObject().transform()); };
       },
       "first last", "first w last"},
      {"deactivated and activated between frames",
       [](Walk& k) {
         // The object ends up active as before, yet the round trip alone must wake the watcher.
         k.watcher->gameObject().SetActive(false);
         k.watcher->gameObject().SetActive(true);
       },
       "first w last", "first last"},
      {"its flag written from outside", [](Walk& k) { k.watcher->busy = true; }, "first w last",
       "first last"},
      {"a component destroyed ahead of it in the list",
       [](Walk& k) { k.w->Destroy(&k.first->gameObject()); }, "first last", "last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so no armed action or woken watcher carries over into the next.
    Walk k;
    c.change(k);
    EXPECT_EQ(k.Frame(), c.sameFrame);
    EXPECT_EQ(k.Frame(), c.nextFrame);
    // Still wakes after the lists were compacted.
    k.w->CreateObject("kid2", &k.watcher->gameObject().transform());
    // Looking for one letter is enough, as neither "first" nor "last" contains a w.
    EXPECT_NE(k.Frame().find('w'), std::string::npos);
  }
}

TEST(Hooks, ASleepingWatcherMayBeDestroyed) {
  Walk k;
  // Marked for destruction, its subtree changed: it has its last turn.
  k.w->Destroy(&k.watcher->gameObject());
  // Destroying a sleeping watcher wakes it, so it appears once more before it is removed at the
  // end of that frame.
  EXPECT_EQ(k.Frame(), "first w last");
  EXPECT_EQ(k.Frame(), "first last");
  auto* again = k.w->CreateObject("again")->AddComponent<SubtreeWatcher>();
  again->label = "again";
  // A new watcher has nothing armed yet, so it runs in its first frame, after the older
  // components, and idles from the next.
  EXPECT_EQ(k.Frame(), "first last again");
  EXPECT_EQ(k.Frame(), "first last");
}
