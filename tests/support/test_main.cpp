/*
 * Runs the tests with the engine's random generator seeded with 1.
 */
#include <gtest/gtest.h>

#include "platform/random/random.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::Random::InitState(1);
  return RUN_ALL_TESTS();
}
