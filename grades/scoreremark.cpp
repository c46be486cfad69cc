// SPDX-License-Identifier: MIT
// scoreremark: echoes a numeric score and adds a remark for its band.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write("Enter your grade: ");
  const int grade = read<int>("%d");
  write("Grade: %d\n", grade);

  // Three separate tests; the bands meet at 59/60 and 79/80, so exactly one remark is written.
  if (grade >= 80) {
    write_line("Exellent Job!");
  }
  if (grade >= 60 && grade <= 79) {
    write_line("Not bad ...");
  }
  if (grade <= 59) {
    write_line("Oh... You didn't pass.");
  }
  return 0;
}
