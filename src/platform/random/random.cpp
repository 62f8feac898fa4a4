/*
 * Draws its random values from one shared 64-bit Mersenne Twister, which InitState() reseeds, so
 * the same seed and the same calls give the same values again.
 */
#include "platform/random/random.h"

#include <random>

namespace engine::Random {
namespace {
// Our own mapping from raw bits, so sequences do not depend on the standard
// library's distribution implementations.
std::mt19937_64& Gen() {
  static std::mt19937_64 gen(1);
  return gen;
}
double Unit() {
  // The top 53 bits, as many as a double holds exactly, over 2^53 - 1, so that 1 can be reached.
  return double(Gen()() >> 11) * (1.0 / 9007199254740991.0);
}  // [0, 1]
double UnitOpen() {
  return double(Gen()() >> 11) * (1.0 / 9007199254740992.0);
}  // [0, 1)
uint64_t g_seed = 1;
}  // namespace

void InitState(uint64_t seed) {
  g_seed = seed;
  Gen().seed(seed);
}

uint64_t InitialSeed() {
  return g_seed;
}

float Range(float lo, float hi) {
  return static_cast<float>(lo + (double(hi) - lo) * Unit());
}

int Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first, as hi - lo can overflow an int. Range(2, 5) has span 3, and a draw of 0.9 gives
  // 2 + int(2.7) = 4.
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  return static_cast<int>(int64_t(lo) + int64_t(UnitOpen() * double(span)));
}

float value() {
  return static_cast<float>(Unit());
}

glm::vec2 insideUnitCircle() {
  for (;;) {
    glm::vec2 p(Unit() * 2 - 1, Unit() * 2 - 1);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 insideUnitSphere() {
  for (;;) {
    glm::vec3 p(Unit() * 2 - 1, Unit() * 2 - 1, Unit() * 2 - 1);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine::Random
