// SPDX-License-Identifier: MIT
#include <stdio.h>

// Reads an operator and two floats and calculates in double; the operator is judged only after
// both numbers are in.
int main(void) {
  char operation;
  float num1, num2;
  double result;

  // Split after \xB6 because a hex escape takes in every hex digit that follows, and the c of
  // "chten" is one.
  puts(
      "Welche Rechenoperation m\xC3\xB6"
      "chten sie durchf\xC3\xBC"
      "hren? ");
  puts("+, -, /, * - Bitte geben Sie das Zeichen ein: ");
  scanf("%c", &operation);
  puts("Bitte geben sich 2 Zahlen ein!");
  printf("num 1: ");
  scanf("%f", &num1);
  printf("num 2: ");
  scanf("%f", &num2);

  switch (operation) {
    case '+':
      result = (double)num1 + num2;
      break;
    case '-':
      result = (double)num1 - num2;
      break;
    case '*':
      result = (double)num1 * num2;
      break;
    case '/':
      result = (double)num1 / num2;
      break;
    default:
      puts("ERROR - falsche Eingabe! ");
      return 0;
  }
  printf("%.2f %c %.2f = %.2f \n", num1, operation, num2, result);
  return 0;
}
