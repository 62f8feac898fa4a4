// Cloning, finding, handles, delayed calls and routines.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using testing_support::TestWorld;

namespace {

// Checks the scene's object layer: clones, searches, handles, delayed calls, routines, transforms,
// timed destruction and version counters. Link serves most of the tests: its reflected fields show
// what a clone copies and remaps, its registered method is what Invoke calls by name, and it owns
// most of the routines. Objects are made through a TestWorld, and delayed calls, resumed routines
// and removals happen only as the test runs frames. The version tests compare counters before and
// after a change, since other code relies on them to know when a kept answer is out of date.
class Link : public Component {
 public:
  int value = 0;
  std::vector<int> list;
  Handle<GameObject> target;
  Handle<Link> peer;
  int creations = 0;  // not a field: a clone starts from the default
  static void Reflect(engine::TypeBuilder<Link>& t) {
    t.Field("value", &Link::value).Field("list", &Link::list).Field("target", &Link::target);
    t.Field("peer", &Link::peer);
    // Invoke and CancelInvoke are given only this string, so the method has to be registered under
    // the same name.
    t.Method("Bump", &Link::Bump);
  }
  void OnCreate() override { ++creations; }
  void Bump() { ++value; }
};
QUARRY_COMPONENT(Link);

}  // namespace

TEST(Clone, CopiesTreeRemapsInsideReferencesAndNamesRoot) {
  TestWorld w;
  GameObject* outside = w->CreateObject("outside");
  GameObject* root = w->CreateObject("Crate");
  root->tag = "Box";
  root->layer = 6;
  GameObject* lid = w->CreateObject("Lid", &root->transform());
  lid->transform().SetLocalPosition({0, 2, 0});
  auto* rl = root->AddComponent<Link>();
  auto* ll = lid->AddComponent<Link>();
  rl->value = 7;
  rl->list = {1, 2, 3};
  rl->target = lid;      // inside: must be remapped
  rl->peer = ll;         // inside component: remapped
  ll->target = outside;  // outside: kept
  ll->SetEnabled(false);

  GameObject* copy = w->Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Crate(Clone)");
  EXPECT_EQ(copy->tag, "Box");
  EXPECT_EQ(copy->layer, 6);
  ASSERT_EQ(copy->transform().childCount(), 1);
  GameObject* copyLid = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copyLid->name, "Lid") << "only the root gets the suffix";
  EXPECT_EQ(copyLid->transform().localPosition(), glm::vec3(0, 2, 0));

  auto* cl = copy->GetComponent<Link>();
  auto* cll = copyLid->GetComponent<Link>();
  ASSERT_TRUE(cl && cll);
  EXPECT_EQ(cl->value, 7);
  EXPECT_EQ(cl->list, (std::vector<int>{1, 2, 3}));
  // Had the handle been copied as it was, the clone would point at the lid of the original.
  EXPECT_EQ(cl->target.get(), copyLid);
  EXPECT_EQ(cl->peer.get(), cll);
  EXPECT_EQ(cll->target.get(), outside);
  EXPECT_FALSE(cll->enabled());
  // The source counted one creation too. Had the number been copied, the clone's own OnCreate
  // would have made it 2.
  EXPECT_EQ(cl->creations, 1) << "creation hooks ran at once";
  EXPECT_EQ(cll->creations, 1) << "creation runs even for a disabled component";
}

TEST(Find, ByNameTagAndPath) {
  TestWorld w;
  GameObject* ui = w->CreateObject("UICanvas");
  GameObject* panel = w->CreateObject("Panel", &ui->transform());
  GameObject* button = w->CreateObject("Button", &panel->transform());
  button->tag = "Player";
  GameObject* hidden = w->CreateObject("Hidden");
  hidden->tag = "Player";
  hidden->SetActive(false);

  EXPECT_EQ(w->Find("Button"), button);
  EXPECT_EQ(w->Find("Hidden"), nullptr) << "find by name sees active objects only";
  EXPECT_EQ(w->FindWithTag("Player"), button);
  // Two objects carry the tag, but the inactive one is left out, so one remains.
  EXPECT_EQ(w->FindAllWithTag("Player").size(), 1u);
  EXPECT_EQ(w->FindPath("UICanvas/Panel/Button"), button);
  EXPECT_EQ(w->FindPath("Hidden"), hidden) << "paths reach inactive objects";
  EXPECT_EQ(w->FindPath("UICanvas/Nope"), nullptr);
  // A path given to the world begins with a root's name, while one given to a transform begins
  // with a child of it.
  EXPECT_EQ(ui->transform().Find("Panel/Button"), &button->transform());
}

