// SPDX-License-Identifier: MIT
#include <stdio.h>

// Writes the sign of an integer, -1, 1 or 0, without a newline.
int main(void) {
  int num;

  puts("Please enter a number: ");
  scanf("%i", &num);
  if (num < 0) {
    printf("-1");
  } else if (num > 0) {
    putchar('1');
  } else {
    putchar('0');
  }
  return 0;
}
