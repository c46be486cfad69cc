// SPDX-License-Identifier: MIT
#include <stdio.h>

// Reads an integer and tells pass from fail: 60 passes, 59 does not.
int main(void) {
  int grade;

  printf("\nBitte geben Sie einen Wert ein: ");
  scanf("%d", &grade);
  putchar('\n');
  if (grade >= 60) {
    puts("Congratulations!");
  } else {
    puts("Sorry, you have failed .. Try again.");
  }
  putchar('\n');
  return 0;
}
