// Hiring and upgrading a level's workers: the one rule that the worker house
// panel and the top view both call, with both panels' price lists side by
// side. The worker house prices by rates of the level's base prices; the top
// view by fixed sums per worker or grade, so a hire there costs more.
#pragma once

#include <functional>

class Level1;
class Player;

namespace engine {
class GameObject;
}

namespace hiring {

// The worker house's price of the next hire with `workers` hired:
// (1 + workerPriceRateIncreasement * workers) * workerPrice.
int HousePrice(const Level1& level, int workers);
// The worker house's price of upgrading a worker of grade `grade`:
// (1 + upgradePriceRateIncreasement * grade) * upgradePrice.
int HouseUpgradePrice(const Level1& level, int grade);
// The top view's: workerPrice + workers * the hire increment.
int TopViewPrice(const Level1& level, int workers);
// The top view's: workerPrice + grade * the upgrade increment.
int TopViewUpgradePrice(const Level1& level, int grade);

// True while the wallet covers `price`.
bool CanPay(int price);
// Takes `price` from the wallet; false, and nothing taken, when it does not cover it.
bool Pay(int price);
// True while a worker of grade `grade` may still be upgraded.
bool CanUpgrade(int grade);

// Hires one worker for `level` at its worker house: `onHired` sees the new
// worker first, then `price` is taken (0 when the panel took it already) and
// the hire is heard and rewarded. The worker, or nullptr (nothing taken)
// when none could be made.
engine::GameObject* Hire(Level1& level, int price,
                         const std::function<void(engine::GameObject&)>& onHired = {});
// One grade up for `worker`, never past the top grade; `onUpgraded` sees it
// before `price` is taken (0 when the panel took it already).
void Upgrade(Player& worker, int price, const std::function<void(Player&)>& onUpgraded = {});

}  // namespace hiring
