// SPDX-License-Identifier: MIT
#include "console/nearest_float.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <span>

namespace console {
namespace {

// The fast path needs every float operation rounded once, to single precision.
// Where float arithmetic is evaluated in a wider format, as on the x87 unit of
// 32-bit x86 without SSE2, its result could keep the excess precision, so
// every number takes the exact path there.
constexpr bool float_arithmetic_is_single_precision = FLT_EVAL_METHOD == 0;

constexpr std::uint32_t sign_bit = 0x8000'0000;
constexpr std::uint32_t infinity_bits = 0x7F80'0000;

// A significand S with `count` digits is at least 10^(count - 1) and S + t is
// below 10^count, so the magnitude count + exponent bounds the value within a
// factor of ten: above 39 it is at least 10^39, beyond 2^128 - 2^103 (infinity);
// below -45 it is below 10^-46, under 2^-150 (zero).
constexpr std::int64_t max_magnitude = 39;
constexpr std::int64_t min_magnitude = -45;
// Clamping to this keeps the magnitude sum from overflowing; a clamped exponent
// still puts every significand far out of range.
constexpr std::int64_t exponent_limit = 1000;

// Integers up to 2^24 and powers of ten up to 10^10 are exact floats.
constexpr std::uint32_t max_exact_significand = 1u << 24;
constexpr std::array<float, 11> exact_powers_of_ten{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::array<std::uint32_t, 10> small_powers_of_ten{
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
constexpr std::size_t digits_per_word = 9;

// The lowest guard bit stands for 2^-150, half the smallest subnormal: the
// guard bit of every subnormal.
constexpr int min_guard_exponent = -150;
// The quotient holds 24 result bits and a guard bit, or one bit more when the
// estimate of the binary exponent is one too low.
constexpr int quotient_bits = 26;

// The largest number the exact path builds is below 10^165 * 2^26: the
// denominator for the smallest exponent in range times the quotient bound.
// 3322/1000 rounds log2(10) up.
constexpr std::int64_t min_exponent_in_range =
    min_magnitude - static_cast<std::int64_t>(DecimalNumber::max_digits);
constexpr std::size_t max_bits =
    static_cast<std::size_t>(-min_exponent_in_range) * 3322 / 1000 + 1 + quotient_bits;
constexpr std::size_t word_count = (max_bits + 31) / 32;

// A nonnegative integer of fixed capacity, 32-bit words least significant first.
// Words at and above `size_` are zero.
class BigInt {
 public:
  explicit BigInt(std::uint32_t value) : size_{value != 0 ? 1u : 0u}, words_{value} {}

  bool is_zero() const { return size_ == 0; }

  int bit_length() const {
    return is_zero() ? 0 : static_cast<int>(32 * size_) - std::countl_zero(words_[size_ - 1]);
  }

  // *this = *this * factor + addend.
  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      words_[size_++] = static_cast<std::uint32_t>(carry);
    }
  }

  void multiply_by_power_of_ten(std::size_t exponent) {
    for (; exponent >= digits_per_word; exponent -= digits_per_word) {
      multiply_add(small_powers_of_ten[digits_per_word], 0);
    }
    multiply_add(small_powers_of_ten[exponent], 0);
  }

  void shift_left(std::size_t bits) {
    if (is_zero()) {
      return;
    }
    const std::size_t word_shift = bits / 32;
    const std::size_t bit_shift = bits % 32;
    const auto spill =
        static_cast<std::uint32_t>((std::uint64_t{words_[size_ - 1]} << bit_shift) >> 32);
    // From the top down, so that no word is overwritten before it is read.
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t pair = std::uint64_t{words_[i]} << 32 | (i > 0 ? words_[i - 1] : 0u);
      words_[i + word_shift] = static_cast<std::uint32_t>((pair << bit_shift) >> 32);
    }
    for (std::size_t i = 0; i < word_shift; ++i) {
      words_[i] = 0;
    }
    size_ += word_shift;
    if (spill != 0) {
      words_[size_++] = spill;
    }
  }

  // *this -= other, for other <= *this.
  void subtract(const BigInt& other) {
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t difference = std::uint64_t{words_[i]} - other.words_[i] - borrow;
      words_[i] = static_cast<std::uint32_t>(difference);
      borrow = static_cast<std::uint32_t>(difference >> 63);
    }
    while (size_ > 0 && words_[size_ - 1] == 0) {
      --size_;
    }
  }

  friend bool operator<(const BigInt& a, const BigInt& b) {
    if (a.size_ != b.size_) {
      return a.size_ < b.size_;
    }
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.words_[i] != b.words_[i]) {
        return a.words_[i] < b.words_[i];
      }
    }
    return false;
  }

 private:
  std::size_t size_;
  std::array<std::uint32_t, word_count> words_;  // last, so that an overrun leaves the object
};

float with_sign(std::uint32_t sign, std::uint32_t magnitude_bits) {
  return std::bit_cast<float>(sign | magnitude_bits);
}

