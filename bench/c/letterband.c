// SPDX-License-Identifier: MIT
#include <stdio.h>

// Turns one letter, A to F, into the score range it stands for.
int main(void) {
  char grade;

  printf("Enter your grade (A-F): ");
  scanf("%c", &grade);
  // Only exact capitals match, and %c skips no white space, so 'a' or a blank typed before the
  // letter ends in the last branch.
  if (grade == 'A') {
    puts("You have a score within a range of 90-100 point.");
  } else if (grade == 'B') {
    puts("You have a score within a range of 80-89 point.");
  } else if (grade == 'C') {
    puts("You have a score within a range of 70-79 point.");
  } else if (grade == 'D') {
    puts("You have a score within a range of 60-69 point.");
  } else if (grade == 'E') {
    puts("You have a score within a range of 50-59 point.");
  } else if (grade == 'F') {
    puts("You have a score within a range of 0-49 point.");
  } else {
    puts("Oh. Something went wrong.");
  }
  return 0;
}
