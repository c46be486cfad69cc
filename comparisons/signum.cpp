// SPDX-License-Identifier: MIT
// signum: writes the sign of an integer as -1, 1 or 0, with no newline after it.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_char;
  using console::write_line;

  write_line("Please enter a number: ");
  const int num = read<int>("%i");

  if (num < 0) {
    write("-1");
  } else if (num > 0) {
    write_char('1');
  } else {
    write_char('0');
  }
  return 0;
}