TEST(Handles, ReadEmptyFromTheEndOfTheFrameOfDestruction) {
  TestWorld w;
  GameObject* o = w->CreateObject("o");
  auto* l = o->AddComponent<Link>();
  Handle<GameObject> ho(o);
  Handle<Link> hl(l);
  Handle<Component> hc = hl;
  w->Destroy(o);
  EXPECT_TRUE(ho && hl && hc);
  EXPECT_TRUE(o->destroyPending());
  w.Frame();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hl);
  EXPECT_FALSE(hc);
  EXPECT_EQ(hl.get(), nullptr);
  // A new object may reuse the slot; the old handle must not see it.
  GameObject* n = w->CreateObject("n");
  // The new object gets a Link as well, so the component handles are also tried against a new
  // component of the same type.
  n->AddComponent<Link>();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hl);
  // The handle typed by the base class is stale too, and narrowing it back to Link must not lead
  // to the new component.
  EXPECT_EQ(hc.As<Link>().get(), nullptr);
}

TEST(Handles, DestroyedComponentAloneLeavesObject) {
  TestWorld w;
  GameObject* o = w->CreateObject("o");
  auto* l = o->AddComponent<Link>();
  Handle<Link> hl(l);
  w->Destroy(l);
  w.Frame();
  EXPECT_FALSE(hl);
  EXPECT_EQ(o->GetComponent<Link>(), nullptr);
  // Only the component went; its object can still be found by name.
  EXPECT_EQ(w->Find("o"), o);
}

TEST(Invoke, CallsOperationByNameAfterDelayOfScaledTime) {
  TestWorld w(0.1f);
  GameObject* o = w->CreateObject("o");
  auto* l = o->AddComponent<Link>();
  l->Invoke("Bump", 0.6f);
  EXPECT_TRUE(l->IsInvoking("Bump"));
  // Five frames of 0.1 s reach 0.5 s, short of the 0.6 s delay. The sixth reaches it and makes the
  // call.
  w.Frames(5);
  EXPECT_EQ(l->value, 0);
  w.Frame();
  EXPECT_EQ(l->value, 1);
  EXPECT_FALSE(l->IsInvoking("Bump"));
  l->Invoke("Bump", 0.1f);
  w->time().timeScale = 0;
  w.Frames(5);
  EXPECT_EQ(l->value, 1) << "time scale 0 freezes delayed calls";
  // The call is still pending here, as no scaled time has passed. Without the cancel, the two
  // frames below would add 0.2 s and run it.
  l->CancelInvoke("Bump");
  w->time().timeScale = 1;
  w.Frames(2);
  EXPECT_EQ(l->value, 1);
}

TEST(Invoke, DestroyedOwnerNeverRuns) {
  TestWorld w(0.1f);
  GameObject* o = w->CreateObject("o");
  auto* l = o->AddComponent<Link>();
  int ran = 0;
  l->Invoke([&] { ++ran; }, 0.2f);
  // The call is due at 0.2 s, in the second frame, but its owner is removed at the end of the
  // first.
  w->Destroy(o);
  w.Frames(5);
  EXPECT_EQ(ran, 0);
}

namespace {
// Adds one at the start of each of three rounds and one after the last wait, so a finished run
// leaves 4. The coroutine keeps only the pointer, so the int must outlive it.
engine::Routine Count(int* n, float gap) {
  for (int i = 0; i < 3; ++i) {
    ++*n;
    co_await engine::WaitSeconds{gap};
  }
  ++*n;
}
// This loop has no end of its own: it runs until its component's routines are stopped or its
// object is deactivated or destroyed.
engine::Routine EveryFrame(int* n) {
  for (;;) {
    ++*n;
    co_await engine::NextFrame{};
  }
}
}  // namespace

