// SPDX-License-Identifier: MIT
#include "console/scanner.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace console {
namespace {

// Hands out a text in pieces of at most `piece` bytes, so that every number
// also meets the end of the scanner's buffer in every position.
struct TextSource {
  std::string_view text;
  std::size_t piece;

  std::size_t read_some(std::span<char> into) {
    const std::size_t length = std::min({piece, into.size(), text.size()});
    std::memcpy(into.data(), text.data(), length);
    text.remove_prefix(length);
    return length;
  }
};

// Hands out given chunks, one per call, and counts the calls: a terminal
// gives one line per read.
struct LineSource {
  std::vector<std::string_view> lines;
  std::size_t* calls;

  std::size_t read_some(std::span<char> into) {
    if (*calls == lines.size()) {
      return 0;
    }
    const std::string_view line = lines[(*calls)++];
    std::memcpy(into.data(), line.data(), line.size());
    return line.size();
  }
};

enum class Read { decimal, integer, real, byte };

struct Step {
  Read read;
  double value;  // the int, float or byte read, as a double
};

struct Case {
  const char* input;
  std::vector<Step> steps;
  const char* rest;  // what is left unread after the steps
};

double read_value(Scanner<TextSource>& scanner, Read read) {
  switch (read) {
    case Read::decimal:
      return scanner.read_decimal();
    case Read::integer:
      return scanner.read_integer();
    case Read::real:
      return scanner.read_real();
    case Read::byte:
      return scanner.read_byte();
  }
  return 0;
}

std::string unread_rest(Scanner<TextSource>& scanner) {
  std::string rest;
  for (char byte = scanner.read_byte(); byte != '\0'; byte = scanner.read_byte()) {
    rest += byte;
  }
  return rest;
}

const float infinity = std::numeric_limits<float>::infinity();

const Case cases[] = {
    // Several answers on one line, each read stopping before the next.
    {"1 2 3", {{Read::decimal, 1}, {Read::decimal, 2}, {Read::decimal, 3}}, ""},
    {"010", {{Read::integer, 8}}, ""},
    {"010", {{Read::decimal, 10}}, ""},
    {"0x1F", {{Read::integer, 31}}, ""},
    {"0x1F", {{Read::decimal, 0}}, "x1F"},
    {"2.5", {{Read::decimal, 2}, {Read::real, 0.5}}, ""},
    {"5\nA", {{Read::decimal, 5}, {Read::byte, '\n'}}, "A"},
    {" x", {{Read::byte, ' '}}, "x"},
    // Signs, and signs with no number after them.
    {"+5 -7", {{Read::decimal, 5}, {Read::decimal, -7}}, ""},
    {"-", {{Read::decimal, 0}}, "-"},
    {"- 5", {{Read::decimal, 0}}, "- 5"},
    {"+x", {{Read::integer, 0}}, "+x"},
    {"-.x", {{Read::real, 0}}, "-.x"},
    // No number, and the end of the input: 0, nothing but white space consumed.
    {"", {{Read::decimal, 0}, {Read::real, 0}, {Read::byte, 0}}, ""},
    {" \t\n\v\f\r abc", {{Read::decimal, 0}}, "abc"},
    {"\r\n42\r\n", {{Read::decimal, 42}, {Read::byte, '\r'}}, "\n"},
    // Beyond 32 bits the value wraps, with any number of digits.
    {"4294967297", {{Read::decimal, 1}}, ""},
    {"2147483648", {{Read::decimal, -2147483648.0}}, ""},
    {"-2147483648", {{Read::decimal, -2147483648.0}}, ""},
    {"-2147483649", {{Read::decimal, 2147483647}}, ""},
    {"0xFFFFFFFF", {{Read::integer, -1}}, ""},
    {"0x1000000007", {{Read::integer, 7}}, ""},
    {"99999999999999999999999999", {{Read::decimal, -469762049}}, ""},
    // Prefixes of "%i".
    {"-0x10", {{Read::integer, -16}}, ""},
    {"0X1f", {{Read::integer, 31}}, ""},
    {"0777", {{Read::integer, 511}}, ""},
    {"-012", {{Read::integer, -10}}, ""},
    {"08", {{Read::integer, 0}}, "8"},
    {"089", {{Read::integer, 0}}, "89"},
    {"0xg", {{Read::integer, 0}}, "xg"},
    {"-0x", {{Read::integer, 0}}, "x"},
    {"0", {{Read::integer, 0}}, ""},
    // Reals: point, fraction, exponent, and the longest complete prefix.
    {"2.5 4", {{Read::real, 2.5}, {Read::real, 4}}, ""},
    {".5", {{Read::real, 0.5}}, ""},
    {"-.25", {{Read::real, -0.25}}, ""},
    {"5.", {{Read::real, 5}}, ""},
    {"5.x", {{Read::real, 5}}, "x"},
    {".", {{Read::real, 0}}, "."},
    {"1e5", {{Read::real, 1e5}}, ""},
    {"1E-2", {{Read::real, 0.01f}}, ""},
    {"1e", {{Read::real, 1}}, "e"},
    {"1ex", {{Read::real, 1}}, "ex"},
    {"1e+", {{Read::real, 1}}, "e+"},
    {"1e-x", {{Read::real, 1}}, "e-x"},
    {"3,5", {{Read::real, 3}, {Read::real, 0}}, ",5"},
    {"inf nan", {{Read::real, 0}}, "inf nan"},
    {"0x1p3", {{Read::real, 0}}, "x1p3"},
    {"0.1", {{Read::real, 0.1f}}, ""},
    {"0.100000001", {{Read::real, 0.1f}}, ""},
    {"0.1001 0.1002", {{Read::real, 0.1001f}, {Read::real, 0.1002f}}, ""},
    {"16777217", {{Read::real, 16777216}}, ""},
    {"16777219", {{Read::real, 16777220}}, ""},
    {"00000000000000000000000000000000000012.5000000000000000000000000000000000000",
     {{Read::real, 12.5}},
     ""},
    {"0.000000000000000000000000000000000000000000001", {{Read::real, 1e-45f}}, ""},
    {"340282356779733661637539395458142568448", {{Read::real, infinity}}, ""},
    {"340282356779733661637539395458142568447", {{Read::real, 3.4028234663852886e38}}, ""},
    {"1e99999999999999999999999", {{Read::real, infinity}}, ""},
    {"-1e50", {{Read::real, -infinity}}, ""},
    {"1e-99999999999999999999999", {{Read::real, 0}}, ""},
    // Exponents saturate: 19 digits pass the largest 64-bit integer, and 2^64 + 1
    // must not wrap around to 1.
    {"1e9999999999999999999", {{Read::real, infinity}}, ""},
    {"1e-9999999999999999999", {{Read::real, 0}}, ""},
    {"1e18446744073709551617", {{Read::real, infinity}}, ""},
    {"1e-18446744073709551617", {{Read::real, 0}}, ""},
    {"2.5 +", {{Read::real, 2.5}, {Read::real, 0}}, "+"},
};

void PrintTo(const Case& row, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(row.input));
}

