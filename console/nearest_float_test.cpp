// SPDX-License-Identifier: MIT
#include "console/nearest_float.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace console {
namespace {

// The two ends of the exponent's type. nearest_float adds the digit count to the exponent and may
// negate it, and neither works on these values: int64_max + 1 overflows and -int64_min has no
// representation. Cases with them therefore depend on the exponent being clamped first.
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint32_t negative_zero = 0x8000'0000;
constexpr std::uint32_t one = 0x3F80'0000;
constexpr std::uint32_t largest_float = 0x7F7F'FFFF;
// Besides being an expected result, this is the modulus that draws random floats below: every bit
// pattern under it is a nonnegative finite float.
constexpr std::uint32_t infinity = 0x7F80'0000;
constexpr std::uint32_t negative_infinity = 0xFF80'0000;
constexpr std::uint32_t smallest_subnormal = 0x0000'0001;
constexpr std::uint32_t largest_subnormal = 0x007F'FFFF;
constexpr std::uint32_t smallest_normal = 0x0080'0000;

// 2^-150, half the smallest subnormal: 105 significant digits, times 10^-150.
constexpr std::string_view half_smallest_subnormal =
    "700649232162408535461864791644958065640130970938257885878534141944895541342930300743319094"
    "181060791015625";
// (2^24 - 1) * 2^-150, halfway between the largest subnormal and the smallest
// normal: 113 significant digits, times 10^-150.
constexpr std::string_view subnormal_normal_tie =
    "117549428075736429172788299103576651332285899275899042768296311842500306496517303855853242"
    "56680905818939208984375";
// 2^128 - 2^103, halfway between the largest float and 2^128.
constexpr std::string_view largest_float_tie = "340282356779733661637539395458142568448";

// Results are compared as bits because == on floats treats -0 and +0 as equal, which would hide a
// lost sign.
std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

std::string repeated(char digit, std::size_t count) {
  return std::string(count, digit);
}

// Leading zeros are passed on as they stand, unlike in scan(), so nearest_float's own skipping of
// them gets tested. The exponent applies to the last digit: "25" with -1 is 2.5. The string may
// hold at most max_digits characters, since the array index is not checked.
DecimalNumber decimal(std::string_view digits, std::int64_t exponent, bool sticky, bool negative) {
  DecimalNumber number;
  for (const char digit : digits) {
    number.digits[number.digit_count++] = static_cast<std::uint8_t>(digit - '0');
  }
  number.exponent = exponent;
  number.more_nonzero_digits = sticky;
  number.negative = negative;
  return number;
}

// The first four fields are the arguments of decimal() in the same order. `sticky` stands for
// nonzero digits dropped after the last one in `digits`.
struct Case {
  std::string digits;
  std::int64_t exponent;
  bool sticky;
  bool negative;
  std::uint32_t expected_bits;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the streamed
    // text tells which case failed.
    EXPECT_EQ(bits_of(nearest_float(decimal(c.digits, c.exponent, c.sticky, c.negative))),
              c.expected_bits)
        << std::hex << "digits " << c.digits << " exponent " << std::dec << c.exponent
        << (c.sticky ? " sticky" : "") << (c.negative ? " negative" : "");
  }
}

// The nonzero exponents check that an empty significand is recognised before the range checks.
// Without that, "000" with exponent 40 would have magnitude 0 + 40, above 39, and come out as
// infinity.
TEST(NearestFloat, ZerosKeepTheirSign) {
  expect_cases({
      {"", 0, false, false, 0},
      {"", 0, false, true, negative_zero},
      {"000", 7, false, true, negative_zero},
      {"000", 40, false, false, 0},
      {"", 9'000'000'000'000'000'000, false, false, 0},
      {"", -9'000'000'000'000'000'000, false, true, negative_zero},
  });
}

