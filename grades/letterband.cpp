// SPDX-License-Identifier: MIT
// letterband: writes the range of points that a letter grade from A to F stands for.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write("Enter your grade (A-F): ");
  const char grade = read<char>("%c");

  // Only the six capital letters match, byte for byte; whatever follows stays unread.
  switch (grade) {
    case 'A':
      write_line("You have a score within a range of 90-100 point.");
      break;
    case 'B':
      write_line("You have a score within a range of 80-89 point.");
      break;
    case 'C':
      write_line("You have a score within a range of 70-79 point.");
      break;
    case 'D':
      write_line("You have a score within a range of 60-69 point.");
      break;
    case 'E':
      write_line("You have a score within a range of 50-59 point.");
      break;
    case 'F':
      write_line("You have a score within a range of 0-49 point.");
      break;
    default:
      write_line("Oh. Something went wrong.");
      break;
  }
  return 0;
}
