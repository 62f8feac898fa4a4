// What the workers earn while the game is closed: a share of their income
// over the time since the last save, by the wall clock, up to a cap. The
// time counts only when both ends are known and make sense: a clock set back
// (or a save from the future) counts nothing, a save from before the game
// existed counts nothing, and a clock set far forward counts the cap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StructureInfo;

namespace away {

// 2020-01-01 00:00 UTC: a save time before it is no time of this game.
constexpr int64_t kEarliestSaveTime = 1577836800;
// Shorter absences earn nothing (a restart is no time away).
constexpr int64_t kMinSeconds = 60;
// The most time that counts: three hours.
constexpr int64_t kCapSeconds = 3 * 3600;
// The share of their playing income that workers earn while away.
constexpr double kShare = 0.3;
// Seconds a worker takes for one round trip: down, dig a load, up, deliver.
constexpr double kTripSeconds = 45.0;

// The seconds that count between a save at `savedAt` and `now` (both wall
// seconds since 1970 UTC, 0 meaning unknown): 0 when either is unknown or
// implausible or the clock went back, at most kCapSeconds.
int64_t CountedSeconds(int64_t savedAt, int64_t now);

// Coins a second of one worker at play: a load of `load` items worth `reward`.
double WorkerIncomePerSecond(int load, int reward);

// The coins earned over `seconds` at `incomePerSecond` of playing income.
int Earned(int64_t seconds, double incomePerSecond);

// The reward per item of the structure that `delivered` items have reached
// in a group of `structures` (the last one takes items without end).
int RewardAt(const std::vector<StructureInfo>& structures, int delivered);

// "2 h 05 min", "45 min".
std::string DurationText(int64_t seconds);

}  // namespace away
