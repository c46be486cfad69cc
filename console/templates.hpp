// SPDX-License-Identifier: MIT
#ifndef CONSOLE_TEMPLATES_HPP
#define CONSOLE_TEMPLATES_HPP

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace console {

static_assert(sizeof(int) == 4, "integer values are 32 bits");

// The conversions a write template may hold.
enum class OutputConversion { integer, character, fixed_point_2, fixed_point_3 };

// The conversion spelled at the start of `text`, which begins with '%'.
struct SpelledConversion {
  OutputConversion conversion;
  std::size_t length;
  bool valid;
};

// As std::string_view::starts_with, which is noexcept but in libstdc++ is
// substr(0, n) == prefix: substr checks its position and may throw through
// std::__throw_out_of_range_fmt, and the comparison calls memcmp. Where that is
// not optimised away (the dev build's -O0), a program would import memcmp and
// need the C++ run-time library. The writer runs this at every conversion.
constexpr bool begins_with(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t at = 0; at != prefix.size(); ++at) {
    if (text[at] != prefix[at]) {
      return false;
    }
  }
  return true;
}

constexpr SpelledConversion spelled_conversion(std::string_view text) {
  if (begins_with(text, "%d") || begins_with(text, "%i")) {
    return {OutputConversion::integer, 2, true};
  }
  if (begins_with(text, "%c")) {
    return {OutputConversion::character, 2, true};
  }
  if (begins_with(text, "%.2f")) {
    return {OutputConversion::fixed_point_2, 4, true};
  }
  if (begins_with(text, "%.3f")) {
    return {OutputConversion::fixed_point_3, 4, true};
  }
  return {OutputConversion::integer, 1, false};
}

template <typename Value>
constexpr bool converts(OutputConversion conversion) {
  if constexpr (std::same_as<Value, int>) {
    return conversion == OutputConversion::integer;
  } else if constexpr (std::same_as<Value, char>) {
    return conversion == OutputConversion::character;
  } else if constexpr (std::same_as<Value, float> || std::same_as<Value, double>) {
    return conversion == OutputConversion::fixed_point_2 ||
           conversion == OutputConversion::fixed_point_3;
  } else {
    return false;
  }
}

// True when `text` holds exactly one valid conversion for each value, in order.
template <typename... Values>
constexpr bool template_matches(std::string_view text) {
  constexpr std::size_t value_count = sizeof...(Values);
  using Check = bool (*)(OutputConversion);
  constexpr std::array<Check, value_count> checks{&converts<Values>...};
  std::size_t next_value = 0;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
    const SpelledConversion spelled = spelled_conversion(text.substr(at));
    if (!spelled.valid || next_value == value_count || !checks[next_value](spelled.conversion)) {
      return false;
    }
    ++next_value;
    at += spelled.length;
  }
  return next_value == value_count;
}

// Not constexpr: reaching it while a template is checked at compile time is the
// compile error for a template that does not fit its values.
void template_does_not_fit_its_values();

// A write template checked at compile time against the types of its values:
// "%d" and "%i" take an int, "%c" a char, "%.2f" and "%.3f" a float or double.
template <typename... Values>
class Template {
 public:
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view>
  consteval Template(const Text& text) : text_(text) {  // NOLINT: implicit by design
    if (!template_matches<Values...>(text_)) {
      template_does_not_fit_its_values();
    }
  }

  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// The conversions a read may use.
enum class InputConversion { decimal, integer, real, byte };

void conversion_does_not_fit_its_value();

// A read conversion checked at compile time against the type it stores:
// "%d" and "%i" an int, "%f" a float, "%c" a char.
template <typename Value>
class Conversion {
 public:
  template <typename Text>
  requires std::convertible_to<const Text&, std::string_view>
  consteval Conversion(const Text& text)
      : conversion_(parse(text)) {}  // NOLINT: implicit by design

  constexpr InputConversion conversion() const { return conversion_; }

 private:
  static consteval InputConversion parse(std::string_view text) {
    if (std::same_as<Value, int> && text == "%d") {
      return InputConversion::decimal;
    }
    if (std::same_as<Value, int> && text == "%i") {
      return InputConversion::integer;
    }
    if (std::same_as<Value, float> && text == "%f") {
      return InputConversion::real;
    }
    if (std::same_as<Value, char> && text == "%c") {
      return InputConversion::byte;
    }
    conversion_does_not_fit_its_value();
    return InputConversion::byte;
  }

  InputConversion conversion_;
};

}  // namespace console

#endif
