// SPDX-License-Identifier: MIT
#include <stdio.h>

// Reads two floats and labels the smaller and the larger, or reports them equal.
int main(void) {
  float num1, num2;

  puts("Finding MAX and MIN between 2 number");
  printf("Please enter your first float number: ");
  scanf("%f", &num1);
  printf("Please enter your second float number: ");
  scanf("%f", &num2);
  // The values are compared unrounded: 0.1001 and 0.1002 both print as 0.100 yet get MIN and MAX.
  if (num2 > num1) {
    printf("%.3f - num1 is the MIN-number.\n", num1);
    printf("%.3f - num2 is the MAX-number.\n", num2);
  } else if (num1 > num2) {
    printf("%.3f - num1 is the MAX-number.\n", num1);
    printf("%.3f - num2 is the MIN-number.\n", num2);
  } else {
    printf("Both numbers are equal: %.3f = %.3f \n", num1, num2);
  }
  return 0;
}
