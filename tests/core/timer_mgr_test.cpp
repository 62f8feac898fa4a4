// The timer service: passes, intervals reached and exceeded, duplicate keys,
// one-shots, and changes to the table from inside an action.
#include "core/timer_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace {

// Most tests here need no world: they pass the elapsed seconds straight to Update. The table is
// shared by the whole program, so it is reset on both sides, which also drops actions that refer
// to a test's locals.
class TimerMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { TimerMgr::ResetForTests(); }
  void TearDown() override { TimerMgr::ResetForTests(); }
  TimerMgr& timers() { return TimerMgr::Instance(); }
};

TEST_F(TimerMgrTest, RepeatedTimerFiresWhenReachedAndDiscardsTheExcess) {
  int fired = 0;
  // Starts at -1 so that an action that never ran cannot pass for the expected 0.
  float curTimeAtFire = -1;
  ASSERT_TRUE(timers().Repeated("CycleSave", 10.0f, [&] {
    ++fired;
    curTimeAtFire = timers().mAll.at("CycleSave").curTime;
  }));
  // The steps add up to 4, 8 and 12 against an interval of 10, so the third one fires. The time
  // then goes to 0 and not to the 2 left over.
  timers().Update(4.0f);
  timers().Update(4.0f);
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(timers().mAll.at("CycleSave").curTime, 8.0f);
  timers().Update(4.0f);
  EXPECT_EQ(fired, 1);
  EXPECT_FLOAT_EQ(curTimeAtFire, 0.0f) << "reset before the action runs";
  EXPECT_FLOAT_EQ(timers().mAll.at("CycleSave").curTime, 0.0f) << "12 - 10 is not carried over";
  // Exactly at the interval counts as reached; a huge step still fires once.
  timers().Update(10.0f);
  // The time was 0, so exactly 10 is enough. The step of 1000 s after it covers a hundred
  // intervals but gives one call, not a hundred.
  EXPECT_EQ(fired, 2);
  timers().Update(1000.0f);
  EXPECT_EQ(fired, 3);
}

TEST_F(TimerMgrTest, IntervalOfZeroOrLessFiresEveryPass) {
  int zero = 0, negative = 0;
  timers().Repeated("zero", 0.0f, [&] { ++zero; });
  timers().Repeated("negative", -1.0f, [&] { ++negative; });
  // Even a step of 0 s satisfies "time has reached the interval" for 0 and -1, so three passes
  // give three calls each.
  for (int i = 0; i < 3; ++i) timers().Update(0.0f);
  EXPECT_EQ(zero, 3);
  EXPECT_EQ(negative, 3);
}

