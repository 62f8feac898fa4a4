// The animation controller: state changes, the one-shot dig, playback speed
// and the procedural pose of the rig.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/scene/scene.h"
#include "support/test_world.h"

using engine::Animator;
using engine::GameObject;
using testing_support::TestWorld;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A blocky character body: the rig names as children, a shovel under the
// right arm, one limb nested deeper to show the search is not flat.
struct Body {
  GameObject* root = nullptr;
  Animator* animator = nullptr;
  GameObject* part[Animator::kLimbCount] = {};
  GameObject* shovel = nullptr;

  explicit Body(engine::World& w) {
    root = w.CreateObject("Body");
    GameObject* torso = w.CreateObject("Torso", &root->transform());
    for (int i = 0; i < Animator::kLimbCount; ++i) {
      engine::Transform* parent = i == Animator::kHead ? &torso->transform() : &root->transform();
      part[i] = w.CreateObject(Animator::kRigNames[i], parent);
    }
    shovel = w.CreateObject("Shovel", &part[Animator::kArmR]->transform());
    shovel->transform().SetLocalPosition({0, -0.6f, 0});
    animator = root->AddComponent<Animator>();
  }
  // Where a limb points (it hangs along local -y at rest), in the body's space.
  glm::vec3 Pointing(Animator::Limb l) const {
    return part[l]->transform().localRotation() * glm::vec3(0, -1, 0);
  }
  // The limb's swing in degrees about x: negative forward, positive back.
  float Swing(Animator::Limb l) const {
    glm::vec3 d = Pointing(l);
    return glm::degrees(std::atan2(-d.z, -d.y));
  }
};

}  // namespace

TEST(Animator, StartsInItsDefaultStateAndIgnoresUnknownNames) {
  TestWorld w(kDt);
  Body b(w.world());
  EXPECT_EQ(b.animator->currentStateName(), "Idle");
  b.animator->Play("Walk");
  b.animator->Play("Dance");
  EXPECT_EQ(b.animator->currentStateName(), "Walk");
  EXPECT_TRUE(b.animator->IsName("Walk"));
  EXPECT_EQ(b.animator->currentStateName(1), "");
}

// "Dig" plays once, then goes back to what was playing before it: walking
// when it interrupted a walk, idling otherwise.
TEST(Animator, DigReturnsToThePreviousWalkOrIdle) {
  struct Case {
    const char* before;
    const char* after;
  };
  const float dig = Animator::StateLength("Dig");
  ASSERT_GT(dig, 0.0f);
  for (Case c : {Case{"Idle", "Idle"}, Case{"Walk", "Walk"}, Case{"ClimbUp", "Idle"},
                 Case{"ClimbDown", "Idle"}}) {
    SCOPED_TRACE(c.before);
    TestWorld w(kDt);
    Body b(w.world());
    b.animator->Play(c.before);
    w.Frames(7);
    b.animator->Play("Dig");
    EXPECT_EQ(b.animator->currentStateName(), "Dig");
    w.Run(dig * 0.8f);
    EXPECT_EQ(b.animator->currentStateName(), "Dig");
    // Playing "Dig" again while digging neither restarts it nor forgets where
    // to return.
    b.animator->Play("Dig");
    w.Run(dig * 0.3f);
    EXPECT_EQ(b.animator->currentStateName(), c.after);
    w.Run(3.0f);
    EXPECT_EQ(b.animator->currentStateName(), c.after) << "a looping state stays";
  }
}

TEST(Animator, DigRestartedAtTimeZeroStillReturnsToWalk) {
  TestWorld w(kDt);
  Body b(w.world());
  b.animator->Play("Walk");
  b.animator->Play("Dig");
  w.Run(Animator::StateLength("Dig") * 0.7f);
  b.animator->Play("Dig", 0.0f);
  EXPECT_NEAR(b.animator->normalizedTime(), 0.0f, 1e-6f);
  w.Run(Animator::StateLength("Dig") * 0.7f);
  EXPECT_EQ(b.animator->currentStateName(), "Dig");
  w.Run(Animator::StateLength("Dig") * 0.5f);
  EXPECT_EQ(b.animator->currentStateName(), "Walk");
}

// Speed scales playback; speed 0 or time scale 0 hold the pose still, which
// is how a climber freezes on the ladder.
TEST(Animator, SpeedAndTimeScaleControlPlayback) {
  TestWorld w(kDt);
  Body b(w.world());
  b.animator->Play("ClimbUp");
  w.Run(0.2f);
  const float t0 = b.animator->normalizedTime();
  EXPECT_NEAR(t0, 0.2f / Animator::StateLength("ClimbUp"), 0.02f);

  b.animator->speed = 0.0f;
  const glm::quat held = b.part[Animator::kArmL]->transform().localRotation();
  w.Run(1.0f);
  EXPECT_FLOAT_EQ(b.animator->normalizedTime(), t0);
  EXPECT_EQ(b.part[Animator::kArmL]->transform().localRotation(), held);

  b.animator->speed = 2.0f;
  w.Run(0.2f);
  EXPECT_NEAR(b.animator->normalizedTime() - t0, 0.4f / Animator::StateLength("ClimbUp"), 0.03f);

  b.animator->speed = 1.0f;
  engine::Time::SetTimeScale(0);
  const float t1 = b.animator->normalizedTime();
  w.Run(1.0f);
  EXPECT_FLOAT_EQ(b.animator->normalizedTime(), t1);
}

