// Integer arithmetic that saturates instead of overflowing: money, prices,
// counts and every float-to-integer conversion of outside data are held at
// the ends of their type's range. The one home of these helpers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// v held inside the int range.
constexpr int ClampToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// a + b, held at the ends of the int range.
constexpr int SaturatingAdd(int a, int b) {
  return ClampToInt(static_cast<int64_t>(a) + b);
}

// a - b, held at the ends of the int range.
constexpr int SaturatingSub(int a, int b) {
  return ClampToInt(static_cast<int64_t>(a) - b);
}

// base + step * times, held at the ends of the int range (the product of two
// ints always fits in 64 bits, and so does the sum).
constexpr int SaturatingAffine(int base, int step, int times) {
  return ClampToInt(static_cast<int64_t>(base) + static_cast<int64_t>(step) * times);
}

// A floating value as the integer type I: truncated toward zero, held at the
// ends of I's range, not-a-number as 0. A plain cast of an out-of-range value
// is undefined behaviour.
template <class I, class F>
constexpr I SaturatingCast(F value) {
  static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
  if (value != value) return 0;
  // Both limits as F: the upper one rounds up to a power of two, so the test
  // is >=, and anything past it is the top of the range.
  constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
  constexpr F hi = static_cast<F>(std::numeric_limits<I>::max());
  if (value <= lo) return std::numeric_limits<I>::min();
  if (value >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}