class ScannerReads : public ::testing::TestWithParam<Case> {};

TEST_P(ScannerReads, ValueAndUnreadRest) {
  const Case& row = GetParam();
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{65536}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    Scanner<TextSource> scanner(TextSource{row.input, piece});
    for (const Step& step : row.steps) {
      EXPECT_EQ(read_value(scanner, step.read), step.value);
    }
    EXPECT_EQ(unread_rest(scanner), row.rest);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerReads, ::testing::ValuesIn(cases));

TEST(ScannerReals, NegativeZeroKeepsItsSign) {
  for (const char* zero : {"-0", "-0.0e7", "-1e-999"}) {
    Scanner<TextSource> scanner(TextSource{zero, 65536});
    const float value = scanner.read_real();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), 0x80000000U) << zero;
  }
}

TEST(ScannerLines, EachReadTakesNoMoreLinesThanItNeeds) {
  std::size_t calls = 0;
  Scanner<LineSource> scanner(LineSource{{"+\n", "2.5\n", "4\n"}, &calls});
  EXPECT_EQ(scanner.read_byte(), '+');
  EXPECT_EQ(calls, 1U);
  EXPECT_EQ(scanner.read_real(), 2.5F);
  EXPECT_EQ(calls, 2U);
  EXPECT_EQ(scanner.read_real(), 4.0F);
  EXPECT_EQ(calls, 3U);
}

