// SPDX-License-Identifier: MIT
// trioextremes: writes the largest and the smallest of three integers.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;

  write("Enter first nubmer: ");
  const int a = read<int>("%d");
  write("Enter second nubmer: ");
  const int b = read<int>("%d");
  write("Enter third nubmer: ");
  const int c = read<int>("%d");

  // The first two numbers settle both ends; then the third may replace either.
  int max = a < b ? b : a;
  int min = a < b ? a : b;
  if (max < c) {
    max = c;
  }
  if (min > c) {
    min = c;
  }
  write("MAXIMUM between 3 numbers = %d\n", max);
  write("MINIMUM between 3 numbers = %d\n", min);
  return 0;
}
