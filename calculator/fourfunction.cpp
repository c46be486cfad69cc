// SPDX-License-Identifier: MIT
// fourfunction: applies one of the four basic operations to two real numbers.
#include "console/dialogue.hpp"

// Asks for an operator and two numbers, then writes the whole calculation with two decimals. Both
// numbers are read before the operator is judged, so a wrong one is reported after all the
// prompts, and main returns 0 even then.
int main() {
  using console::read;
  using console::write;
  using console::write_line;

  write_line("Welche Rechenoperation möchten sie durchführen? ");
  write_line("+, -, /, * - Bitte geben Sie das Zeichen ein: ");
  const char operation = read<char>("%c");
  write_line("Bitte geben sich 2 Zahlen ein!");
  write("num 1: ");
  const float num1 = read<float>("%f");
  write("num 2: ");
  const float num2 = read<float>("%f");

  // Widened from float first, so the operation runs in double: 16777216 + 1 gives 16777217, which
  // a float cannot hold.
  const double left = num1;
  const double right = num2;
  double result = 0.0;
  switch (operation) {
    case '+':
      result = left + right;
      break;
    case '-':
      result = left - right;
      break;
    case '*':
      result = left * right;
      break;
    case '/':
      result = left / right;
      break;
    default:
      write_line("ERROR - falsche Eingabe! ");
      return 0;
  }
  write("%.2f %c %.2f = %.2f \n", num1, operation, num2, result);
  return 0;
}
