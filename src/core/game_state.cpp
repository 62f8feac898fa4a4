/*
 * Works out what an income pays in a given round and books money in the wallet and the world's
 * total together.
 */
#include "core/game_state.h"

#include "core/saturate.h"

int GameState::IncomeInRound(int base, int round) {
  const int r = round < 1 ? 1 : (round > kMaxRound ? kMaxRound : round);
  // x (r + 1) / 2: 1, 1.5, 2, ... truncated toward zero like every income.
  return ClampToInt(static_cast<int64_t>(base) * (r + 1) / 2);
}

std::string GameState::IncomeBonusText(int round) {
  if (round <= 1) return "";
  const int r = round > kMaxRound ? kMaxRound : round;
  // Round 2 gives 15, shown as "x1.5"; round 3 gives 20, shown as "x2".
  const int tenths = (r + 1) * 5;  // (r + 1) / 2 in tenths
  std::string text = "x" + std::to_string(tenths / 10);
  if (tenths % 10) text += "." + std::to_string(tenths % 10);
  return text;
}

int GameState::Earn(int base) {
  const int paid = IncomeInRound(base, round);
  if (paid <= 0) return paid;
  wallet.Credit(paid);
  worldEarned = SaturatingAdd(worldEarned, paid);
  return paid;
}

void GameState::Receive(int amount) {
  if (amount <= 0) return;
  wallet.Credit(amount);
  worldEarned = SaturatingAdd(worldEarned, amount);
}
