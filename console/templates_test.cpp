// SPDX-License-Identifier: MIT
#include "console/templates.hpp"

namespace console {
namespace {

// Each template against the types of the values it is written with.
static_assert(template_matches<>("num 1: "));
static_assert(template_matches<float, char, float, double>("%.2f %c %.2f = %.2f \n"));
static_assert(template_matches<int, int, int>("%i and %i and %i are equal\n"));
static_assert(template_matches<double>("Both: %.3f"));
static_assert(template_matches<int>("\nThe n-th term is: %d\n"));

// Too few or too many values, and values of the wrong type.
static_assert(!template_matches<>("%d"));
static_assert(!template_matches<int, int>("%d"));
static_assert(!template_matches<int>("no conversion"));
static_assert(!template_matches<double>("%d"));
static_assert(!template_matches<char>("%d"));
static_assert(!template_matches<int>("%c"));
static_assert(!template_matches<int>("%.2f"));
static_assert(!template_matches<long>("%d"));
static_assert(!template_matches<unsigned>("%i"));
static_assert(!template_matches<bool>("%d"));

// Conversions the programs do not use are not accepted at all.
static_assert(!template_matches<>("100%"));
static_assert(!template_matches<>("%%"));
static_assert(!template_matches<int>("%5d"));
static_assert(!template_matches<double>("%f"));
static_assert(!template_matches<double>("%.4f"));
static_assert(!template_matches<const char*>("%s"));

// Read conversions, by the type they store.
static_assert(Conversion<int>("%d").conversion() == InputConversion::decimal);
static_assert(Conversion<int>("%i").conversion() == InputConversion::integer);
static_assert(Conversion<float>("%f").conversion() == InputConversion::real);
static_assert(Conversion<char>("%c").conversion() == InputConversion::byte);

}  // namespace
}  // namespace console
