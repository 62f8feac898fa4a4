// Tweens: timing, easing, completion order, stop-all, frozen time and targets
// that are destroyed mid-flight.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Transform;
using engine::TweenRef;
using testing_support::TestWorld;
namespace Tween = engine::Tween;

namespace {

constexpr float kDt = 0.1f;

void ExpectVec(glm::vec3 got, glm::vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

struct KindCase {
  const char* name;
  std::function<TweenRef(Transform&)> start;  // over 1 s
  std::function<glm::vec3(const Transform&)> read;
  glm::vec3 half;  // value after 0.5 s with linear easing
  glm::vec3 end;
};

}  // namespace

// Each kind moves its own property (world or local) linearly to the end value
// over exactly its duration, and only then completes. The parent is offset,
// scaled and turned so that world and local values differ.
TEST(Tween, EachKindReachesItsValueOverItsDuration) {
  // Child starts at local (1, 2, 3) under a parent at (10, 0, 0); world = (11, 2, 3).
  const std::vector<KindCase> cases = {
      {"MoveX",
       [](Transform& t) { return Tween::MoveX(t, 21, 1); },
       [](const Transform& t) { return t.position(); },
       {16, 2, 3},
       {21, 2, 3}},
      {"MoveY",
       [](Transform& t) { return Tween::MoveY(t, 12, 1); },
       [](const Transform& t) { return t.position(); },
       {11, 7, 3},
       {11, 12, 3}},
      {"MoveZ",
       [](Transform& t) { return Tween::MoveZ(t, -7, 1); },
       [](const Transform& t) { return t.position(); },
       {11, 2, -2},
       {11, 2, -7}},
      {"Move",
       [](Transform& t) {
         return Tween::Move(t, {1, 0, 0}, 1);
       },
       [](const Transform& t) { return t.position(); },
       {6, 1, 1.5f},
       {1, 0, 0}},
      {"LocalMove",
       [](Transform& t) {
         return Tween::LocalMove(t, {3, 4, 5}, 1);
       },
       [](const Transform& t) { return t.localPosition(); },
       {2, 3, 4},
       {3, 4, 5}},
      {"LocalMoveY",
       [](Transform& t) { return Tween::LocalMoveY(t, 0, 1); },
       [](const Transform& t) { return t.localPosition(); },
       {1, 1, 3},
       {1, 0, 3}},
      {"Scale",
       [](Transform& t) { return Tween::Scale(t, glm::vec3(3, 1, 0), 1); },
       [](const Transform& t) { return t.localScale(); },
       {2, 1, 0.5f},
       {3, 1, 0}},
      {"ScaleUniform",
       [](Transform& t) { return Tween::Scale(t, 0.0f, 1); },
       [](const Transform& t) { return t.localScale(); },
       {0.5f, 0.5f, 0.5f},
       {0, 0, 0}},
      {"LocalRotate",
       [](Transform& t) {
         return Tween::LocalRotate(t, {0, 90, 0}, 1);
       },
       [](const Transform& t) { return t.localRotation() * glm::vec3(0, 0, 1); },
       {0.70710678f, 0, 0.70710678f},
       {1, 0, 0}},
      {"Rotate",
       [](Transform& t) {
         return Tween::Rotate(t, {0, -90, 0}, 1);
       },
       [](const Transform& t) { return t.forward(); },
       {-0.70710678f, 0, 0.70710678f},
       {-1, 0, 0}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w(kDt);
    GameObject* parent = w->CreateObject("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    GameObject* o = w->CreateObject("o", &parent->transform());
    o->transform().SetLocalPosition({1, 2, 3});
    bool done = false;
    c.start(o->transform()).SetEase(engine::Ease::Linear).OnComplete([&] { done = true; });
    EXPECT_TRUE(Tween::IsTweening(o->transform()));
    w.Frames(5);
    ExpectVec(c.read(o->transform()), c.half);
    w.Frames(4);
    EXPECT_FALSE(done) << "ends early";
    w.Frame();
    EXPECT_TRUE(done);
    ExpectVec(c.read(o->transform()), c.end);
    EXPECT_FALSE(Tween::IsTweening(o->transform()));
  }
}

// Frame times do not add up exactly; a duration of whole frames still ends
// on its last frame, never one late.
TEST(Tween, WholeFrameDurationsEndOnTheirLastFrame) {
  for (int fps : {30, 60, 90, 144}) {
    SCOPED_TRACE(fps);
    TestWorld w(1.0f / float(fps));
    GameObject* o = w->CreateObject("o");
    int64_t doneFrame = -1;
    Tween::MoveX(*o, 1, 2.0f).OnComplete([&] { doneFrame = w->time().frameCount; });
    w.Frames(2 * fps + 1);
    EXPECT_EQ(doneFrame, 2 * fps);
  }
}

// A world-axis tween leaves the other axes to whoever else moves them.
TEST(Tween, SingleAxisTweenKeepsOtherAxesMovable) {
  TestWorld w(kDt);
  GameObject* o = w->CreateObject("rider");
  Tween::MoveY(*o, -3, 1).SetEase(engine::Ease::Linear);
  for (int i = 0; i < 10; ++i) {
    o->transform().Translate({0, 0, 0.5f});
    w.Frame();
  }
  ExpectVec(o->transform().position(), {0, -3, 5});
}

TEST(Tween, DefaultEasingIsASmoothEaseOut) {
  TestWorld w(kDt);
  GameObject* o = w->CreateObject("o");
  Tween::MoveX(*o, 1, 1);
  float last = 0;
  std::vector<float> steps;
  for (int i = 0; i < 10; ++i) {
    w.Frame();
    float x = o->transform().position().x;
    steps.push_back(x - last);
    last = x;
  }
  EXPECT_NEAR(last, 1.0f, 1e-6f);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i], steps[i - 1]) << "slows down";
  EXPECT_GT(steps.back(), 0.0f);
  EXPECT_FLOAT_EQ(engine::EaseValue(engine::Ease::OutQuad, 0.5f), 0.75f);
}

// Completion steps run in the order the tweens end; tweens ending on the same
// frame complete in creation order; a tween started by a completion step
// starts on the next frame and runs its full length.
TEST(Tween, CompletionOrderFollowsEndTimes) {
  TestWorld w(kDt);
  GameObject* a = w->CreateObject("a");
  GameObject* b = w->CreateObject("b");
  std::vector<std::string> log;
  auto record = [&](std::string s) {
    return [&log, s, &w] { log.push_back(s + "@" + std::to_string(w->time().frameCount)); };
  };
  Tween::MoveX(*a, 1, 0.3f).OnComplete(record("a0.3"));
  Tween::MoveY(*b, 1, 0.1f).OnComplete(record("b0.1"));
  Tween::MoveZ(*a, 1, 0.2f).OnComplete(record("a0.2"));
  Tween::Scale(*b, 2.0f, 0.2f).OnComplete(record("b0.2"));
  Tween::LocalMoveY(*b, 5, 0.2f).OnComplete([&] {
    log.push_back("chain-start@" + std::to_string(w->time().frameCount));
    Tween::LocalMoveY(*b, 0, 0.2f).OnComplete(record("chain"));
  });
  w.Frames(6);
  const std::vector<std::string> want = {"b0.1@1",        "a0.2@2", "b0.2@2",
                                         "chain-start@2", "a0.3@3", "chain@4"};
  EXPECT_EQ(log, want);
}

// A tween created during a frame's hooks starts on the next frame, so it ends
// its duration of game time after it was made.
TEST(Tween, TweenStartedFromAHookEndsItsDurationLater) {
  class Starter : public engine::Component {
   public:
    int doneFrame = -1;
    bool started = false;
    void OnUpdate() override {
      if (started || gameObject().world().time().frameCount != 3) return;
      started = true;
      Tween::MoveX(gameObject(), 1, 0.5f).OnComplete([this] {
        doneFrame = int(gameObject().world().time().frameCount);
      });
    }
  };
  TestWorld w(kDt);
  auto* s = w->CreateObject("s")->AddComponent<Starter>();
  w.Frames(10);
  EXPECT_EQ(s->doneFrame, 8);
}

// The delay counts before the tween starts, and the start value is read when
// it starts, not when it is made.
TEST(Tween, DelayWaitsThenStartsFromTheThenCurrentValue) {
  TestWorld w(kDt);
  GameObject* o = w->CreateObject("o");
  bool done = false;
  Tween::MoveX(*o, 10, 0.4f).SetDelay(0.2f).SetEase(engine::Ease::Linear).OnComplete([&] {
    done = true;
  });
  w.Frame();
  o->transform().SetPosition({6, 0, 0});  // moved while waiting
  w.Frame();
  EXPECT_FLOAT_EQ(o->transform().position().x, 6.0f);
  w.Frames(2);
  EXPECT_NEAR(o->transform().position().x, 8.0f, 1e-4f);
  w.Frame();
  EXPECT_FALSE(done);
  w.Frame();
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(o->transform().position().x, 10.0f);
}

TEST(Tween, KillStopsEveryTweenOfThatTransformOnly) {
  TestWorld w(kDt);
  GameObject* a = w->CreateObject("a");
  GameObject* b = w->CreateObject("b");
  int completions = 0;
  Tween::MoveX(*a, 1, 1).OnComplete([&] { ++completions; });
  Tween::Scale(*a, 3.0f, 1).OnComplete([&] { ++completions; });
  TweenRef single = Tween::LocalRotate(*a, {0, 90, 0}, 1).OnComplete([&] { ++completions; });
  bool bDone = false;
  Tween::MoveX(*b, 1, 1).OnComplete([&] { bDone = true; });
  w.Frames(4);
  const glm::vec3 held = a->transform().position();
  EXPECT_EQ(Tween::Kill(a->transform()), 3);
  EXPECT_FALSE(Tween::IsTweening(*a));
  EXPECT_FALSE(single.IsActive());
  w.Frames(10);
  EXPECT_EQ(completions, 0);
  ExpectVec(a->transform().position(), held);
  EXPECT_TRUE(bDone);
  EXPECT_EQ(Tween::Kill(*a), 0);
}

TEST(Tween, KillFromACompletionStepStopsSiblingsOnTheSameFrame) {
  TestWorld w(kDt);
  GameObject* a = w->CreateObject("a");
  bool second = false;
  Tween::MoveX(*a, 1, 0.2f).OnComplete([&] { Tween::Kill(*a); });
  Tween::MoveY(*a, 1, 0.2f).OnComplete([&] { second = true; });
  w.Frames(5);
  EXPECT_FALSE(second);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(Tween, TimeScaleZeroFreezesTweensAndDelays) {
  TestWorld w(kDt);
  GameObject* a = w->CreateObject("a");
  GameObject* b = w->CreateObject("b");
  bool aDone = false, bDone = false;
  Tween::MoveX(*a, 1, 1).SetEase(engine::Ease::Linear).OnComplete([&] { aDone = true; });
  Tween::MoveX(*b, 1, 0.0f).SetDelay(0.3f).OnComplete([&] { bDone = true; });
  w.Frames(2);
  engine::Time::SetTimeScale(0);
  const float held = a->transform().position().x;
  w.Frames(50);
  EXPECT_FLOAT_EQ(a->transform().position().x, held);
  EXPECT_FALSE(aDone);
  EXPECT_FALSE(bDone);
  engine::Time::SetTimeScale(1);
  w.Frames(1);
  EXPECT_TRUE(bDone);
  w.Frames(6);
  EXPECT_FALSE(aDone);
  w.Frames(1);
  EXPECT_TRUE(aDone);
}

// A target destroyed mid-flight (directly or with its parent) ends its tween
// without the completion step, even in the frame it is destroyed.
TEST(Tween, DestroyedTargetStopsWithoutCompletion) {
  struct Case {
    const char* name;
    bool destroyParent;
  };
  for (Case c : {Case{"object", false}, Case{"parent", true}}) {
    SCOPED_TRACE(c.name);
    TestWorld w(kDt);
    GameObject* parent = w->CreateObject("parent");
    GameObject* item = w->CreateObject("item", &parent->transform());
    int completions = 0;
    TweenRef ref = Tween::MoveY(*item, 5, 0.3f).OnComplete([&] { ++completions; });
    Tween::Scale(*item, 0.0f, 0.1f).OnComplete([&] { ++completions; });
    w.Frames(1);
    EXPECT_EQ(completions, 1);
    // Destroyed just before the frame in which the tween would end.
    w.Frame();
    engine::Destroy(c.destroyParent ? parent : item);
    w.Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ref.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
  }
}

TEST(Tween, ValueTweenFeedsItsSetterAndEndsWithItsOwner) {
  TestWorld w(kDt);
  GameObject* owner = w->CreateObject("fader");
  std::vector<float> seen;
  bool done = false;
  Tween::Value(*owner, 1.0f, 0.0f, 0.4f, [&](float v) { seen.push_back(v); })
      .SetEase(engine::Ease::Linear)
      .OnComplete([&] { done = true; });
  w.Frames(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen[1], 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(seen.back(), 0.0f);
  EXPECT_TRUE(done);

  seen.clear();
  Tween::Value(*owner, 0.0f, 1.0f, 1.0f, [&](float v) { seen.push_back(v); });
  w.Frames(2);
  EXPECT_EQ(Tween::Kill(*owner), 1);
  w.Frames(2);
  EXPECT_EQ(seen.size(), 2u);
}

// Rotations take the short way round (from 350 to 10 degrees passes 0), and
// world rotation differs from local rotation under a turned parent.
TEST(Tween, RotationTakesTheShortWayInWorldOrLocalSpace) {
  TestWorld w(kDt);
  GameObject* o = w->CreateObject("o");
  o->transform().SetLocalEulerAngles({0, 350, 0});
  Tween::LocalRotate(*o, {0, 10, 0}, 1).SetEase(engine::Ease::Linear);
  w.Frames(5);
  ExpectVec(o->transform().forward(), {0, 0, 1});

  GameObject* parent = w->CreateObject("parent");
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* world = w->CreateObject("world", &parent->transform());
  GameObject* local = w->CreateObject("local", &parent->transform());
  world->transform().SetLocalEulerAngles({0, 45, 0});
  local->transform().SetLocalEulerAngles({0, 45, 0});
  Tween::Rotate(*world, {0, 0, 0}, 0.2f);
  Tween::LocalRotate(*local, {0, 0, 0}, 0.2f);
  w.Frames(2);
  ExpectVec(world->transform().forward(), {0, 0, 1});
  ExpectVec(local->transform().forward(), {1, 0, 0});
}
