// What one autoplay run measured: the game time of each milestone (first time
// only), money sampled every 10 s of game time, the trips from the pit to the
// pads, and whatever went wrong on the way. Written as JSON at the end of a run.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/json/json.h"

namespace autoplay {

struct Milestone {
  std::string name;
  double time = 0;
};

struct Problem {
  std::string kind;  // "fall", "stuck", "frozen panel", "ride while digging", "no progress"
  double time = 0;
  glm::vec3 position{0.0f};
  std::string detail;
  int count = 1;  // how often it happened; time and position are of the first
};

class BalanceReport {
 public:
  static constexpr double kSampleSeconds = 10.0;

  // Records `name` at `time` the first time it is reached; false if it was already.
  bool Mark(const std::string& name, double time);
  bool Has(const std::string& name) const;
  // The time of `name`, or a negative number when it was never reached.
  double TimeOf(const std::string& name) const;
  // Takes a money sample for every 10 s boundary passed since the last one
  // (the first at time 0), so samples stay on the grid whatever the frame time.
  void SampleMoney(double time, int money);
  // A trip ends when a load of `items` has been handed over on the pads.
  void Trip(int items);
  // A problem met again (same kind and detail) only counts up.
  void AddProblem(Problem p);

  void Finish(double time, std::string stopReason);
  const std::vector<Milestone>& milestones() const { return milestones_; }
  const std::vector<Problem>& problems() const { return problems_; }
  int trips() const { return static_cast<int>(tripLoads_.size()); }
  double meanLoad() const;
  const std::string& stopReason() const { return stopReason_; }

  // Run facts worth keeping next to the figures (seed, frame time).
  engine::Json meta = engine::Json::object();
  engine::Json ToJson() const;

 private:
  std::vector<Milestone> milestones_;
  // Name to index in milestones_: the bot asks after every milestone every frame.
  std::unordered_map<std::string, size_t> milestoneIndex_;
  std::vector<std::pair<double, int>> money_;
  double nextSample_ = 0.0;
  std::vector<int> tripLoads_;
  std::vector<Problem> problems_;
  double endTime_ = 0.0;
  std::string stopReason_;
};

}  // namespace autoplay
