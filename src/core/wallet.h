// The run's money: the one place that earns and spends it. Every income is
// credited here the moment it is delivered; coins flying to the counter are
// only a picture of it.
#pragma once

class Wallet {
 public:
  int Balance() const { return balance_; }
  bool CanAfford(int price) const { return price >= 0 && balance_ >= price; }
  // Adds `amount` (ignored unless positive), held in the int range.
  void Credit(int amount);
  // Takes `price` if the balance covers it; false and no change otherwise
  // (a negative price is no purchase either).
  bool Spend(int price);
  // The balance a load or a new world starts from (never negative).
  void Reset(int balance);

 private:
  int balance_ = 0;
};
