/*
 * Turns the wallet left over from one world into miner grades for the next. EnterWorld reads the
 * balance, lets Convert split it into grades and change, and writes the change back. If the grade
 * moved, it is stored on the player first and the speed and capacity are then worked out from it;
 * the HUD note comes last.
 */
#include "economy/carry_over.h"

#include <algorithm>

#include "characters/cur_attribute.h"
#include "characters/player.h"
#include "core/feedback.h"
#include "core/game_manager.h"
#include "items/ui_display.h"

namespace carry_over {

Outcome Convert(int money, int grade) {
  Outcome o{std::max(grade, 1), std::max(money, 0)};
  // 1,400 coins at grade 1 pay 200, 400 and 600 and reach grade 4; the 200 left does not cover the
  // next 800 and is then cut to 100.
  while (o.grade < kMaxGrade && o.money >= kGradeCost * o.grade) {
    o.money -= kGradeCost * o.grade;
    ++o.grade;
  }
  o.money = std::min(o.money, kKeepAtMost);
  return o;
}

void ApplyMinerGrade(CurAttribute& attribute) {
  const GameManager& gm = GameManager::Instance();
  const int g = std::clamp(attribute.CurGrade(), 1, kMaxGrade);
  attribute.curMoveSpeed =
      gm.tuning.playerMovementSpeed + kSpeedPerGrade * float(std::min(g, kFastestGrade) - 1);
  attribute.loadCapacity = SaturatingAdd(gm.tuning.playerLoadCapacity, kCapacityPerGrade * (g - 1));
}

namespace {
std::string Grouped(int n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
}  // namespace

std::string Note(int money, const Outcome& o) {
  return Grouped(money) + " COINS MADE YOUR MINER GRADE " + std::to_string(o.grade);
}

void EnterWorld(Player* player) {
  GameManager& gm = GameManager::Instance();
  if (!player || !player->IsPlayer()) return;
  // Coins still flying to the counter from the last world are in the wallet
  // already; their picture goes with the old world.
  const int brought = gm.state.wallet.Balance();
  if (brought <= 0) return;
  UIDisplay::DropAllFlights();
  const int before = player->curAttribute.CurGrade();
  const Outcome o = Convert(brought, before);
  gm.state.wallet.Reset(o.money);
  if (o.grade != before) {
    player->curAttribute.SetCurGrade(o.grade);
    // Reads the grade back from the attribute, so it has to follow SetCurGrade.
    ApplyMinerGrade(player->curAttribute);
  }
  Feedback::Note(Note(brought, o));
}

}  // namespace carry_over
