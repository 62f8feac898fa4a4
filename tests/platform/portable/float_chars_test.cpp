// The fallback float <charconv> gives what the standard library gives, where
// the library has its own (the desktop); the web build uses the fallback.
#define QUARRY_FLOAT_CHARS_FALLBACK 1
#include "platform/portable/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the portable float conversions against the standard library. Two helpers turn a float
// into text, one through std::to_chars and one through the fallback, and the tests compare their
// output over the values from Sweep, then compare parsing over a table of good and malformed
// strings. The last test goes through the plain portable names and checks that written text reads
// back as the same value.
std::string Std(float v, std::chars_format f) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, f);
  return std::string(buf, r.ptr);
}
std::string Fallback(float v, std::chars_format f) {
  char buf[128];
  auto r = portable::fallback::ToChars(buf, buf + sizeof buf, v, f);
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Floats spread over every exponent, plus the ones saves hold most.
std::vector<float> Sweep() {
  std::vector<float> out = {0.0f,
                            -0.0f,
                            1.0f,
                            0.1f,
                            0.5f,
                            1e-7f,
                            9.99999e-8f,
                            1e21f,
                            1e20f,
                            3.0e38f,
                            1.17549435e-38f,
                            1e-45f,
                            123456.789f,
                            16777216.0f,
                            16777217.0f,
                            0.3f,
                            2.5f,
                            100.0f,
                            1e10f};
  // Walks the bit patterns from zero up to, but not including, infinity (0x7f800000). The step is
  // 1009 * 97 = 97873, well below the 2^23 patterns of one exponent, so each exponent gets about
  // 85 samples. The sign bit is never set here, so callers negate where they need to.
  for (uint32_t bits = 0; bits < 0x7f800000u; bits += 0x3f1u * 97u)
    out.push_back(std::bit_cast<float>(bits));
  return out;
}

TEST(FloatChars, ToCharsMatchesTheLibrary) {
  for (float v : Sweep()) {
    for (auto f : {std::chars_format::fixed, std::chars_format::scientific}) {
      // ASSERT stops at the first mismatch instead of reporting thousands.
      ASSERT_EQ(Fallback(v, f), Std(v, f))
          << "bits " << std::bit_cast<uint32_t>(v) << " format " << int(f);
      ASSERT_EQ(Fallback(-v, f), Std(-v, f));
    }
  }
}

TEST(FloatChars, ToCharsReportsAShortBuffer) {
  char buf[3];
  // "1234.5" needs six characters and the buffer holds three.
  auto r = portable::fallback::ToChars(buf, buf + sizeof buf, 1234.5f, std::chars_format::fixed);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(FloatChars, FromCharsMatchesTheLibrary) {
  const char* cases[] = {"1.5",    "-0.25",
                         "0",      "-0",
                         "1e-7",   "3.4028235e38",
                         "1e39",   "1e-50",
                         "1e-40",  "0x10",
                         "+1",     " 1",
                         "",       "-",
                         ".5",     "5.",
                         "1e",     "1e+",
                         "abc",    "inf",
                         "-nan",   "12abc",
                         "7.0e2x", "0.1f",
                         "00012",  "1.17549435e-38"};
  for (const char* text : cases) {
    const char* end = text + std::strlen(text);
    // A failed parse leaves its output untouched, so for "abc" both must still hold 42.
    float a = 42.0f, b = 42.0f;
    auto ra = portable::fallback::FromChars(text, end, a);
    auto rb = std::from_chars(text, end, b);
    EXPECT_EQ(ra.ec, rb.ec) << '"' << text << '"';
    EXPECT_EQ(ra.ptr - text, rb.ptr - text) << '"' << text << '"';
    // Comparing bits tells -0 from 0 and lets a NaN match itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)) << '"' << text << '"';
    // The range differs for double: "1e39" overflows a float but parses here.
    double da = 42.0, db = 42.0;
    ra = portable::fallback::FromChars(text, end, da);
    rb = std::from_chars(text, end, db);
    EXPECT_EQ(ra.ec, rb.ec) << '"' << text << '"';
    EXPECT_EQ(ra.ptr - text, rb.ptr - text) << '"' << text << '"';
    EXPECT_EQ(std::bit_cast<uint64_t>(da), std::bit_cast<uint64_t>(db)) << '"' << text << '"';
  }
}

TEST(FloatChars, EveryWrittenFloatReadsBack) {
  for (float v : Sweep()) {
    char buf[128];
    auto w = portable::ToChars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    float back = 0.0f;
    // No terminator is written, so w.ptr marks where the text ends.
    auto r = portable::FromChars(buf, w.ptr, back);
    ASSERT_EQ(r.ec, std::errc());
    ASSERT_EQ(back, v);
  }
}

}  // namespace
