/*
 * Checks the singleton template with a struct that counts its first-use hook: one object is shared
 * until a reset, after which the next use makes a new one with default fields.
 */
#include "core/singleton.h"

#include <gtest/gtest.h>

namespace {

struct Counter : Singleton<Counter> {
  int value = 0;
  int firstUses = 0;
  void OnFirstUse() { ++firstUses; }
};

}  // namespace

// An explicit instantiation compiles the template's members for Counter here, including those the
// test does not call.
template class Singleton<Counter>;

TEST(Singleton, OneInstanceMadeOnFirstUseUntilReset) {
  Counter::ResetForTests();
  Counter& a = Counter::Instance();
  a.value = 5;
  EXPECT_EQ(&Counter::Instance(), &a);
  EXPECT_EQ(Counter::Instance().firstUses, 1) << "the first-use hook ran once";
  Counter::ResetForTests();
  EXPECT_EQ(Counter::Instance().value, 0) << "a fresh instance after the reset";
  EXPECT_EQ(Counter::Instance().firstUses, 1);
}