TEST(Routines, ResumeOncePerFrameAndStopWithTheirObject) {
  TestWorld w(0.1f);
  GameObject* o = w->CreateObject("o");
  auto* l = o->AddComponent<Link>();
  int waits = 0, frames = 0;
  l->StartRoutine(Count(&waits, 0.25f));
  l->StartRoutine(EveryFrame(&frames));
  EXPECT_EQ(waits, 1) << "runs to its first wait at once";
  EXPECT_EQ(frames, 1);
  w.Frames(3);
  EXPECT_EQ(frames, 4);
  // The first 0.25 s wait ends in the third 0.1 s frame, so one resume has been added to the slice
  // run at the start.
  EXPECT_EQ(waits, 2);
  w.Frames(10);
  // Ten more frames are long enough for the two waits that are left, and the count stays at 4 once
  // the routine has finished.
  EXPECT_EQ(waits, 4);
  o->SetActive(false);
  w.Frames(2);
  // Taken while the object is inactive, so the last check shows that activating it again does not
  // bring the routine back.
  int stopped = frames;
  o->SetActive(true);
  w.Frames(2);
  EXPECT_EQ(frames, stopped) << "deactivation ends routines";
}

TEST(Transform, WorldAndLocalPosesAgree) {
  TestWorld w;
  GameObject* a = w->CreateObject("a");
  GameObject* b = w->CreateObject("b", &a->transform());
  a->transform().SetLocalPosition({1, 2, 3});
  a->transform().SetLocalEulerAngles({0, 90, 0});
  a->transform().SetLocalScale({2, 2, 2});
  b->transform().SetLocalPosition({1, 0, 0});
  // The child's local (1, 0, 0) is doubled by the parent's scale to (2, 0, 0), turned to (0, 0,
  // -2), and moved by (1, 2, 3) to give (1, 2, 1).
  glm::vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 1, 1e-5);  // +x turned by 90 degrees about y points to -z
  uint32_t v = b->transform().version();
  // SetPosition takes a world position, so the parent's pose has to be undone. The offset (4, 3,
  // 2) from the parent, turned back by 90 degrees and halved, becomes the local position (-1, 1.5,
  // 2).
  b->transform().SetPosition({5, 5, 5});
  EXPECT_GT(b->transform().version(), v);
  glm::vec3 q = b->transform().position();
  EXPECT_NEAR(q.x, 5, 1e-4);
  EXPECT_NEAR(q.y, 5, 1e-4);
  EXPECT_NEAR(q.z, 5, 1e-4);
  // Re-parenting keeps the world pose.
  b->transform().SetParent(nullptr);
  EXPECT_NEAR(b->transform().position().x, 5, 1e-4);
  // The child's own scale was 1 and the 2 came from its parent, so its local scale has to take
  // that over when it is detached.
  EXPECT_NEAR(b->transform().lossyScale().x, 2, 1e-4);
}

