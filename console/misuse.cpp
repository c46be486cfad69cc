// SPDX-License-Identifier: MIT
// Dialogue calls that must not compile, one per MISUSE number; number 0 is the
// correct form of each and must compile. Built by the tests with -fsyntax-only,
// which check that each is refused by the check it names (console/CMakeLists.txt).
#include "console/dialogue.hpp"

void dialogue() {
#if MISUSE == 0
  console::write("%.2f %c %d\n", 2.5, '+', 3);
  [[maybe_unused]] const int number = console::read<int>("%i");
  [[maybe_unused]] const float real = console::read<float>("%f");
  [[maybe_unused]] const char byte = console::read<char>("%c");
  [[maybe_unused]] const int decimal = console::read_int("%d");
#elif MISUSE == 1
  console::write("%d\n", 2.5);  // a real for an integer conversion
#elif MISUSE == 2
  console::write("%d and %d\n", 1);  // a value missing
#elif MISUSE == 3
  console::write("%s\n", "text");  // a conversion the dialogues do not have
#elif MISUSE == 4
  [[maybe_unused]] const int number = console::read<int>("%f");  // wrong type for "%f"
#elif MISUSE == 5
  [[maybe_unused]] const float real = console::read<float>("%lf");  // not a conversion of ours
#elif MISUSE == 6
  [[maybe_unused]] const int number = console::read_int("%c");  // a byte's conversion
#elif MISUSE == 7
  // A conversion that was not checked as an int's.
  [[maybe_unused]] const int number = console::read_int(console::InputConversion::real);
#endif
}
