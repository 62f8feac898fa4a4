// The balance report: milestones keep their first time, money samples stay on
// the 10 s grid whatever the frame time, repeated problems count up, and the
// JSON carries what the balance tool reads.
#include "autoplay/balance_report.h"

#include <gtest/gtest.h>

namespace {

using autoplay::BalanceReport;

TEST(BalanceReportTest, MilestoneKeepsTheFirstTime) {
  BalanceReport r;
  EXPECT_TRUE(r.Mark("first money", 9.5));
  EXPECT_FALSE(r.Mark("first money", 30.0));
  EXPECT_TRUE(r.Mark("mine 1 worker house paid", 50.0));
  EXPECT_DOUBLE_EQ(r.TimeOf("first money"), 9.5);
  EXPECT_LT(r.TimeOf("mine 2 reached"), 0.0);
  ASSERT_EQ(r.milestones().size(), 2u);
  EXPECT_EQ(r.milestones()[1].name, "mine 1 worker house paid");
}

TEST(BalanceReportTest, MoneySamplesFallOnTheTenSecondGrid) {
  struct Case {
    const char* name;
    double step;  // frame time
  };
  for (const Case& c : {Case{"small frames", 1.0 / 60}, Case{"frames that skip the grid", 3.3},
                        Case{"one frame longer than a sample", 25.0}}) {
    SCOPED_TRACE(c.name);
    BalanceReport r;
    int money = 0;
    for (double t = 0; t <= 30.0 + 1e-9; t += c.step) {
      r.SampleMoney(t, money);
      money = static_cast<int>(t);  // what the next frame sees
    }
    r.Finish(30.0, "budget");
    const engine::Json j = r.ToJson();
    ASSERT_GE(j["money"].size(), 3u);
    for (size_t i = 0; i < j["money"].size(); ++i)
      EXPECT_DOUBLE_EQ(j["money"][i]["time"].get<double>(), 10.0 * double(i));
    // A sample shows the money of the frame that reached its time, never a later one.
    for (const auto& s : j["money"]) EXPECT_LE(s["money"].get<int>(), s["time"].get<double>());
  }
}

TEST(BalanceReportTest, RepeatedProblemCountsUpAndKeepsItsFirstTime) {
  BalanceReport r;
  r.AddProblem({"stuck", 12.0, {1, 2, 3}, "no headway while trying to dig"});
  r.AddProblem({"stuck", 40.0, {4, 5, 6}, "no headway while trying to dig"});
  r.AddProblem({"stuck", 41.0, {0, 0, 0}, "no headway while trying to deliver"});
  r.AddProblem({"fall", 50.0, {0, -9, 0}, "mine 1: under the floor"});
  ASSERT_EQ(r.problems().size(), 3u);
  EXPECT_EQ(r.problems()[0].count, 2);
  EXPECT_DOUBLE_EQ(r.problems()[0].time, 12.0);
  EXPECT_EQ(r.problems()[0].position, glm::vec3(1, 2, 3));
  EXPECT_EQ(r.problems()[1].count, 1);
}

TEST(BalanceReportTest, JsonCarriesTripsStopAndProblems) {
  BalanceReport r;
  r.meta = {{"seed", 3}};
  r.Trip(10);
  r.Trip(0);  // nothing handed over: no trip
  r.Trip(41);
  r.Mark("first block dug", 4.2);
  r.AddProblem({"fall", 598.0, {14.3f, -8.8f, 1.0f}, "mine 1: under the floor"});
  r.Finish(600.0, "fell");
  const engine::Json j = r.ToJson();
  EXPECT_EQ(j["meta"]["seed"], 3);
  EXPECT_EQ(j["stopReason"], "fell");
  EXPECT_DOUBLE_EQ(j["gameTime"].get<double>(), 600.0);
  EXPECT_EQ(j["trips"]["count"], 2);
  EXPECT_DOUBLE_EQ(j["trips"]["meanLoad"].get<double>(), 25.5);
  EXPECT_EQ(j["milestones"][0]["name"], "first block dug");
  EXPECT_EQ(j["problems"][0]["kind"], "fall");
  EXPECT_EQ(j["problems"][0]["count"], 1);
  EXPECT_EQ(j["problems"][0]["position"].size(), 3u);
}

}  // namespace
