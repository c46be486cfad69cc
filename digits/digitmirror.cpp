// SPDX-License-Identifier: MIT
// digitmirror: writes the digits of a three-digit number and the number they make backwards.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write_line("Bitte geben sie eine dreistellige Zahl ein: ");
  const int num = read<int>("%d");

  // Division and remainder truncate toward zero, so a negative number gives
  // negative digits.
  const int units = num % 10;
  const int tens = (num / 10) % 10;
  const int hundreds = num / 100;
  write("units: %d\n", units);
  write("tens: %d\n", tens);
  write("hundreds %d\n", hundreds);

  // Cannot overflow: hundreds is at most 21474836 in magnitude, and the mirrored
  // units and tens add at most 990 of the same sign.
  const int reversenum = units * 100 + tens * 10 + hundreds;
  write("The reverse number is: %d\n", reversenum);
  return 0;
}
