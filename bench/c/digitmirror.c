// SPDX-License-Identifier: MIT
#include <stdio.h>

// Takes a number apart with / and % and rebuilds it backwards: 123 gives 3, 2 and 1, then 321, and
// -123 gives -321.
int main(void) {
  int num, units, tens, hundreds, reversenum;

  puts("Bitte geben sie eine dreistellige Zahl ein: ");
  scanf("%d", &num);
  units = num % 10;
  tens = (num / 10) % 10;
  hundreds = num / 100;
  printf("units: %d\n", units);
  printf("tens: %d\n", tens);
  printf("hundreds %d\n", hundreds);
  reversenum = units * 100 + tens * 10 + hundreds;
  printf("The reverse number is: %d\n", reversenum);
  return 0;
}
