// SPDX-License-Identifier: MIT
#include <stdio.h>

// Echoes a grade and adds one of three remarks, whose ranges meet without overlap at 59/60 and
// 79/80.
int main(void) {
  int grade;

  printf("Enter your grade: ");
  scanf("%d", &grade);
  printf("Grade: %d\n", grade);
  if (grade >= 80) {
    puts("Exellent Job!");
  }
  if (grade >= 60 && grade <= 79) {
    puts("Not bad ...");
  }
  if (grade <= 59) {
    puts("Oh... You didn't pass.");
  }
  return 0;
}
