// SPDX-License-Identifier: MIT
#include <stdio.h>

// Finds the largest and smallest of three integers by ordering two and letting the third replace
// either.
int main(void) {
  int a, b, c, max, min;

  printf("Enter first nubmer: ");
  scanf("%d", &a);
  printf("Enter second nubmer: ");
  scanf("%d", &b);
  printf("Enter third nubmer: ");
  scanf("%d", &c);
  if (a < b) {
    max = b;
    min = a;
  } else {
    max = a;
    min = b;
  }
  // For 4, 9, 2 max stays 9 and min drops from 4 to 2.
  if (max < c) {
    max = c;
  }
  if (min > c) {
    min = c;
  }
  printf("MAXIMUM between 3 numbers = %d\n", max);
  printf("MINIMUM between 3 numbers = %d\n", min);
  return 0;
}
