// SPDX-License-Identifier: MIT
// Dialogue calls that must not compile, one per MISUSE number; number 0 is the
// correct form of each and must compile. Built by the tests with -fsyntax-only.
#include "console/dialogue.hpp"

void dialogue() {
#if MISUSE == 0
  console::write("%.2f %c %d\n", 2.5, '+', 3);
  [[maybe_unused]] const int number = console::read<int>("%i");
  [[maybe_unused]] const float real = console::read<float>("%f");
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
#endif
}
