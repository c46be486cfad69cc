// SPDX-License-Identifier: MIT
#include "console/fixed_point.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace console {
namespace {

// The formatter adds no terminating null, so the string is built from the returned length.
std::string Format(double value, int precision) {
  std::array<char, max_fixed_point_length> buffer;
  const std::size_t length = format_fixed_point(value, precision, buffer);
  return std::string(buffer.data(), length);
}

// The reference for the differential tests. The buffer holds the longest result at precision 9,
// 320 characters, and the terminating null.
std::string Snprintf(double value, int precision) {
  std::array<char, 400> buffer;
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", precision, value);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Hexadecimal shows the exact bits in failure messages, where neighbouring doubles could look
// alike in decimal.
std::string HexFloat(double value) {
  std::array<char, 40> buffer;
  std::snprintf(buffer.data(), buffer.size(), "%a", value);
  return buffer.data();
}

// The 309 digits of DBL_MAX, an exact integer far beyond 64 bits, so it exercises
// write_big_integer through all its words.
const std::string kDblMaxDigits =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
    "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
    "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
    "168738177180919299881250404026184124858368";

struct Case {
  double value;
  int precision;
  std::string expected;
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the message identifies the row.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.value, c.precision), c.expected)
        << HexFloat(c.value) << " at precision " << c.precision;
  }
}

// The expected digits are those of the stored double, not of the literal: 123456789.123456789 ends
// in 791 at nine places.
TEST(FixedPointTest, OrdinaryValues) {
  ExpectCases({
      {2.5, 2, "2.50"},
      {1.0 / 3, 2, "0.33"},
      {-1.5, 2, "-1.50"},
      {12, 2, "12.00"},
      {0.5, 1, "0.5"},
      {1234.567, 3, "1234.567"},
      {1234.567, 2, "1234.57"},
      {0.1, 9, "0.100000000"},
      {123456789.123456789, 9, "123456789.123456791"},
      {1e-9, 9, "0.000000001"},
  });
}

TEST(FixedPointTest, ExactTiesGoToEven) {
  ExpectCases({
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {-0.125, 2, "-0.12"},
      {0.25, 1, "0.2"},
      {0.75, 1, "0.8"},
      {2.25, 1, "2.2"},
      {2.75, 1, "2.8"},
      {0.0009765625, 9, "0.000976562"},  // 2^-10
      {0.0029296875, 9, "0.002929688"},  // 3 * 2^-10
      {2251799813685247.25, 1, "2251799813685247.2"},
      {2251799813685247.75, 1, "2251799813685247.8"},
  });
}

// One step above 0.125 the first dropped bit is still set, and zero_below finds a lower bit set
// too, so the result goes up to 0.13 instead of to the even 0.12.
TEST(FixedPointTest, NearTiesRoundByTheExactBinaryValue) {
  ExpectCases({
      {2.675, 2, "2.67"},    // stored just below 2.675
      {1.005, 2, "1.00"},    // stored just below 1.005
      {9.995, 2, "9.99"},    // stored just below 9.995
      {0.05, 1, "0.1"},      // stored just above 0.05
      {-0.005, 2, "-0.01"},  // stored just beyond -0.005
      {std::nextafter(0.125, 1.0), 2, "0.13"},
      {std::nextafter(0.125, 0.0), 2, "0.12"},
      {std::nextafter(0.375, 0.0), 2, "0.37"},
      {5e-10, 9, "0.000000001"},
  });
}

// 0.999 rounds to 100 hundredths, which equals 10^2, so the fraction becomes 0 and the integer
// part gains 1. In 99.999 that carry also adds a digit before the point.
TEST(FixedPointTest, RoundingCarriesThroughNines) {
  ExpectCases({
      {0.999, 2, "1.00"},
      {99.999, 2, "100.00"},
      {9.96, 1, "10.0"},
      {0.96875, 1, "1.0"},
      {0.96875, 2, "0.97"},
      {999999.9999, 2, "1000000.00"},
  });
}

// The sign is written from the sign bit before rounding, so -0.004 keeps its minus. The subnormals
// and DBL_MIN have a shift of 1074, past the 128 limit, and leave both parts at zero.
TEST(FixedPointTest, ZerosAndValuesRoundingToZeroKeepTheirSign) {
  ExpectCases({
      {0.0, 2, "0.00"},
      {-0.0, 2, "-0.00"},
      {-0.0, 1, "-0.0"},
      {-0.001, 2, "-0.00"},
      {-0.004, 2, "-0.00"},
      {0.004, 2, "0.00"},
      {std::numeric_limits<double>::denorm_min(), 9, "0.000000000"},
      {-std::numeric_limits<double>::denorm_min(), 2, "-0.00"},
      {DBL_MIN, 3, "0.000"},
      {std::nextafter(DBL_MIN, 0.0), 2, "0.00"},  // largest subnormal
  });
}