// A terminal hands over one line per read, and a line may end just short of a
// block of 16 bytes, or just past one, with the bytes of an earlier, longer line
// still in the buffer behind it. A block test must never reach them. The
// parameter is the length of the line under test.
class ScannerLineEnds : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScannerLineEnds, WhiteSpace) {
  const std::size_t length = GetParam();
  std::size_t calls = 0;
  const std::string earlier = std::string(47, ' ') + "1";
  const std::string line = std::string(length - 1, ' ') + "\n";
  Scanner<LineSource> scanner(LineSource{{earlier, line, "2\n"}, &calls});
  EXPECT_EQ(scanner.read_decimal(), 1);
  EXPECT_EQ(scanner.read_decimal(), 2);
  EXPECT_EQ(calls, 3U);
  EXPECT_EQ(scanner.read_decimal(), 0);
}

TEST_P(ScannerLineEnds, Digits) {
  const std::size_t length = GetParam();
  std::size_t calls = 0;
  const std::string earlier = std::string(47, '7') + "\n";
  const std::string line = std::string(length, '1');
  Scanner<LineSource> scanner(LineSource{{earlier, line, " 2\n"}, &calls});
  std::uint32_t sevens = 0;
  for (int digit = 0; digit != 47; ++digit) {
    sevens = sevens * 10U + 7U;
  }
  std::uint32_t ones = 0;
  for (std::size_t digit = 0; digit != length; ++digit) {
    ones = ones * 10U + 1U;
  }
  EXPECT_EQ(scanner.read_decimal(), static_cast<std::int32_t>(sevens));
  EXPECT_EQ(scanner.read_decimal(), static_cast<std::int32_t>(ones));
  EXPECT_EQ(scanner.read_decimal(), 2);
}

TEST_P(ScannerLineEnds, LeadingZeros) {
  const std::size_t length = GetParam();
  std::size_t calls = 0;
  const std::string earlier = std::string(47, '0') + "\n";
  const std::string line = std::string(length, '0');
  Scanner<LineSource> scanner(LineSource{{earlier, line, "1.5\n"}, &calls});
  EXPECT_EQ(scanner.read_real(), 0.0F);
  EXPECT_EQ(scanner.read_real(), 1.5F);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScannerLineEnds, ::testing::Values(15, 16, 17, 31, 32, 33));

// Numerals of each base around the length of the 16-digit blocks that decimal
// digits are read in, with and without a sign, in pieces that end them, and
// the blocks within them, everywhere. Only decimal digits are read a block at
// a time: an octal or hexadecimal numeral of decimal digits must not be, and
// ends before the first byte that is no digit of its base, though it may be a
// decimal one.
struct NumeralForm {
  const char* name;
  Read read;
  const char* prefix;  // before the digits: the first 0 of an octal numeral is one of them
  int base;
  const char* digits;  // repeated to the length wanted
  const char* stop;    // the byte after the numeral
};

const NumeralForm numeral_forms[] = {
    {"DecimalAsD", Read::decimal, "", 10, "0123456789", "x"},
    {"DecimalAsI", Read::integer, "", 10, "9876543210", "a"},
    {"Octal", Read::integer, "", 8, "07654321", "8"},
    {"OctalOfDecimalDigitsOnly", Read::integer, "", 8, "01234567", "9"},
    {"Hexadecimal", Read::integer, "0x", 16, "fEdCbA9876543210", "g"},
    {"HexadecimalOfDecimalDigitsOnly", Read::integer, "0X", 16, "1234567890", "G"},
};

void PrintTo(const NumeralForm& form, std::ostream* out) {
  *out << form.name;
}

constexpr std::size_t block_lengths[] = {8, 15, 16, 17, 31, 32, 33};
constexpr std::size_t piece_sizes[] = {1, 3, 7, 16, 17, 65536};