TEST(Transform, EulerRoundTrip) {
  for (glm::vec3 e : {glm::vec3(0, 0, 0), glm::vec3(30, 45, 60), glm::vec3(10, 270, 5),
                      glm::vec3(350, 10, 180), glm::vec3(0, 180, 0)}) {
    glm::quat q = engine::QuatFromEuler(e);
    glm::quat r = engine::QuatFromEuler(engine::EulerFromQuat(q));
    // Different angles can describe the same rotation, so the quaternions are compared and not the
    // angles. q and -q are also one rotation, hence the absolute value; for unit quaternions it is
    // 1 when the rotations agree.
    EXPECT_NEAR(std::abs(glm::dot(q, r)), 1.0f, 1e-5) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Transform, SiblingOrder) {
  TestWorld w;
  GameObject* p = w->CreateObject("p");
  GameObject* a = w->CreateObject("a", &p->transform());
  GameObject* b = w->CreateObject("b", &p->transform());
  b->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &b->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  b->transform().SetAsLastSibling();
  EXPECT_EQ(p->transform().GetChild(1), &b->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 0);
  // An index past the last child gives null.
  EXPECT_EQ(p->transform().GetChild(5), nullptr);
}

namespace {
// Notes the frame number at each slice of its routine. The routine starts inside OnStart, during a
// frame, and not between frames as in the other routine tests.
class StartsRoutine : public Component {
 public:
  std::vector<int64_t> resumedAt;
  void OnStart() override { StartRoutine(Run()); }
  engine::Routine Run() {
    resumedAt.push_back(engine::Time::frameCount());
    co_await engine::NextFrame{};
    resumedAt.push_back(engine::Time::frameCount());
    co_await engine::WaitSeconds{0.3f};
    resumedAt.push_back(engine::Time::frameCount());
  }
};
}  // namespace

TEST(Routines, WaitsCountFromTheFrameAfterTheStart) {
  TestWorld w(0.1f);
  auto* s = w->CreateObject("o")->AddComponent<StartsRoutine>();
  w.Frames(6);
  // Started in frame 1's first-frame hooks: the next frame is frame 2, and
  // 0.3 s after that is frame 5.
  EXPECT_EQ(s->resumedAt, (std::vector<int64_t>{1, 2, 5}));
}

TEST(Routines, StopAllEndsOnlyThatComponentsRoutines) {
  TestWorld w;
  GameObject* o = w->CreateObject("o");
  auto* a = o->AddComponent<Link>();
  auto* b = o->AddComponent<Link>();
  int aFrames = 0, bFrames = 0;
  a->StartRoutine(EveryFrame(&aFrames));
  b->StartRoutine(EveryFrame(&bFrames));
  // Both components sit on one object, so stopping must go by the component that started the
  // routine and not by the object.
  a->StopAllRoutines();
  w.Frames(3);
  EXPECT_EQ(aFrames, 1) << "only the slice that ran at the start";
  EXPECT_EQ(bFrames, 4);
}

TEST(Destruction, AfterSecondsOfScaledTimeAndCounted) {
  TestWorld w(0.1f);
  // Both counts are taken before anything is made, so the checks hold whatever was already alive.
  const size_t objects = w->objectCount(), live = engine::entity_table::LiveCount();
  GameObject* o = w->CreateObject("o");
  w->CreateObject("child", &o->transform());
  EXPECT_EQ(w->objectCount(), objects + 2);
  EXPECT_GE(engine::entity_table::LiveCount(), live + 2);
  Handle<GameObject> h(o);
  w->DestroyAfter(o, 0.35f);
  w.Frames(3);
  EXPECT_TRUE(h) << "0.3 s in";
  w->time().timeScale = 0.0f;
  w.Frames(5);
  EXPECT_TRUE(h) << "paused time does not count";
  w->time().timeScale = 1.0f;
  // Scaled time goes from 0.3 s to 0.4 s and passes 0.35 s, so the object is gone when this frame
  // ends.
  w.Frames(1);
  EXPECT_FALSE(h);
  EXPECT_EQ(w->objectCount(), objects) << "children go too";
  EXPECT_EQ(engine::entity_table::LiveCount(), live);
}

// A search from an object down may keep its answer while the object's
// subtree version stands; every change such a search could see moves it, on
// the object and on every ancestor, and nothing else does.
TEST(SubtreeVersion, MovesForWhatASearchBelowSeesAndNotForPoses) {
  struct Case {
    const char* name;
    bool moves;  // the version of "watched" (and of its parent "top")
    // Each row gets a fresh world in which leaf, with a Link on it, hangs under watched and
    // watched under top, while other is a separate root.
    std::function<void(TestWorld&, GameObject& watched, GameObject& leaf, GameObject& other)> act;
  };
  const Case cases[] = {
      {"leaf moved", false,
       [](TestWorld&, GameObject&, GameObject& l, GameObject&) {
         l.transform().SetPosition({1, 2, 3});
         l.transform().SetLocalEulerAngles({0, 30, 0});
       }},
      {"watched moved", false,
       [](TestWorld&, GameObject& o, GameObject&, GameObject&) {
         o.transform().SetLocalScale({2, 2, 2});
       }},
      {"leaf disabled component", false,
       [](TestWorld&, GameObject&, GameObject& l, GameObject&) {
         // GetComponent returns disabled components too, as the clone test shows, so switching one
         // off changes nothing a search would find.
         l.GetComponent<Link>()->SetEnabled(false);
       }},
      {"child made below", true,
       [](TestWorld& w, GameObject&, GameObject& l, GameObject&) {
         w->CreateObject("new", &l.transform());
       }},
      {"leaf taken out", true,
       [](TestWorld&, GameObject&, GameObject& l, GameObject&) {
         l.transform().SetParent(nullptr);
       }},
      {"other brought in", true,
       [](TestWorld&, GameObject&, GameObject& l, GameObject& x) {
         x.transform().SetParent(&l.transform());
       }},
      {"children reordered", true,
       [](TestWorld& w, GameObject& o, GameObject&, GameObject&) {
         w->CreateObject("second", &o.transform());
         w->CreateObject("third", &o.transform())->transform().SetAsFirstSibling();
       }},
      {"leaf deactivated", true,
       [](TestWorld&, GameObject&, GameObject& l, GameObject&) { l.SetActive(false); }},
      {"component added below", true,
       [](TestWorld&, GameObject&, GameObject& l, GameObject&) { l.AddComponent<Link>(); }},
      {"leaf marked for destruction", true,
       [](TestWorld& w, GameObject&, GameObject& l, GameObject&) { w->Destroy(&l); }},
      {"component destroyed below", true,
       [](TestWorld& w, GameObject&, GameObject& l, GameObject&) {
         // A component is removed at the end of a frame, so one has to run before the versions are
         // compared.
         w->Destroy(l.GetComponent<Link>());
         w.Frame();
       }},
      {"clone made below", true,
       [](TestWorld& w, GameObject&, GameObject& l, GameObject& x) {
         w->Instantiate(&x, &l.transform());
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestWorld w;
    GameObject* top = w->CreateObject("top");
    GameObject* watched = w->CreateObject("watched", &top->transform());
    GameObject* leaf = w->CreateObject("leaf", &watched->transform());
    leaf->AddComponent<Link>();
    GameObject* other = w->CreateObject("other");
    // Lets the first-frame work finish before the versions are read, so that it is not taken for
    // an effect of act.
    w.Frame();
    const uint64_t before = watched->subtreeVersion();
    const uint64_t topBefore = top->subtreeVersion();
    const uint64_t otherBefore = other->subtreeVersion();
    k.act(w, *watched, *leaf, *other);
    EXPECT_EQ(watched->subtreeVersion() != before, k.moves);
    EXPECT_EQ(top->subtreeVersion() != topBefore, k.moves);
    // A std::string compares by content, where two const char pointers would compare addresses.
    // The two rows named below act on other itself, by giving it a parent or cloning it, so its
    // version is not checked for them.
    const std::string name = k.name;
    if (name != "other brought in" && name != "clone made below") {
      EXPECT_EQ(other->subtreeVersion(), otherBefore);
    }
  }
  // Deactivating an ancestor moves the version of everything that went
  // inactive with it.
  TestWorld w;
  GameObject* top = w->CreateObject("top");
  GameObject* leaf =
      w->CreateObject("leaf", &w->CreateObject("mid", &top->transform())->transform());
  const uint64_t v = leaf->subtreeVersion();
  top->SetActive(false);
  EXPECT_NE(leaf->subtreeVersion(), v);
}

// Mirrors (physics bodies) re-sync when a transform's version differs from
// the one they read last: it must differ exactly when the world pose may have
// moved since, whatever mix of moves, re-parenting and reads came between,
// and the world pose must always be the one its locals give.
TEST(Transform, VersionMovesExactlyWhenTheWorldPoseMayHaveChangedSinceItWasRead) {
  TestWorld w;
  // The fixed seed gives the same run of operations each time, so a step number printed by a
  // failure can be reached again.
  engine::Random::InitState(7);
  constexpr int kNodes = 9;
  std::vector<GameObject*> nodes;
  // The nodes start as a binary tree: node i hangs under (i - 1) / 2, so 1 and 2 are under 0, and
  // 7 and 8 are under 3, four levels down.
  for (int i = 0; i < kNodes; ++i)
    nodes.push_back(w->CreateObject("n" + std::to_string(i),
                                    i == 0 ? nullptr : &nodes[size_t((i - 1) / 2)]->transform()));
  // This is the model the versions are checked against. For each node, seen is the version at its
  // last read, read tells whether there was one, and moved tells whether the node or an ancestor
  // has been changed since.
  std::vector<uint32_t> seen(kNodes, 0);
  std::vector<bool> read(kNodes, false), moved(kNodes, false);
  auto below = [&](int root) {  // root and its descendants
    std::vector<int> out;
    // This needs IsChildOf to be true of a transform and itself: that puts root in its own list,
    // and in the re-parenting case it keeps a node from becoming its own parent.
    for (int i = 0; i < kNodes; ++i)
      if (nodes[size_t(i)]->transform().IsChildOf(&nodes[size_t(root)]->transform()))
        out.push_back(i);
    return out;
  };
  for (int step = 0; step < 4000; ++step) {
    // Range must leave out its upper bound for whole numbers, or this index could run past the
    // last node.
    const int i = engine::Random::Range(0, kNodes);
    engine::Transform& t = nodes[size_t(i)]->transform();
    switch (engine::Random::Range(0, 6)) {
      case 0:
        t.SetLocalPosition({float(step % 7), 1, 0});
        // World poses below a node follow it, so its whole subtree is marked. It is marked even
        // when the value just set equals the old one.
        for (int d : below(i)) moved[size_t(d)] = true;
        break;
      case 1:
        t.SetLocalEulerAngles({0, float(step % 90), 0});
        for (int d : below(i)) moved[size_t(d)] = true;
        break;
      case 2: {  // re-parent under a random node outside its own subtree, or to the root
        // Here -1 stands for no parent, which makes the node a root.
        const int p = engine::Random::Range(-1, kNodes);
        // Hanging a node under its own descendant would close a loop, and a walk up the parents
        // would never end.
        if (p >= 0 && nodes[size_t(p)]->transform().IsChildOf(&t)) break;
        // Giving a node the parent it already has is left out, so moved is set only where the
        // parent really changes.
        if ((p < 0 ? nullptr : &nodes[size_t(p)]->transform()) == t.parent()) break;
        // The second argument alternates with the step, so both forms of the call come up, and the
        // version has to move for either.
        t.SetParent(p < 0 ? nullptr : &nodes[size_t(p)]->transform(), step % 2 == 0);
        for (int d : below(i)) moved[size_t(d)] = true;
        break;
      }
      case 3:
      case 4: {
        const uint32_t v = t.version();
        // A node's first read only sets the starting point, as there is no earlier version to
        // compare with.
        if (read[size_t(i)]) {
          EXPECT_EQ(v != seen[size_t(i)], bool(moved[size_t(i)])) << step;
        }
        seen[size_t(i)] = v;
        read[size_t(i)] = true;
        moved[size_t(i)] = false;
        break;
      }
      case 5: {
        glm::mat4 m(1.0f);
        std::vector<const engine::Transform*> line;
        for (const engine::Transform* a = &t; a; a = a->parent()) line.push_back(a);
        // A parent's matrix must stand to the left of its child's, so the line gathered upwards is
        // multiplied from the root down.
        for (auto it = line.rbegin(); it != line.rend(); ++it)
          m = m * glm::translate(glm::mat4(1.0f), (*it)->localPosition()) *
              glm::mat4_cast((*it)->localRotation()) *
              glm::scale(glm::mat4(1.0f), (*it)->localScale());
        // The model is not touched here: reading a position must not disturb the version that
        // cases 3 and 4 compare later.
        const glm::vec3 p = t.position();
        EXPECT_NEAR(glm::distance(p, glm::vec3(m[3])), 0.0f, 1e-3f) << step;
        break;
      }
    }
  }
}