// The rows straddle the switch between the two integer paths: the double just below 2^64 still
// fits in 64 bits, while 2^64 itself goes to write_big_integer.
TEST(FixedPointTest, LargeIntegers) {
  ExpectCases({
      {9007199254740991.0, 9, "9007199254740991.000000000"},  // 2^53 - 1
      {9007199254740992.0, 2, "9007199254740992.00"},         // 2^53
      {0x1p63, 1, "9223372036854775808.0"},
      {std::nextafter(0x1p64, 0.0), 2, "18446744073709549568.00"},
      {0x1p64, 2, "18446744073709551616.00"},
      {0x1p100, 3, "1267650600228229401496703205376.000"},
      {1e22, 2, "10000000000000000000000.00"},
      {1e23, 1, "99999999999999991611392.0"},
      {DBL_MAX, 2, kDblMaxDigits + ".00"},
      {-DBL_MAX, 1, "-" + kDblMaxDigits + ".0"},
  });
}

// An infinity keeps its sign, a NaN loses it, and the precision has no effect on either.
TEST(FixedPointTest, NonFiniteValues) {
  const double infinity = std::numeric_limits<double>::infinity();
  ExpectCases({
      {infinity, 2, "inf"},
      {-infinity, 9, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
      {std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}), 3, "nan"},  // signalling
      {std::bit_cast<double>(std::uint64_t{0xffffffffffffffff}), 1, "nan"},
  });
}

TEST(FixedPointTest, LongestResultFillsTheBuffer) {
  std::array<char, max_fixed_point_length> buffer;
  // 1 sign + 309 digits + 1 point + 9 zeros = 320, the whole buffer with no byte to spare.
  EXPECT_EQ(format_fixed_point(-DBL_MAX, 9, buffer), max_fixed_point_length);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "-" + kDblMaxDigits + ".000000000");
}

// Differential tests against the C library.

constexpr std::array kPrecisions = {1, 2, 3, 4, 6, 9};
// With six precisions this makes 75,000 values per test.
constexpr int kValuesPerPrecision = 12'500;

template <typename Generate>
void ExpectSameAsSnprintf(Generate generate) {
  // The fixed seed repeats the same values on every run with the same library, so a mismatch can
  // be reproduced.
  std::mt19937_64 random(0x5eed);
  for (const int precision : kPrecisions) {
    for (int i = 0; i < kValuesPerPrecision; ++i) {
      const double value = generate(random, precision);
      // ASSERT_EQ leaves the helper at the first mismatch, which avoids thousands of similar
      // messages.
      ASSERT_EQ(Format(value, precision), Snprintf(value, precision))
          << HexFloat(value) << " at precision " << precision;
    }
  }
}

TEST(FixedPointDifferentialTest, RandomBitPatterns) {
  ExpectSameAsSnprintf([](std::mt19937_64& random, int) {
    double value;
    do {
      value = std::bit_cast<double>(random());
    } while (!std::isfinite(value));
    return value;
  });
}

TEST(FixedPointDifferentialTest, RandomMantissasFrom2ToThe40thTo2ToThe70th) {
  ExpectSameAsSnprintf([](std::mt19937_64& random, int) {
    std::uniform_int_distribution<std::uint64_t> biased_exponent(1023 - 40, 1023 + 70);
    // The mask keeps the sign and the 52 mantissa bits and clears the exponent field, which is
    // then filled in. Magnitudes run from 2^-40 to just below 2^71, so shifts fall on both sides
    // of 64 and integers on both sides of 2^64.
    const std::uint64_t bits = (random() & 0x800f'ffff'ffff'ffff) | biased_exponent(random) << 52;
    return std::bit_cast<double>(bits);
  });
}

TEST(FixedPointDifferentialTest, ShortDecimals) {
  ExpectSameAsSnprintf([](std::mt19937_64& random, int) {
    std::uniform_int_distribution<std::int64_t> digits(-99'999'999, 99'999'999);
    std::uniform_int_distribution<int> scale(0, 9);
    // For example 12345 and scale 3 give 12.345, close to a tie at precision 2.
    return static_cast<double>(digits(random)) / std::pow(10.0, scale(random));
  });
}

TEST(FixedPointDifferentialTest, NearDecimalTies) {
  ExpectSameAsSnprintf([](std::mt19937_64& random, int precision) {
    // The double nearest to (k + 1/2) / 10^precision, or one a few steps away.
    std::uniform_int_distribution<std::int64_t> k(0, 9'999'999);
    std::uniform_int_distribution<int> steps(-2, 2);
    double value = (static_cast<double>(k(random)) + 0.5) / std::pow(10.0, precision);
    // Counts towards zero from either side, one neighbouring double per turn; 1e300 and -1e300
    // merely give the direction.
    for (int step = steps(random); step != 0; step += step > 0 ? -1 : 1) {
      value = std::nextafter(value, step > 0 ? 1e300 : -1e300);
    }
    return value;
  });
}

TEST(FixedPointDifferentialTest, ExactDecimalTies) {
  ExpectSameAsSnprintf([](std::mt19937_64& random, int precision) {
    // Exactly halfway between two results: an odd multiple of 2^-(precision + 1).
    std::uniform_int_distribution<std::int64_t> halves(0, std::int64_t{1} << 40);
    // An odd m over 2^(p+1), times 10^p, is m * 5^p / 2, always a whole number and a half: 5/4 at
    // precision 1 is 12.5 tenths. The odd factor is at most 2^41 + 1, so the double holds it
    // exactly.
    return std::ldexp(static_cast<double>(2 * halves(random) + 1), -(precision + 1));
  });
}

}  // namespace
}  // namespace console