BigInt integer_of(std::span<const std::uint8_t> digits) {
  BigInt value(0);
  for (std::size_t start = 0; start < digits.size(); start += digits_per_word) {
    const std::size_t length = std::min(digits_per_word, digits.size() - start);
    std::uint32_t chunk = 0;
    for (const std::uint8_t digit : digits.subspan(start, length)) {
      chunk = chunk * 10 + digit;
    }
    value.multiply_add(small_powers_of_ten[length], chunk);
  }
  return value;
}

// floor(numerator / divisor) for a quotient below 2^quotient_bits, by restoring
// division; `numerator` is left holding the remainder times 2^quotient_bits.
std::uint32_t divide(BigInt& numerator, BigInt divisor) {
  divisor.shift_left(quotient_bits - 1);
  std::uint32_t quotient = 0;
  for (int bit = 0; bit < quotient_bits; ++bit) {
    quotient <<= 1;
    if (!(numerator < divisor)) {
      numerator.subtract(divisor);
      quotient |= 1;
    }
    numerator.shift_left(1);
  }
  return quotient;
}

}  // namespace

float nearest_float(const DecimalNumber& number) {
  const std::uint32_t sign = number.negative ? sign_bit : 0;
  // Without leading zeros the digit count tells the magnitude.
  const std::size_t count = std::min(number.digit_count, DecimalNumber::max_digits);
  std::size_t first = 0;
  while (first < count && number.digits[first] == 0) {
    ++first;
  }
  const std::span<const std::uint8_t> digits(number.digits.data() + first, count - first);
  if (digits.empty()) {
    return with_sign(sign, 0);
  }
  const std::int64_t exponent = std::clamp(number.exponent, -exponent_limit, exponent_limit);

  // Fast path: both operands are exact, so the one rounding of the float
  // operation is the correct rounding.
  if (float_arithmetic_is_single_precision && digits.size() <= 8 && !number.more_nonzero_digits &&
      exponent >= -10 && exponent <= 10) {
    std::uint32_t significand = 0;
    for (const std::uint8_t digit : digits) {
      significand = significand * 10 + digit;
    }
    if (significand <= max_exact_significand) {
      const auto value = static_cast<float>(significand);
      const float power =
          exact_powers_of_ten[static_cast<std::size_t>(exponent < 0 ? -exponent : exponent)];
      const float magnitude = exponent < 0 ? value / power : value * power;
      return number.negative ? -magnitude : magnitude;
    }
  }

  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + exponent;
  if (magnitude > max_magnitude) {
    return with_sign(sign, infinity_bits);
  }
  if (magnitude < min_magnitude) {
    return with_sign(sign, 0);
  }

  // The value is numerator / denominator, exactly but for the sticky t.
  BigInt numerator = integer_of(digits);
  BigInt denominator(1);
  if (exponent >= 0) {
    numerator.multiply_by_power_of_ten(static_cast<std::size_t>(exponent));
  } else {
    denominator.multiply_by_power_of_ten(static_cast<std::size_t>(-exponent));
  }

  // With k the difference of the bit lengths the value lies in [2^(k-1), 2^(k+1)).
  // Scaling it by 2^-guard_exponent gives a quotient of 25 or 26 bits, or fewer
  // for subnormals, whose least significant bit is 2^-150.
  const int k = numerator.bit_length() - denominator.bit_length();
  int guard_exponent = std::max(k - 25, min_guard_exponent);
  if (guard_exponent < 0) {
    numerator.shift_left(static_cast<std::size_t>(-guard_exponent));
  } else {
    denominator.shift_left(static_cast<std::size_t>(guard_exponent));
  }
  std::uint32_t quotient = divide(numerator, denominator);
  // The dropped t is below one unit of the last digit, and the rounding
  // boundaries of a full-length significand fall on such units, so t only
  // matters when the division is exact.
  bool sticky = !numerator.is_zero() || number.more_nonzero_digits;
  if (quotient >> (quotient_bits - 1) != 0) {
    sticky = sticky || (quotient & 1) != 0;
    quotient >>= 1;
    ++guard_exponent;
  }

  // Round to nearest, ties to even, on the guard bit and the sticky bit.
  std::uint32_t mantissa = quotient >> 1;
  if ((quotient & 1) != 0 && (sticky || (mantissa & 1) != 0)) {
    ++mantissa;
  }
  // The result is mantissa * 2^(guard_exponent + 1). A normal mantissa holds
  // the hidden bit 2^23, so adding it to the exponent field minus one gives the
  // float's bits, and a rounding carry to 2^24 steps the exponent. Subnormals
  // (guard exponent -150, field 0) need no hidden bit, and one rounding up to
  // 2^23 becomes the smallest normal. Bits at or past infinity's mean overflow.
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(guard_exponent - min_guard_exponent) << 23) + mantissa;
  return with_sign(sign, static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, infinity_bits)));
}

}  // namespace console