TEST_F(TimerMgrTest, DuplicateKeyIsRefusedAndTheRunningTimerKeepsItsTime) {
  int first = 0, second = 0;
  ASSERT_TRUE(timers().Repeated("k", 10.0f, [&] { ++first; }));
  timers().Update(6.0f);
  // AddTimer and OneShot must both refuse a key in use and leave its entry alone. The 6 s already
  // gathered stay, so 4 more complete the first timer's 10, and the refused 1 s actions never run.
  EXPECT_FALSE(timers().AddTimer(Timer("k", 1.0f, ETimerType::OneShot, [&] { ++second; })));
  EXPECT_FALSE(timers().OneShot("k", 1.0f, [&] { ++second; }));
  EXPECT_FLOAT_EQ(timers().mAll.at("k").curTime, 6.0f);
  timers().Update(4.0f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(TimerMgrTest, OneShotsDueInTheSamePassBothFireAndGo) {
  std::vector<std::string> fired;
  timers().OneShot("a", 1.0f, [&] { fired.push_back("a"); });
  timers().OneShot("b", 0.5f, [&] { fired.push_back("b"); });
  timers().Repeated("r", 5.0f, [] {});
  // Reaches a exactly and goes past b. Only the number of calls is checked, not their order. Both
  // entries are removed in this pass while the 5 s repeating timer stays.
  timers().Update(1.0f);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(timers().mAll.size(), 1u);
  EXPECT_TRUE(timers().mAll.count("r"));
  timers().Update(1.0f);
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimerMgrTest, DeleteResults) {
  // The result tells whether something was removed, so a missing key and an empty table both give
  // false.
  EXPECT_FALSE(timers().DeleteTimer("missing"));
  EXPECT_FALSE(timers().AllDeleteTimer());
  timers().Repeated("a", 1.0f, [] {});
  timers().Repeated("b", 1.0f, [] {});
  EXPECT_TRUE(timers().DeleteTimer("a"));
  EXPECT_FALSE(timers().DeleteTimer("a"));
  EXPECT_TRUE(timers().AllDeleteTimer());
  EXPECT_TRUE(timers().mAll.empty());
}

// An action that changes the table: every other timer present at the start of
// the pass is still advanced exactly once, and timers it adds wait a pass.
TEST_F(TimerMgrTest, ActionsThatChangeTheTableSkipNobody) {
  struct Case {
    const char* what;
    std::function<void(TimerMgr&)> change;
  };
  // In sorted order "n" follows "m" directly and "mm" falls between them, so these keys hit the
  // entry a walk would visit next and a new entry lying just ahead of it.
  const std::vector<Case> cases = {
      {"deletes itself", [](TimerMgr& t) { t.DeleteTimer("m"); }},
      {"deletes the timer visited next", [](TimerMgr& t) { t.DeleteTimer("n"); }},
      {"deletes one already visited", [](TimerMgr& t) { t.DeleteTimer("a"); }},
      {"adds a timer", [](TimerMgr& t) { t.Repeated("mm", 100.0f, [] {}); }},
      {"deletes itself and adds itself again",
       [](TimerMgr& t) {
         t.DeleteTimer("m");
         // With an interval of 0 this timer would fire, and be removed, as soon as a pass reached
         // it. Finding it in the table afterwards shows that it waited, and that removing the
         // fired timer did not take the new one under the same key.
         t.OneShot("m", 0.0f, [] {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimerMgr::ResetForTests();
    TimerMgr& t = TimerMgr::Instance();
    // The trigger "m" sits between the others whatever order they are visited in.
    for (const char* key : {"a", "n", "z"}) t.Repeated(key, 100.0f, [] {});
    // The 1 s interval makes only this timer fire in the pass below; the others, at 100 s, just
    // gather time.
    t.Repeated("m", 1.0f, [&t, &c] { c.change(t); });
    t.Update(1.0f);
    for (const char* key : {"a", "n", "z"}) {
      auto it = t.mAll.find(key);
      if (it != t.mAll.end()) {
        // Exactly 1 is expected: 0 would mean the timer was skipped, 2 that it was advanced twice.
        // A timer the action deleted is not looked at.
        EXPECT_FLOAT_EQ(it->second.curTime, 1.0f) << key;
      }
    }
    if (auto it = t.mAll.find("mm"); it != t.mAll.end()) {
      EXPECT_FLOAT_EQ(it->second.curTime, 0.0f) << "a timer added by an action waits a pass";
    }
    if (std::string(c.what) == "deletes itself and adds itself again") {
      ASSERT_TRUE(t.mAll.count("m")) << "the new one-shot is not the one that fired";
      EXPECT_EQ(t.mAll.at("m").type, ETimerType::OneShot);
    }
  }
}

TEST_F(TimerMgrTest, UpdateUsesScaledFrameTime) {
  testing_support::TestWorld world(0.25f);
  int fired = 0;
  timers().Repeated("r", 10.0f, [&] { ++fired; });
  // A frame of 0.25 s now counts as 1.25 s, so the eighth frame brings the timer to exactly 10.
  // Frame comes before Update in the loop, since Update without an argument takes the time of the
  // current frame.
  world->time().timeScale = 5.0f;
  for (int i = 0; i < 8; ++i) {  // 2 s of real time
    world.Frame();
    timers().Update();
  }
  EXPECT_EQ(fired, 1);
  // With the scale at 0 the timer does not move, and its time stays at the 0 it was set to when it
  // fired.
  world->time().timeScale = 0.0f;
  for (int i = 0; i < 400; ++i) {
    world.Frame();
    timers().Update();
  }
  EXPECT_EQ(fired, 1);
  EXPECT_FLOAT_EQ(timers().mAll.at("r").curTime, 0.0f);
}

}  // namespace
