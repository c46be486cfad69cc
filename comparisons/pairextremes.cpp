// SPDX-License-Identifier: MIT
// pairextremes: names the smaller and the larger of two real numbers, or says they are equal.
#include "console/dialogue.hpp"

int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write_line("Finding MAX and MIN between 2 number");
  write("Please enter your first float number: ");
  const float num1 = read<float>("%f");
  write("Please enter your second float number: ");
  const float num2 = read<float>("%f");

  // The single-precision values as read decide, not their three-digit forms.
  if (num2 > num1) {
    write("%.3f - num1 is the MIN-number.\n", num1);
    write("%.3f - num2 is the MAX-number.\n", num2);
  } else if (num1 > num2) {
    write("%.3f - num1 is the MAX-number.\n", num1);
    write("%.3f - num2 is the MIN-number.\n", num2);
  } else {
    write("Both numbers are equal: %.3f = %.3f \n", num1, num2);
  }
  return 0;
}