// The fast path takes at most 8 digits after leading zeros, a significand up to 2^24 = 16777216
// and exponents from -10 to 10. Where float arithmetic is wider than single precision the exact
// path must give the same bits.
TEST(NearestFloat, ShortInputsTakeTheFastPath) {
  expect_cases({
      {"25", -1, false, false, 0x4020'0000},                      // 2.5
      {"25", -1, false, true, 0xC020'0000},                       // -2.5
      {repeated('0', 60) + "25", -1, false, false, 0x4020'0000},  // leading zeros
      {"3", -1, false, false, 0x3E99'999A},                       // 0.3, rounded by the division
      {"7", -10, false, false, 0x3040'6A1F},  // smallest exponent of the fast path
      {"1", 10, false, false, 0x5015'02F9},   // largest exponent of the fast path
      {"16777216", -10, false, false, 0x3ADB'E6FF},
      {"16777216", 10, false, false, 0x5C15'02F9},
      {"12345678", 3, false, false, 0x5037'F706},  // product rounded
  });
}

// Between 2^24 and 2^25 floats are 2 apart. For 16777217 the quotient splits into mantissa 8388608
// and guard bit 1 with nothing sticky; the mantissa is even and stays. For 16777219 it is 8388609,
// odd, and goes up to 8388610, which is 2^24 + 4. The last case fills all 120 digits, so the
// trailing zeros must not count as sticky.
TEST(NearestFloat, ExactTiesRoundToEven) {
  expect_cases({
      {"16777217", 0, false, false, 0x4B80'0000},  // 2^24 + 1 -> 2^24
      {"16777218", 0, false, false, 0x4B80'0001},  // exact
      {"16777219", 0, false, false, 0x4B80'0002},  // 2^24 + 3 -> 2^24 + 4
      {"33554434", 0, false, false, 0x4C00'0000},  // 2^25 + 2 -> 2^25
      {"33554438", 0, false, false, 0x4C00'0002},  // 2^25 + 6 -> 2^25 + 8
      {"167772165", -1, false, false, 0x4B80'0000},
      {"1000000059604644775390625", -24, false, false, one},          // 1 + 2^-24
      {"1000000178813934326171875", -24, false, false, 0x3F80'0002},  // 1 + 3 * 2^-24
      {"16777217" + repeated('0', 112), -112, false, false, 0x4B80'0000},
  });
}

// A set sticky bit also rules out the fast path, so even 16777216 is divided exactly here. It only
// decides when the guard bit is 1: 16777217 then rounds up to mantissa 8388609, while 16777216 has
// guard bit 0 and stays.
TEST(NearestFloat, DroppedDigitsBreakTiesUpward) {
  expect_cases({
      {"16777217", 0, true, false, 0x4B80'0001},
      {"16777217", 0, true, true, 0xCB80'0001},
      {"1000000059604644775390625", -24, true, false, 0x3F80'0001},
      {"16777217" + repeated('0', 112), -112, true, false, 0x4B80'0001},
      // Below the tie, dropped digits or not.
      {"16777216", 0, true, false, 0x4B80'0000},
      {"16777216" + repeated('9', 112), -112, true, false, 0x4B80'0000},
  });
}

// The tie above the largest float has the odd mantissa 2^24 - 1, so it rounds to 2^24 and the
// carry turns the exponent field into 255, the bits of infinity. The 39 nines pass the magnitude
// check and depend on the final cap at infinity's bits; 10^39 is already stopped by the check.
TEST(NearestFloat, LargestFloatAndInfinity) {
  expect_cases({
      {"340282346638528859811704183484516925440", 0, false, false, largest_float},
      {std::string(largest_float_tie), 0, false, false, infinity},
      {std::string(largest_float_tie), 0, false, true, negative_infinity},
      {"340282356779733661637539395458142568447", 0, false, false, largest_float},
      {"340282356779733661637539395458142568447" + repeated('9', 81), -81, true, false,
       largest_float},
      // The shortest decimal of the tie lies just below it.
      {"34028235677973366", 22, false, false, largest_float},
      {"34028235677973367", 22, false, false, infinity},
      {"1", 38, false, false, 0x7E96'7699},
      {"999999999999999999999999999999999999999", 0, false, false, infinity},  // magnitude 39
      {"1", 39, false, false, infinity},                                       // magnitude 40
  });
}

// Here the guard bit is pinned to 2^-150. Exactly 2^-150 gives quotient 1, so mantissa 0 with a
// lone guard bit, an even tie that rounds to zero; a sticky bit or a nonzero remainder lifts it to
// the smallest subnormal. The tie below the smallest normal rounds mantissa 2^23 - 1 up to 2^23,
// which lands in the exponent field and needs no special case.
TEST(NearestFloat, SubnormalsAndUnderflow) {
  expect_cases({
      {std::string(half_smallest_subnormal), -150, false, false, 0},
      {std::string(half_smallest_subnormal), -150, false, true, negative_zero},
      {std::string(half_smallest_subnormal), -150, true, false, smallest_subnormal},
      {std::string(half_smallest_subnormal) + repeated('0', 14) + "1", -165, false, false,
       smallest_subnormal},
      {"7", -46, false, false, 0},
      {"9", -46, false, false, smallest_subnormal},  // magnitude -45
      {"1", -46, false, false, 0},
      {"1", -45, false, false, smallest_subnormal},
      {"14", -46, false, false, smallest_subnormal},
      {repeated('9', 120), -166, true, false, 0},  // magnitude -46
      // 3 and 5 times 2^-150 tie to the even 2 * 2^-149.
      {"2101947696487225606385594374934874196920392912814773657635602425834686624028790902229957"
       "282543182373046875",
       -150, false, false, 0x0000'0002},
      {"3503246160812042677309323958224790328200654854691289429392670709724477706714651503716595"
       "470905303955078125",
       -150, false, false, 0x0000'0002},
      {"1", -38, false, false, 0x006C'E3EE},
      {"117549421069244107548702944484928734882705242874589333385717453057158887047561890426550235"
       "1336181163787841796875",
       -149, false, false, largest_subnormal},
      {std::string(subnormal_normal_tie), -150, false, false, smallest_normal},
      {std::string(subnormal_normal_tie.substr(0, 112)) + "4", -150, true, false,
       largest_subnormal},
      {"11754943508222875079687365372222456778186655567720875215087517062784172594547271728515625",
       -126, false, false, smallest_normal},
  });
}

// The exponent is clamped to 1000 either way, which still decides the result: one digit gives
// magnitude 1001, above 39, and 120 digits at the low end give -880, below -45.
TEST(NearestFloat, ExtremeExponentsSaturate) {
  expect_cases({
      {"1", int64_max, false, false, infinity},
      {"1", int64_min, false, false, 0},
      {"1", 9'000'000'000'000'000'000, false, true, negative_infinity},
      {"1", -9'000'000'000'000'000'000, false, true, negative_zero},
      {"", int64_max, false, false, 0},
      {"", int64_min, true, true, negative_zero},
      {repeated('9', 120), 9'000'000'000'000'000'000, true, false, infinity},
      {repeated('9', 120), -9'000'000'000'000'000'000, true, false, 0},
  });
}

// Significands that fill the whole digit array. 120 nines with exponent -120 lie just under 1: the
// quotient is 2^25 - 1 with a remainder, so the mantissa 2^24 - 1 rounds up and carries into the
// exponent, giving exactly 1.
TEST(NearestFloat, LongSignificands) {
  expect_cases({
      {"1" + repeated('0', 119), -119, false, false, one},
      {repeated('9', 120), -120, false, false, one},
      {"314159265358979323846264338327950288419716939937510582097494459230781640628620899862803482"
       "534211706798214808651328230664",
       -119, false, false, 0x4049'0FDB},
      {"1" + repeated('0', 119), -164, false, false, smallest_subnormal},
      {"1" + repeated('0', 119), -165, false, false, 0},
      {repeated('9', 120), -165, true, false, smallest_subnormal},  // largest denominator
      {repeated('9', 120), -81, true, false, infinity},
  });
}

// The scanner's view of a decimal string: leading zeros skipped, at most
// max_digits digits kept, the sticky bit set when a dropped digit is nonzero.
DecimalNumber scan(std::string_view text) {
  DecimalNumber number;
  std::size_t i = 0;
  // Reads the first character unchecked, so the text must not be empty.
  if (text[i] == '-' || text[i] == '+') {
    number.negative = text[i++] == '-';
  }
  std::int64_t exponent = 0;
  bool after_point = false;
  for (; i < text.size() && (text[i] == '.' || (text[i] >= '0' && text[i] <= '9')); ++i) {
    if (text[i] == '.') {
      after_point = true;
      continue;
    }
    const auto digit = static_cast<std::uint8_t>(text[i] - '0');
    // Each digit after the point lowers the exponent, even a leading zero that is then skipped:
    // "0.05" keeps the digit 5 with exponent -2.
    exponent -= after_point ? 1 : 0;
    if (number.digit_count == 0 && digit == 0) {
      continue;
    }
    if (number.digit_count < DecimalNumber::max_digits) {
      number.digits[number.digit_count++] = digit;
    } else {
      number.more_nonzero_digits = number.more_nonzero_digits || digit != 0;
      // A dropped digit before the point still scales the value by ten; for one after the point
      // this cancels the decrement above.
      ++exponent;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::int64_t written = 0;
    // std::from_chars accepts a minus sign but not a plus, and printf writes exponents such as
    // "e+05", so the plus is stepped over.
    const auto plus = text[i + 1] == '+' ? 1u : 0u;
    std::from_chars(text.data() + i + 1 + plus, text.data() + text.size(), written);
    exponent += written;
  }
  number.exponent = exponent;
  return number;
}

// Takes the C library's strtof as the reference and compares bits, so the sign of a zero counts
// too.
testing::AssertionResult matches_strtof(const std::string& text) {
  const std::uint32_t expected = bits_of(std::strtof(text.c_str(), nullptr));
  const std::uint32_t actual = bits_of(nearest_float(scan(text)));
  if (actual == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << text << std::hex << ": strtof 0x" << expected << ", nearest_float 0x" << actual;
}

std::string exponential(double value, int precision) {
  // Room for the longest text asked for below: 130 decimals plus sign, first digit, point,
  // exponent and terminator stay under 150 characters.
  char text[200];
  std::snprintf(text, sizeof text, "%.*e", precision, value);
  return text;
}

// The decimal string one unit in its last significand digit lower, for a
// positive significand not ending in zeros only.
std::string one_unit_lower(std::string text) {
  std::size_t i = text.find('e');
  // Borrows as in written subtraction: 1.500 becomes 1.499. If all decimals were zeros the loop
  // would stop at the point and alter that instead.
  while (text[--i] == '0') {
    text[i] = '9';
  }
  --text[i];
  return text;
}

constexpr int random_case_count = 300'000;

TEST(NearestFloatAgainstStrtof, RandomDecimalStrings) {
  std::mt19937_64 random(0x5EED);
  // Drawn as int because the standard does not allow char as the type of this distribution.
  std::uniform_int_distribution<int> digit('0', '9');
  std::uniform_int_distribution<int> exponent(-60, 45);
  std::uniform_int_distribution<int> short_length(1, 10);
  // Reaches past max_digits = 120, so some strings lose digits and exercise the sticky bit.
  std::uniform_int_distribution<int> long_length(1, 130);
  for (int n = 0; n < random_case_count; ++n) {
    // Half short significands, where the fast path applies, half of any length.
    const int length = n % 2 == 0 ? short_length(random) : long_length(random);
    std::string text = random() % 2 == 0 ? "-" : "";
    for (int i = 0; i < length; ++i) {
      text += static_cast<char>(digit(random));
      if (i == 0) {
        text += '.';
      }
    }
    // The division by 5 narrows every fourth exponent to -12 to 9. These all belong to the short
    // half, where a small exponent is needed to reach the fast path.
    text += 'e' + std::to_string(n % 4 == 0 ? exponent(random) / 5 : exponent(random));
    ASSERT_TRUE(matches_strtof(text));
  }
}

TEST(NearestFloatAgainstStrtof, AroundPowersOfTwoAndTies) {
  std::vector<float> floats;
  for (int k = -149; k <= 127; ++k) {
    floats.push_back(std::ldexp(1.0f, k));
    // The step down from a power of two is the float with all mantissa bits set, whose rounding
    // carries into the exponent. Below 2^-149 it gives 0, which the loop skips.
    floats.push_back(std::nextafter(floats.back(), 0.0f));
  }
  floats.push_back(3 * std::numeric_limits<float>::denorm_min());
  std::mt19937 random(0x5EED);
  for (int n = 0; n < 1000; ++n) {
    floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random() % infinity)));
  }
  for (const float value : floats) {
    if (value == 0) {
      continue;
    }
    const float above = std::nextafter(value, std::numeric_limits<float>::infinity());
    // Halfway to the next float, or to 2^128 above the largest one; exact in double.
    const double tie =
        std::isinf(above) ? double{value} + 0x1p103 : (double{value} + double{above}) / 2;
    for (const double center : {double{value}, tie}) {
      // The centre and its two neighbouring doubles, so the point lies exactly on a float or tie
      // and just to either side.
      for (const double point : {std::nextafter(center, 0.0), center,
                                 std::nextafter(center, std::numeric_limits<double>::infinity())}) {
        // Precision 8 gives nine digits, often rounding the point away; 130 gives 131 digits, of
        // which scan() drops 11.
        for (const int precision : {8, 17, 40, 130}) {
          ASSERT_TRUE(matches_strtof(exponential(point, precision)));
        }
      }
    }
    // The tie in 126 digits, with one more and one less in the last of them:
    // beyond the kept digits, so only the sticky bit tells them from the tie.
    const std::string exact = exponential(tie, 125);
    std::string just_above = exact;
    just_above[just_above.find('e') - 1] = '1';
    ASSERT_TRUE(matches_strtof(just_above));
    // The borrow runs through those zeros into the kept digits, and the dropped nines set the
    // sticky bit.
    ASSERT_TRUE(matches_strtof(one_unit_lower(exact)));
  }
}

}  // namespace
}  // namespace console
