// SPDX-License-Identifier: MIT
// digitorder: splits a three-digit number into its digits and tells whether they rise strictly.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write_line("Geben Sie eine dreistellige Zahl ein: ");
  const int value = read<int>("%i");

  // Division truncates toward zero, so a negative number gives negative digits.
  // first * 100 never exceeds value in magnitude, so nothing here overflows.
  const int first = value / 100;
  write("first: %i\n", first);
  const int second = (value - first * 100) / 10;
  write("second: %i\n", second);
  const int third = value - first * 100 - second * 10;
  write("third: %i\n", third);

  if (first < second && second < third) {
    write_line("ASCENDING");
  } else {
    write_line("NOT ASCENDING");
  }
  return 0;
}
