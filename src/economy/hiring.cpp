/*
 * Prices, hires and upgrades workers for two panels with separate price lists. The price functions
 * only compute, while Hire and Upgrade change the worker, run the caller's callback and then
 * charge the shared wallet, in that order. Affordability is left to the caller, through CanPay.
 */
#include "economy/hiring.h"

#include <algorithm>

#include "characters/cur_attribute.h"
#include "characters/player.h"
#include "core/game_manager.h"
#include "core/saturate.h"
#include "core/sound_clips.h"
#include "items/rewards.h"
#include "level/level1.h"
#include "level/worker_spawn.h"

namespace hiring {

namespace {

// (1 + rate * count) * base in single precision, truncated toward zero and
// held inside the int range; never below 0, so that no purchase pays.
int ScaledPrice(int base, float rate, int count) {
  // Base 100, rate 0.5 and count 3 give 2.5 * 100 = 250.
  const float value = (1.0f + rate * static_cast<float>(count)) * static_cast<float>(base);
  return std::max(0, SaturatingCast<int>(value));
}

}  // namespace

int HousePrice(const Level1& level, int workers) {
  return ScaledPrice(level.workerPrice, level.workerPriceRateIncreasement, workers);
}

int HouseUpgradePrice(const Level1& level, int grade) {
  return ScaledPrice(level.upgradePrice, level.upgradePriceRateIncreasement, grade);
}

int TopViewPrice(const Level1& level, int workers) {
  // Never below 0, so that no purchase pays.
  return std::max(
      0, SaturatingAffine(level.workerPrice, GameManager::Instance().tuning.workerPriceIncreasement,
                          workers));
}

int TopViewUpgradePrice(const Level1& level, int grade) {
  // Starts from workerPrice, as the top view's hire price does; upgradePrice enters only the
  // worker house's list.
  return std::max(
      0, SaturatingAffine(level.workerPrice,
                          GameManager::Instance().tuning.workerGradeUpIncreasement, grade));
}

bool CanPay(int price) {
  return GameManager::Instance().state.wallet.CanAfford(price);
}

bool Pay(int price) {
  return GameManager::Instance().state.wallet.Spend(price);
}

bool CanUpgrade(int grade) {
  return grade < CurAttribute::kMaxGrade;
}

engine::GameObject* Hire(Level1& level, int price,
                         const std::function<void(engine::GameObject&)>& onHired) {
  engine::GameObject* worker = SpawnWorker(level, 1, WorkerHouseSpot(level));
  // Leaving here skips the callback, the charge, the sound and the reward together.
  if (!worker) return nullptr;
  if (onHired) onHired(*worker);
  if (price != 0) Pay(price);
  SoundClips::Play(SoundClips::kHire);
  Rewards::Hired();
  return worker;
}

void Upgrade(Player& worker, int price, const std::function<void(Player&)>& onUpgraded) {
  CurAttribute& a = worker.curAttribute;
  // The clamp keeps a worker already at kMaxGrade there; CanUpgrade lets a caller find that out
  // beforehand.
  a.SetCurGrade(std::min(SaturatingAdd(a.CurGrade(), 1), CurAttribute::kMaxGrade));
  if (onUpgraded) onUpgraded(worker);
  if (price != 0) Pay(price);
}

}  // namespace hiring
