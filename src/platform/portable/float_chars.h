// Float and double <charconv> where the standard library lacks them (libc++
// 14, the web build's, has the integer ones only). With a library that has
// them these are std's own; without, the same results: the shortest text that
// reads back to the same float, and reading as from_chars does (no leading
// '+' or space, no hex prefix), correctly rounded by strtof/strtod.
#pragma once

#include <charconv>
#include <system_error>

// A library without them takes the fallback; a test may ask for it to check it
// against the library's own (QUARRY_FLOAT_CHARS_FALLBACK before the include).
#if !defined(__cpp_lib_to_chars) || __cpp_lib_to_chars < 201611L
#define QUARRY_FLOAT_CHARS_NO_STD 1
#ifndef QUARRY_FLOAT_CHARS_FALLBACK
#define QUARRY_FLOAT_CHARS_FALLBACK 1
#endif
#endif

#ifdef QUARRY_FLOAT_CHARS_FALLBACK
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace portable {

#ifdef QUARRY_FLOAT_CHARS_FALLBACK
namespace fallback {
namespace detail {

template <class F>
std::from_chars_result Parse(const char* first, const char* last, F& value) {
  if (first == last) return {first, std::errc::invalid_argument};
  const char* digits = first + (*first == '-');
  if (digits == last || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.' ||
                          *digits == 'i' || *digits == 'I' || *digits == 'n' || *digits == 'N'))
    return {first, std::errc::invalid_argument};
  // No hex: "0x10" reads as 0, its "x10" left over.
  if (digits + 1 < last && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    last = digits + 1;
  const std::string text(first, last);  // strto* needs its end
  char* end = nullptr;
  errno = 0;
  const F v = sizeof(F) == sizeof(float) ? F(std::strtof(text.c_str(), &end))
                                         : F(std::strtod(text.c_str(), &end));
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // strto* also flags a subnormal result; only overflow and underflow to zero
  // are out of range.
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {ptr, std::errc::result_out_of_range};
  value = v;
  return {ptr, std::errc()};
}

}  // namespace detail

inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return detail::Parse(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return detail::Parse(first, last, value);
}

// Finite values in fixed or scientific form.
inline std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format f) {
  std::string s;
  if (std::signbit(value)) s += '-';
  const float a = std::fabs(value);
  if (std::isnan(a) || std::isinf(a)) {
    s += std::isnan(a) ? "nan" : "inf";
  } else if (a == 0.0f) {
    s += f == std::chars_format::scientific ? "0e+00" : "0";
  } else {
    // The fewest significant digits that read back to the same float.
    char e[32];
    for (int p = 0; p < 9; ++p) {
      std::snprintf(e, sizeof e, "%.*e", p, double(a));
      if (std::strtof(e, nullptr) == a) break;
    }
    const char* mark = std::strchr(e, 'e');
    std::string digits(e, size_t(mark - e));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exp10 = std::atoi(mark + 1);
    const int n = int(digits.size());
    if (f == std::chars_format::scientific) {
      s += digits[0];
      if (n > 1) s += '.' + digits.substr(1);
      const int x = exp10 < 0 ? -exp10 : exp10;
      s += exp10 < 0 ? "e-" : "e+";
      if (x < 10) s += '0';
      s += std::to_string(x);
    } else if (exp10 >= n - 1) {
      // A whole number is written exactly, every digit of its binary value.
      char w[64];
      std::snprintf(w, sizeof w, "%.0f", double(a));
      s += w;
    } else if (exp10 >= 0) {
      s += digits.substr(0, size_t(exp10 + 1)) + '.' + digits.substr(size_t(exp10 + 1));
    } else {
      s += "0." + std::string(size_t(-exp10 - 1), '0') + digits;
    }
  }
  if (size_t(last - first) < s.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, s.data(), s.size());
  return {first + s.size(), std::errc()};
}

}  // namespace fallback
#endif

#ifdef QUARRY_FLOAT_CHARS_NO_STD
using fallback::FromChars;
using fallback::ToChars;
#else
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format f) {
  return std::to_chars(first, last, value, f);
}
#endif

}  // namespace portable
