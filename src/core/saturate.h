// Integer counters (money, prices, counts) saturate instead of overflowing.
#pragma once

#include <cstdint>

// a + b, held at the ends of the int range.
constexpr int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int>(sum);
}

// a - b, held at the ends of the int range.
constexpr int SaturatingSub(int a, int b) {
  const int64_t diff = static_cast<int64_t>(a) - b;
  if (diff > INT32_MAX) return INT32_MAX;
  if (diff < INT32_MIN) return INT32_MIN;
  return static_cast<int>(diff);
}
