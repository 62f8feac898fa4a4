#include <gtest/gtest.h>

#include "core/tuning.h"
#include "platform/random/random.h"
#include "support/shipped_assets.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::Random::InitState(1);
  (void)testing_support::ShippedAssetRoot();
  // As the game does at start, from the shipped assets: many fixtures point
  // the asset root at a folder of their own later.
  (void)Tuning::Shipped();
  return RUN_ALL_TESTS();
}
