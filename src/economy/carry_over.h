// What the player brings into a new world. Money saved up in the last world
// would buy the new one's worker house and workers the moment it opens, so it
// is not kept as money: it makes the miner stronger (a grade: faster, carries
// more), each grade dearer than the last, and only a little change is kept.
#pragma once

#include <string>

class CurAttribute;
class Player;

namespace carry_over {

inline constexpr int kGradeCost = 200;  // grade g to g + 1 costs kGradeCost * g
inline constexpr int kMaxGrade = 12;
inline constexpr int kKeepAtMost = 100;  // change kept as money
inline constexpr int kCapacityPerGrade = 10;
inline constexpr float kSpeedPerGrade = 0.1f;
inline constexpr int kFastestGrade = 6;  // speed stops rising here, capacity at kMaxGrade

struct Outcome {
  int grade = 1;  // the miner's grade after
  int money = 0;  // the money kept
};

// What `money` brought into a world makes of a miner of `grade`.
Outcome Convert(int money, int grade);

// The player's own speed and capacity at its grade (a worker's come from
// CurAttribute::SetCurGrade).
void ApplyMinerGrade(CurAttribute& attribute);

// The note the HUD shows, e.g. "1,400 COINS MADE YOUR MINER GRADE 4".
std::string Note(int money, const Outcome& o);

// At the start of a new world: converts the money of the game (and what
// coins on their way to the counter would still add) into the player's grade
// and keeps the change; says so on the HUD. No effect without money or
// without a player.
void EnterWorld(Player* player);

}  // namespace carry_over
