/*
 * Collects what a run reports as it goes and turns it into one JSON object at the end. Milestones
 * keep their first time, money lands on a fixed time grid, and repeated problems fold into one
 * entry. Finish supplies the end time and stop reason, so ToJson called earlier gives 0 and an
 * empty reason.
 */
#include "autoplay/balance_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace autoplay {

bool BalanceReport::Mark(const std::string& name, double time) {
  // The size is taken before the push, so it is the index the new milestone gets; a known name
  // leaves both containers untouched.
  if (!milestoneIndex_.emplace(name, milestones_.size()).second) return false;
  milestones_.push_back({name, time});
  return true;
}

bool BalanceReport::Has(const std::string& name) const {
  // Relies on milestone times being non-negative, since -1 means not found.
  return TimeOf(name) >= 0.0;
}

double BalanceReport::TimeOf(const std::string& name) const {
  const auto it = milestoneIndex_.find(name);
  return it == milestoneIndex_.end() ? -1.0 : milestones_[it->second].time;
}

void BalanceReport::SampleMoney(double time, int money) {
  // The tolerance lets a time a rounding error short of the boundary count. With 10 s due next, a
  // jump to 31 s writes samples at 10, 20 and 30, all with the current money.
  while (time + 1e-6 >= nextSample_) {
    money_.emplace_back(nextSample_, money);
    nextSample_ += kSampleSeconds;
  }
}

void BalanceReport::Trip(int items) {
  // Empty trips would pull the mean load down.
  if (items > 0) tripLoads_.push_back(items);
}

void BalanceReport::AddProblem(Problem p) {
  for (Problem& q : problems_)
    if (q.kind == p.kind && q.detail == p.detail) {
      // Stops at the maximum, as signed overflow is undefined.
      if (q.count < std::numeric_limits<int>::max()) ++q.count;
      return;
    }
  problems_.push_back(std::move(p));
}

void BalanceReport::Finish(double time, std::string stopReason) {
  endTime_ = time;
  stopReason_ = std::move(stopReason);
}

double BalanceReport::meanLoad() const {
  if (tripLoads_.empty()) return 0.0;
  double sum = 0;
  for (int n : tripLoads_) sum += n;
  return sum / double(tripLoads_.size());
}

namespace {
double Round(double v, double unit) {
  // For example, 12.346 with unit 0.01 becomes 1234.6, then 1235, then 12.35.
  return std::round(v / unit) * unit;
}
}  // namespace

engine::Json BalanceReport::ToJson() const {
  engine::Json out = engine::Json::object();
  out["meta"] = meta;
  out["gameTime"] = Round(endTime_, 0.01);
  out["stopReason"] = stopReason_;
  engine::Json ms = engine::Json::array();
  for (const Milestone& m : milestones_)
    ms.push_back(engine::Json{{"name", m.name}, {"time", Round(m.time, 0.01)}});
  out["milestones"] = std::move(ms);
  engine::Json money = engine::Json::array();
  for (const auto& [t, m] : money_)
    money.push_back(engine::Json{{"time", Round(t, 0.01)}, {"money", m}});
  out["money"] = std::move(money);
  out["trips"] = engine::Json{
      {"count", trips()}, {"meanLoad", Round(meanLoad(), 0.01)}, {"loads", tripLoads_}};
  engine::Json problems = engine::Json::array();
  for (const Problem& p : problems_)
    problems.push_back(engine::Json{{"kind", p.kind},
                                    {"time", Round(p.time, 0.01)},
                                    {"position", engine::ToJson(p.position)},
                                    {"detail", p.detail},
                                    {"count", p.count}});
  out["problems"] = std::move(problems);
  return out;
}

}  // namespace autoplay
