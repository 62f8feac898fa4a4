/*
 * Keeps the balance between zero and the int maximum through every credit, purchase and reset.
 */
#include "core/wallet.h"

#include "core/saturate.h"

void Wallet::Credit(int amount) {
  if (amount > 0) balance_ = SaturatingAdd(balance_, amount);
}

bool Wallet::Spend(int price) {
  if (!CanAfford(price)) return false;
  balance_ -= price;
  return true;
}

void Wallet::Reset(int balance) {
  balance_ = balance < 0 ? 0 : balance;
}