class ScannerNumerals : public ::testing::TestWithParam<NumeralForm> {};

TEST_P(ScannerNumerals, ReadInTheirBaseAtEveryLength) {
  const NumeralForm& form = GetParam();
  const std::string_view pattern = form.digits;
  for (const std::size_t length : block_lengths) {
    std::string digits;
    std::uint64_t magnitude = 0;  // kept below 2^32, by another road than the scanner's
    for (std::size_t at = 0; at != length; ++at) {
      const char digit = pattern[at % pattern.size()];
      digits += digit;
      const auto value = static_cast<std::uint64_t>(std::stoi(std::string(1, digit), nullptr, 16));
      magnitude =
          (magnitude * static_cast<std::uint64_t>(form.base) + value) % (std::uint64_t{1} << 32);
    }
    for (const std::string_view sign : {"", "+", "-"}) {
      const std::string text = std::string(sign) + form.prefix + digits + form.stop + " 5";
      const auto wrapped = static_cast<std::uint32_t>(
          sign == "-" ? (std::uint64_t{1} << 32) - magnitude : magnitude);
      for (const std::size_t piece : piece_sizes) {
        SCOPED_TRACE(text + " in pieces of " + std::to_string(piece));
        Scanner<TextSource> scanner(TextSource{text, piece});
        EXPECT_EQ(read_value(scanner, form.read), static_cast<std::int32_t>(wrapped));
        EXPECT_EQ(scanner.read_byte(), *form.stop);
        EXPECT_EQ(scanner.read_decimal(), 5);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, ScannerNumerals, ::testing::ValuesIn(numeral_forms),
                         [](const ::testing::TestParamInfo<NumeralForm>& form) {
                           return std::string(form.param.name);
                         });

// Produces a long input without holding it: a prefix byte repeated, then a tail.
struct LongSource {
  char repeated;
  std::size_t count;
  std::string_view tail;

  std::size_t read_some(std::span<char> into) {
    if (count == 0) {
      const std::size_t length = std::min(into.size(), tail.size());
      std::memcpy(into.data(), tail.data(), length);
      tail.remove_prefix(length);
      return length;
    }
    const std::size_t length = std::min(into.size(), count);
    std::memset(into.data(), repeated, length);
    count -= length;
    return length;
  }
};

constexpr std::size_t long_input = std::size_t{1} << 22;

TEST(ScannerLongInput, BlanksBeforeTheAnswer) {
  Scanner<LongSource> scanner(LongSource{' ', long_input, "-17 x"});
  EXPECT_EQ(scanner.read_decimal(), -17);
  EXPECT_EQ(scanner.read_byte(), ' ');
}

TEST(ScannerLongInput, IntegerOfMillionsOfDigitsWraps) {
  // 4 * 2^20 nines: the value modulo 2^32 is 10^n - 1, n = 2^22.
  Scanner<LongSource> scanner(LongSource{'9', long_input, " 5"});
  std::uint32_t power = 1;
  for (std::size_t digit = 0; digit < long_input; ++digit) {
    power *= 10U;
  }
  EXPECT_EQ(scanner.read_decimal(), static_cast<std::int32_t>(power - 1U));
  EXPECT_EQ(scanner.read_decimal(), 5);
}

TEST(ScannerLongInput, RealOfMillionsOfDigits) {
  Scanner<LongSource> integer_part(LongSource{'3', long_input, "e-4194303 1"});
  EXPECT_EQ(integer_part.read_real(), 3.3333333F);
  EXPECT_EQ(integer_part.read_real(), 1.0F);

  Scanner<LongSource> leading_zeros(LongSource{'0', long_input, "1.5"});
  EXPECT_EQ(leading_zeros.read_real(), 1.5F);
}

// Long runs of white space and digits are tested many bytes at a time. A byte
// that ends a run must end it wherever it stands, also the bytes that differ
// from a run's bytes only in the high bit or lie just outside their range.
constexpr char run_breakers[] = {'\x08', '\x0e', '\x1f', '!',    '/',    ':',    'x',
                                 '\0',   '\x80', '\x89', '\xa0', '\xb0', '\xb9', '\xff'};

class ScannerRuns : public ::testing::TestWithParam<std::size_t> {
 protected:
  // The text in pieces of the parameter's size, so runs also meet the end of
  // the buffer at every place.
  Scanner<TextSource> scanner_of(std::string text) {
    return Scanner<TextSource>(TextSource{texts_.emplace_back(std::move(text)), GetParam()});
  }

 private:
  std::deque<std::string> texts_;  // each alive as long as its scanner
};

TEST_P(ScannerRuns, WhiteSpaceEndsAtTheFirstOtherByte) {
  const std::string white_space = " \t\n\v\f\r";
  for (std::size_t length = 0; length != 48; ++length) {
    for (const char breaker : run_breakers) {
      std::string text;
      for (std::size_t at = 0; at != length; ++at) {
        text += white_space[at % white_space.size()];
      }
      Scanner<TextSource> scanner = scanner_of(text + breaker + "7");
      EXPECT_EQ(scanner.read_decimal(), 0) << length << " " << int{breaker};
      EXPECT_EQ(scanner.read_byte(), breaker) << length;
    }
  }
}

TEST_P(ScannerRuns, DigitsEndAtTheFirstOtherByte) {
  for (std::size_t length = 1; length != 48; ++length) {
    std::string digits;
    std::uint32_t wrapped = 0;
    for (std::size_t at = 0; at != length; ++at) {
      const auto digit = static_cast<std::uint32_t>(at * 7 % 10);
      digits += static_cast<char>('0' + digit);
      wrapped = wrapped * 10U + digit;
    }
    for (const char breaker : run_breakers) {
      Scanner<TextSource> scanner = scanner_of(digits + breaker + "5");
      EXPECT_EQ(scanner.read_decimal(), static_cast<std::int32_t>(wrapped)) << digits;
      EXPECT_EQ(scanner.read_byte(), breaker) << digits;
    }
  }
}

TEST_P(ScannerRuns, LeadingZerosEndAtTheFirstOtherByte) {
  for (std::size_t length = 1; length != 48; ++length) {
    const std::string zeros(length, '0');
    Scanner<TextSource> integer_part = scanner_of(zeros + "25e-1");
    EXPECT_EQ(integer_part.read_real(), 2.5F) << length;
    Scanner<TextSource> fraction = scanner_of("0." + zeros + "25e" + std::to_string(length + 1));
    EXPECT_EQ(fraction.read_real(), 2.5F) << length;
    for (const char breaker : run_breakers) {
      Scanner<TextSource> scanner = scanner_of(zeros + breaker);
      EXPECT_EQ(scanner.read_real(), 0.0F) << length;
      EXPECT_EQ(scanner.read_byte(), breaker) << length;
    }
  }
}

// 16777217 lies halfway between two floats: any nonzero digit, however far
// beyond the digits kept, rounds it up; without one it rounds to even.
TEST_P(ScannerRuns, ADroppedNonzeroDigitCountsWhereverItStands) {
  const std::string kept = "16777217" + std::string(DecimalNumber::max_digits - 8, '0');
  for (std::size_t place = 0; place != 48; ++place) {
    const std::string dropped = std::string(place, '0') + "1" + std::string(47 - place, '0');
    Scanner<TextSource> integer_part = scanner_of(kept + dropped + "e-160 x");
    EXPECT_EQ(integer_part.read_real(), 16777218.0F) << place;
    Scanner<TextSource> fraction = scanner_of("16777217." + kept.substr(8) + dropped + "x");
    EXPECT_EQ(fraction.read_real(), 16777218.0F) << place;
    EXPECT_EQ(fraction.read_byte(), 'x');
    for (const char breaker : run_breakers) {
      Scanner<TextSource> scanner =
          scanner_of("16777217." + kept.substr(8) + std::string(place, '0') + breaker + "1");
      EXPECT_EQ(scanner.read_real(), 16777216.0F) << place;
      EXPECT_EQ(scanner.read_byte(), breaker) << place;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, ScannerRuns, ::testing::Values(7, 23, 65536));

}  // namespace
}  // namespace console
