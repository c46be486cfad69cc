// SPDX-License-Identifier: MIT
// passmark: says whether a score passes the mark of 60, framed by empty lines.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_char;
  using console::write_line;

  write("\nBitte geben Sie einen Wert ein: ");
  const int grade = read<int>("%d");
  write_char('\n');
  if (grade >= 60) {
    write_line("Congratulations!");
  } else {
    write_line("Sorry, you have failed .. Try again.");
  }
  write_char('\n');
  return 0;
}
