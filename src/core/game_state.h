// The run as it is saved: the wallet, the world and round being played and
// the current world's summary so far. The save reads and writes this object;
// the systems that earn, spend or move on are handed it.
#pragma once

#include <string>

#include "core/wallet.h"

class GameState {
 public:
  Wallet wallet;
  int nowLevel = 1;
  // After the last world the game goes round again from the first one; each
  // round finished raises every income by half of its base.
  static constexpr int kMaxRound = 1000;
  int round = 1;
  // The current world so far, for its summary: seconds played, money earned.
  double worldTime = 0.0;
  int worldEarned = 0;

  // `base` as paid in `round` (1: as it stands), held in the int range.
  static int IncomeInRound(int base, int round);
  // The multiplier of the round as the HUD shows it: "x1.5"; empty in round 1.
  static std::string IncomeBonusText(int round);

  // An income of `base` delivered now: paid in this round, credited to the
  // wallet and counted as earned in this world. Returns what was paid.
  int Earn(int base);
  // Money that is no income of this world's play (the workers' earnings
  // while away, an ad's bonus): credited, and counted as earned in it.
  void Receive(int amount);

  // The first steps are told in the first world of the first round only.
  bool FirstWorld() const { return nowLevel <= 1 && round <= 1; }
};
