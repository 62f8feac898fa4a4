/*
 * Turns an absence into coins with functions that keep no state. CountedSeconds yields the seconds
 * and WorkerIncomePerSecond the income that Earned takes, and RewardAt finds a reward per item
 * that such an income can be built from.
 */
#include "economy/away_earnings.h"

#include <algorithm>
#include <cmath>

#include "economy/structure_group.h"

namespace away {

int64_t CountedSeconds(int64_t savedAt, int64_t now) {
  if (savedAt < kEarliestSaveTime || now < kEarliestSaveTime) return 0;
  if (now <= savedAt) return 0;
  const int64_t away = now - savedAt;
  if (away < kMinSeconds) return 0;
  return std::min(away, kCapSeconds);
}

double WorkerIncomePerSecond(int load, int reward) {
  if (load <= 0 || reward <= 0) return 0.0;
  return static_cast<double>(load) * reward / kTripSeconds;
}

int Earned(int64_t seconds, double incomePerSecond) {
  // The negated comparison also turns away NaN.
  if (seconds <= 0 || !(incomePerSecond > 0.0)) return 0;
  // 100 seconds at 0.25 coins a second give 7.5, floored to 7.
  const double coins = std::floor(static_cast<double>(seconds) * incomePerSecond * kShare);
  return coins >= 2147483647.0 ? 2147483647 : static_cast<int>(coins);
}

int RewardAt(const std::vector<StructureInfo>& structures, int delivered) {
  int64_t reached = 0;
  for (const StructureInfo& s : structures) {
    reached += std::max(0, s.structurePrice);
    // With prices 10 and 20, a count of 10 already belongs to the second structure; a price of
    // zero or less ends the search.
    if (delivered < reached || s.structurePrice <= 0) return s.perMoneyReward;
  }
  return structures.empty() ? 0 : structures.back().perMoneyReward;
}

std::string DurationText(int64_t seconds) {
  const int64_t minutes = std::max<int64_t>(0, seconds) / 60;
  const int64_t h = minutes / 60, m = minutes % 60;
  if (h == 0) return std::to_string(m) + " min";
  return std::to_string(h) + " h " + (m < 10 ? "0" : "") + std::to_string(m) + " min";
}

}  // namespace away
