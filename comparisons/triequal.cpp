// SPDX-License-Identifier: MIT
// triequal: says whether three integers are equal, after writing its evaluation code.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write_line("EQUAL or NOT EQUAL");
  write("Value 1: ");
  const int val1 = read<int>("%i");
  write("Value 2: ");
  const int val2 = read<int>("%i");
  write("Value 3: ");
  const int val3 = read<int>("%i");

  // The code condenses the comparison; the verdict is then chosen from the code.
  const int auswertung = val1 == val2 && val2 == val3 ? 1 : 2;
  write("Auswertung: %i\n", auswertung);
  if (auswertung == 1) {
    write("%i and %i and %i are equal\n", val1, val2, val3);
  } else {
    write("%i and %i and %i are not equal\n", val1, val2, val3);
  }
  return 0;
}
