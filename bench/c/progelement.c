// SPDX-License-Identifier: MIT
#include <stdio.h>

// Computes one term of an arithmetic sequence without a loop, as start + (n - 1) * distance: start
// 2, distance 3 and n 5 give 2 + 4 * 3 = 14.
int main(void) {
  int startValue, distValue, numOfValues, result;

  printf("Hello to your n-th Term calculation!\n");
  printf("Enter start value: ");
  scanf("%d", &startValue);
  printf("Enter the distance between the values: ");
  scanf("%d", &distValue);
  printf("Enter the number of calculations: ");
  scanf("%d", &numOfValues);
  /* Wraps modulo 2^32. */
  result = (int)((unsigned)startValue + ((unsigned)numOfValues - 1u) * (unsigned)distValue);
  printf("\nThe n-th term is: %d\n", result);
  return 0;
}
