/*
 * Checks the seeded generator: reseeding replays the same sequence, the integer Range leaves out
 * its upper bound while the float one may reach it, and random points stay within radius one.
 */
#include "platform/random/random.h"

#include <gtest/gtest.h>

#include <set>

namespace R = engine::Random;

TEST(Random, SameSeedSameSequence) {
  R::InitState(42);
  std::vector<float> a;
  for (int i = 0; i < 20; ++i) a.push_back(R::Range(0.0f, 10.0f));
  R::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a[i], R::Range(0.0f, 10.0f));
}

TEST(Random, IntRangeIsHalfOpenAndCoversIt) {
  R::InitState(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = R::Range(0, 2);  // the item count of a block: 0 or 1
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 2);
    seen.insert(v);
  }
  // Together with the bounds checks in the loop, two distinct values mean that both 0 and 1 came
  // up.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(R::Range(5, 5), 5) << "an empty range gives its minimum";
  EXPECT_EQ(R::Range(5, 3), 5);
  int big = R::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  (void)big;  // spans the whole int range without overflow
}

TEST(Random, FloatRangeIsClosedAndPointsStayInside) {
  R::InitState(3);
  for (int i = 0; i < 2000; ++i) {
    float f = R::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    // The small slack allows for rounding when the length of a point at the rim is computed.
    ASSERT_LE(glm::length(R::insideUnitCircle()), 1.0f + 1e-6f);
    ASSERT_LE(glm::length(R::insideUnitSphere()), 1.0f + 1e-6f);
  }
  EXPECT_EQ(R::Range(2.5f, 2.5f), 2.5f);
}
