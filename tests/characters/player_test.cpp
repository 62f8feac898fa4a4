/*
 * Runs the stick-driven character, and the grade attributes it shares with workers, through a
 * simulated scene and checks walking, climbing, digging, colours and the load label. Tests that
 * need a world build a Scene, spawn a character (the first Spawn argument picks a worker) and run
 * a frame so that its set-up is done. They then hold the stick, set the state or call an overlap
 * handler directly, and read the result at once or after another frame. Loops over cases build a
 * fresh Scene on each pass, so no state leaks from one case to the next.
 */
#include "characters/player.h"

#include <gtest/gtest.h>

#include "characters/character_fixture.h"
#include "characters/ui_joystick.h"
#include "platform/animation/animation.h"
#include "platform/render/render.h"
#include "transport/ladders.h"

namespace {

using character_test::MakeColumn;
using character_test::Scene;
using character_test::Volume;

TEST(CurAttribute, GradeDerivesSpeedAndCapacity) {
  GameManager::ResetForTests();
  struct Case {
    int grade;
    float speed;
    int capacity;
  };
  // The expected values follow speed = 1.9 + 0.1 × grade and capacity = 11 + grade, so grade 5
  // gives 2.4 and 16.
  for (Case c : {Case{0, 1.9f, 11}, Case{1, 2.0f, 12}, Case{2, 2.1f, 13}, Case{5, 2.4f, 16}}) {
    CurAttribute a(c.grade);
    EXPECT_EQ(a.CurGrade(), c.grade);
    EXPECT_FLOAT_EQ(a.curMoveSpeed, c.speed);
    EXPECT_EQ(a.loadCapacity, c.capacity);
  }
  // Raising the grade afterwards must derive both values again, not just store the number.
  CurAttribute raised(1);
  raised.SetCurGrade(2);
  EXPECT_FLOAT_EQ(raised.curMoveSpeed, 2.1f);
  EXPECT_EQ(raised.loadCapacity, 13);
  // Without a grade nothing is derived and both values stay zero, unlike an explicit grade 0,
  // which gives 1.9 and 11.
  CurAttribute none;
  EXPECT_EQ(none.CurGrade(), 0);
  EXPECT_EQ(none.loadCapacity, 0);
  EXPECT_EQ(none.curMoveSpeed, 0.0f);
  // No upper bound on the grade, but the capacity never wraps around.
  CurAttribute huge(INT32_MAX);
  // 11 + INT32_MAX does not fit in an int, so the capacity has to stop at the maximum.
  EXPECT_EQ(huge.loadCapacity, INT32_MAX);
}

// The check for a missing animator lets an expectation compare text instead of dereferencing null.
std::string AnimState(Player* p) {
  return p->animator ? p->animator->currentStateName() : "";
}

// The player's grade adds to its own speed and capacity (a grade 3 worker
// carries 14): two grades up, 2.5 + 0.2 and 50 + 20.
TEST(Player, ThePlayersOwnSpeedAndCapacityWinOverItsGrade) {
  Scene sc;
  Player* p = sc.Spawn(false, {0, 0, -3}, 3);
  sc.s.Frame();
  EXPECT_FLOAT_EQ(p->curAttribute.curMoveSpeed, 2.7f);
  EXPECT_EQ(p->curAttribute.loadCapacity, 70);
  EXPECT_EQ(p->curAttribute.CurGrade(), 3);
  EXPECT_EQ(p->joystick.get(), sc.stick);
  // A later Init keeps the grade-derived values.
  p->Init(1, sc.level);
  // Grade 1 gives 11 + 1 = 12, which replaces the 70: Init does not apply the player's own base of
  // 50 again.
  EXPECT_EQ(p->curAttribute.loadCapacity, 12);

  // A worker has no base of its own, so grade 1 gives the plain table values even after its first
  // frame.
  Player* w = sc.Spawn(true, {2, 0, -3}, 1);
  sc.s.Frame();
  EXPECT_FLOAT_EQ(w->curAttribute.curMoveSpeed, 2.0f);
  EXPECT_EQ(w->curAttribute.loadCapacity, 12);
}

TEST(Player, LoadLabelShowsCarriedOverCapacityFacingTheCamera) {
  Scene sc;
  engine::GameObject* cam = sc.s.world().CreateObject("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<engine::Camera>();
  // The camera is tilted so that a label left unrotated would fail the facing check.
  cam->transform().SetEulerAngles({40, 15, 0});
  Player* w = sc.Spawn(true, {0, 3, 0});
  sc.s.Frame();
  auto* label = w->gameObject().GetComponentInChildren<engine::WorldText>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "0 / 12");
  w->curLoadCapacity = 3;
  // Called directly, this refreshes the text without waiting for a frame.
  w->LoadCapacityTextUpdate();
  EXPECT_EQ(label->text, "3 / 12");
  // The rotation from camera to label. No difference means an angle of zero, so |w| is 1; the
  // absolute value is needed because q and -q are the same rotation.
  glm::quat d = label->transform().rotation() * glm::inverse(cam->transform().rotation());
  EXPECT_NEAR(std::abs(d.w), 1.0f, 1e-4f);
  // The text is kept between frames: a label written over from outside, or
  // a capacity that moved alone, still shows the counts on the next frame.
  label->SetText("stale");
  sc.s.Frame();
  EXPECT_EQ(label->text, "3 / 12");
  w->curAttribute.loadCapacity = 20;
  sc.s.Frame();
  EXPECT_EQ(label->text, "3 / 20");
}

TEST(Player, WorkersSwapTheirBodyOnceAndEachKindWearsItsColour) {
  Scene sc;
  Player* p = sc.Spawn(false);
  Player* w = sc.Spawn(true, {2, 3, 0});
  // More than one frame, so a swap that repeated itself would have time to show.
  sc.s.Frames(3);
  EXPECT_TRUE(w->IsSwitched());
  EXPECT_FALSE(p->IsSwitched());
  EXPECT_EQ(w->transform().GetChild(0)->gameObject().name, "Body2(Clone)");
  // Exactly one animator means that the old body's animator went away with it.
  EXPECT_EQ(w->gameObject().GetComponentsInChildren<engine::Animator>().size(), 1u);
  // The cached animator must follow the swap, or later animation calls would reach the body that
  // was replaced.
  EXPECT_EQ(&w->animator->gameObject(), &w->transform().GetChild(0)->gameObject());
  EXPECT_EQ(p->transform().GetChild(0)->gameObject().name, "Body");

  for (Player* c : {p, w}) {
    auto mats = c->Skin()->materials();
    glm::vec4 want = c->HasBrain() ? c->workerColor : c->playerColor;
    // Slots 0, 2 and 3 take the character's colour; slot 1 keeps its own.
    EXPECT_EQ(mats[0]->color(), want);
    EXPECT_EQ(mats[2]->color(), want);
    EXPECT_EQ(mats[3]->color(), want);
    EXPECT_NE(mats[1]->color(), want);
  }
}

TEST(Player, AnyDragLengthWalksAtFullSpeed) {
  for (float reach : {0.1f, 100.0f, 300.0f}) {
    SCOPED_TRACE(reach);
    Scene sc;
    Player* p = sc.Spawn(false, {0, 0, 0});
    sc.s.Frame();
    sc.Hold({reach, 0});
    glm::vec3 before = p->transform().position();
    sc.s.Frame();
    glm::vec3 moved = p->transform().position() - before;
    // The reach sets only the direction: a drag of 0.1 and one of 300 both give a step of 2.5 ×
    // dt.
    EXPECT_NEAR(moved.x, 2.5f * sc.s.tw().dt(), 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    EXPECT_EQ(AnimState(p), "Walk");
    // The body turns to the walking direction; the character itself does not.
    glm::vec3 fwd = p->transform().GetChild(0)->forward();
    EXPECT_NEAR(fwd.x, 1.0f, 1e-4f);
    EXPECT_EQ(p->transform().rotation(), glm::quat(1, 0, 0, 0));
  }
}

TEST(Player, RestingStickIdlesAndFreezesAClimb) {
  Scene sc;
  Player* p = sc.Spawn(false, {0, 0, 0});
  sc.s.Frame();
  sc.Hold({0, 50});
  sc.s.Frame();
  ASSERT_EQ(AnimState(p), "Walk");
  sc.Release();
  sc.s.Frame();
  EXPECT_EQ(AnimState(p), "Idle");

  // The state is set by hand, so no ladder is needed to test the climb.
  p->curState = EBehaviourState::LadderUp;
  sc.Hold({0, 50});
  sc.s.Frame();
  EXPECT_EQ(AnimState(p), "ClimbUp");
  EXPECT_TRUE(p->rb->isKinematic);
  sc.Release();
  sc.s.Frame();
  EXPECT_EQ(AnimState(p), "ClimbUp");
  // Letting go stops the clip through its speed and leaves the state alone, so the next push
  // carries on with the same climb.
  EXPECT_EQ(p->animator->speed, 0.0f);
  EXPECT_EQ(p->curState, EBehaviourState::LadderUp);
  sc.Hold({0, 50});
  sc.s.Frame();
  EXPECT_EQ(p->animator->speed, 1.0f);
}

TEST(Player, ClimbingFollowsTheSignOfTheSticksHeight) {
  struct Case {
    glm::vec2 stick;
    float dy;  // per second
    EBehaviourState after;
  };
  // A sideways stick has height 0: it moves nothing, yet the state still turns to LadderUp. Only a
  // negative height means down.
  for (Case c : {Case{{1, 0}, 0.0f, EBehaviourState::LadderUp},
                 Case{{0, -1}, -2.5f, EBehaviourState::LadderDown},
                 Case{{0, 1}, 2.5f, EBehaviourState::LadderUp}}) {
    SCOPED_TRACE(c.dy);
    Scene sc;
    Player* p = sc.Spawn(false, {0, 1, 0});
    sc.s.Frame();
    // Starting from LadderDown makes the switch to LadderUp visible in the first and last case.
    p->curState = EBehaviourState::LadderDown;
    sc.Hold(c.stick * 50.0f);
    float y = p->transform().position().y;
    sc.s.Frame();
    EXPECT_NEAR(p->transform().position().y - y, c.dy * sc.s.tw().dt(), 1e-4f);
    EXPECT_EQ(p->curState, c.after);
  }
}

TEST(Player, BottomEntryNeedsTheStickPushedUp) {
  // The two heights lie on either side of the 0.85 limit.
  for (float y : {0.84f, 0.86f}) {
    SCOPED_TRACE(y);
    Scene sc;
    Ladders* column = MakeColumn(sc.s);
    Player* p = sc.Spawn(false, {3, 0, 3});
    sc.s.Frame();
    p->curState = EBehaviourState::Mining;
    // The square root completes a unit vector, so the height of the direction is exactly y; for
    // 0.86 the x part is about 0.51.
    sc.Hold(glm::vec2(std::sqrt(1 - y * y), y) * 60.0f);
    p->OnOverlapStay(Volume(column, 2));
    const bool climbs = y >= 0.85f;
    EXPECT_EQ(p->curState, climbs ? EBehaviourState::LadderUp : EBehaviourState::Mining);
    if (climbs) {
      EXPECT_EQ(p->transform().position(), glm::vec3(0, 0.5f, 0));
      // The mover is off while climbing and comes back on at an exit.
      EXPECT_FALSE(p->GetComponent<engine::CharacterMover>()->enabled());
    }
  }
}

TEST(Player, LadderVolumesMoveThePlayerOnAndOff) {
  Scene sc;
  Ladders* column = MakeColumn(sc.s);
  Player* p = sc.Spawn(false, {3, 0, 3});
  sc.s.Frame();
  auto* mover = p->GetComponent<engine::CharacterMover>();

  p->OnOverlapStay(Volume(column, 0));  // top entry
  EXPECT_EQ(p->curState, EBehaviourState::LadderDown);
  EXPECT_EQ(p->transform().position(), glm::vec3(0, 1.25f, 0));
  EXPECT_FALSE(mover->enabled());

  p->OnOverlapStay(Volume(column, 1));  // bottom exit
  EXPECT_EQ(p->curState, EBehaviourState::Mining);
  EXPECT_EQ(p->transform().position(), glm::vec3(0, -1, -1));
  EXPECT_TRUE(mover->enabled());

  // The bottom exit left the state at Mining, and exits act only on a climber, so the climb is set
  // up again by hand.
  p->curState = EBehaviourState::LadderUp;
  p->OnOverlapStay(Volume(column, 3));  // top exit
  EXPECT_EQ(p->curState, EBehaviourState::MoveToBuilding);
  EXPECT_EQ(p->transform().position(), glm::vec3(0, 2, 1));

  // Exits do nothing to a player who is not climbing.
  p->OnOverlapStay(Volume(column, 1));
  EXPECT_EQ(p->curState, EBehaviourState::MoveToBuilding);
}

TEST(Player, TouchingAnActiveBlockDigsAndShowsTheShovel) {
  Scene sc;
  Player* p = sc.Spawn(false, {0, 0, -3});
  sc.s.Frame();
  engine::GameObject* shovel = p->shovel.get();
  ASSERT_NE(shovel, nullptr);
  EXPECT_FALSE(shovel->activeSelf());
  engine::GameObject* block = sc.s.world().CreateObject("Block");
  auto* box = block->AddComponent<engine::BoxCollider>();
  p->OnOverlapBegin(*box);
  EXPECT_NE(AnimState(p), "Dig");  // only blocks of the current layer
  block->tag = "ActiveMineral";
  p->OnOverlapBegin(*box);
  EXPECT_EQ(AnimState(p), "Dig");
  // The handler starts the dig; the shovel is checked after a frame has run.
  sc.s.Frame();
  EXPECT_TRUE(shovel->activeSelf());
  sc.s.tw().Run(3.0f);  // the dig plays once and returns
  EXPECT_NE(AnimState(p), "Dig");
  EXPECT_FALSE(shovel->activeSelf());
}

}  // namespace