// Looping states keep counting cycles; playing the current state again does
// not restart it.
TEST(Animator, LoopingStateCountsCyclesAndReplayDoesNotRestart) {
  TestWorld w(kDt);
  Body b(w.world());
  b.animator->Play("Walk");
  w.Run(Animator::StateLength("Walk") * 2.5f);
  EXPECT_NEAR(b.animator->normalizedTime(), 2.5f, 0.05f);
  b.animator->Play("Walk");
  EXPECT_NEAR(b.animator->normalizedTime(), 2.5f, 0.05f);
}

// Walking swings the legs against each other and each arm against the leg on
// its side; the swing changes sides over a cycle.
TEST(Animator, WalkSwingsLimbsInOpposition) {
  TestWorld w(kDt);
  Body b(w.world());
  b.animator->Play("Walk");
  const float len = Animator::StateLength("Walk");
  float maxLeg = 0, minLeg = 0;
  int frames = int(len / kDt);
  for (int i = 0; i < frames; ++i) {
    w.Frame();
    const float l = b.Swing(Animator::kLegL), r = b.Swing(Animator::kLegR);
    EXPECT_NEAR(l, -r, 0.5f);
    const float al = b.Swing(Animator::kArmL);
    if (std::fabs(l) > 5) {
      EXPECT_LT(al * l, 0.0f) << "arm against the leg of its side";
    }
    maxLeg = std::max(maxLeg, l);
    minLeg = std::min(minLeg, l);
  }
  EXPECT_GT(maxLeg, 20.0f);
  EXPECT_LT(minLeg, -20.0f);
}

// Digging lifts both arms high (the shovel goes with the right arm), then
// strikes down past the hips before coming back to rest.
TEST(Animator, DigRaisesArmsAndStrikes) {
  TestWorld w(kDt);
  Body b(w.world());
  b.animator->Play("Dig");
  float highest = 0, lowestAfterPeak = 1e9f;
  float shovelTop = -1e9f;
  bool peaked = false;
  const int frames = int(Animator::StateLength("Dig") / kDt) - 1;
  for (int i = 0; i < frames; ++i) {
    w.Frame();
    const float s = b.Swing(Animator::kArmR);
    EXPECT_NEAR(s, b.Swing(Animator::kArmL), 0.5f);
    if (s < highest) highest = s;
    if (highest < -100) peaked = true;
    if (peaked) lowestAfterPeak = std::min(lowestAfterPeak, -s);
    shovelTop = std::max(shovelTop, b.shovel->transform().position().y);
  }
  EXPECT_LT(highest, -100.0f) << "arms overhead";
  EXPECT_LT(lowestAfterPeak, -15.0f) << "struck down behind the vertical";
  EXPECT_GT(shovelTop, 0.0f) << "the shovel rose with the arm";
  w.Frames(3);
  EXPECT_NEAR(b.Swing(Animator::kArmR), 0.0f, 5.0f) << "back to an idle pose";
}

// Climbing reaches the hands up in turn and steps the feet.
TEST(Animator, ClimbingMovesHandsAndFeet) {
  for (const char* state : {"ClimbUp", "ClimbDown"}) {
    SCOPED_TRACE(state);
    TestWorld w(kDt);
    Body b(w.world());
    b.animator->Play(state);
    float armSpread = 0, legSpread = 0;
    for (int i = 0; i < int(Animator::StateLength(state) / kDt); ++i) {
      w.Frame();
      EXPECT_GT(b.Pointing(Animator::kArmL).y, 0.5f) << "hands above the shoulders";
      EXPECT_GT(b.Pointing(Animator::kArmR).y, 0.5f);
      armSpread =
          std::max(armSpread, std::fabs(b.Swing(Animator::kArmL) - b.Swing(Animator::kArmR)));
      legSpread =
          std::max(legSpread, std::fabs(b.Swing(Animator::kLegL) - b.Swing(Animator::kLegR)));
    }
    EXPECT_GT(armSpread, 30.0f);
    EXPECT_GT(legSpread, 25.0f);
  }
}

// The pose is laid on top of each limb's own rest rotation.
TEST(Animator, PoseStartsFromEachLimbsRestRotation) {
  TestWorld w(kDt);
  Body b(w.world());
  const glm::quat rest = engine::QuatFromEuler({0, 0, 20});
  b.part[Animator::kArmL]->transform().SetLocalRotation(rest);
  b.animator->speed = 0;
  b.animator->Play("Walk", 0.25f);  // peak of the swing
  w.Frame();
  const glm::quat got = b.part[Animator::kArmL]->transform().localRotation();
  const glm::quat swing = glm::inverse(rest) * got;
  EXPECT_NEAR(glm::degrees(glm::angle(swing)), 25.0f, 0.5f);
  EXPECT_NEAR(std::fabs(glm::axis(swing).x), 1.0f, 1e-3f);
}

TEST(Animator, PrefabDataSetsItsFields) {
  TestWorld w(kDt);
  GameObject* o = w->SpawnFromJson(engine::Json::parse(R"({"name": "Body",
      "components": [{"type": "Animator", "speed": 0.5, "defaultState": "Walk"}],
      "children": [{"name": "LegL"}]})"));
  auto* a = o->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->speed, 0.5f);
  EXPECT_EQ(a->currentStateName(), "Walk");
  w.Run(0.1f);
  EXPECT_NE(a->limb(Animator::kLegL), nullptr);
  EXPECT_NEAR(a->normalizedTime(), 0.05f / Animator::StateLength("Walk"), 0.01f);
}
