// SPDX-License-Identifier: MIT
#include <stdio.h>

// Peels digits off from the left by subtracting those already taken: 258 gives 2, 5, 8 and
// ASCENDING, while equal neighbours, as in 223, do not count as ascending.
int main(void) {
  int value, first, second, third;

  puts("Geben Sie eine dreistellige Zahl ein: ");
  scanf("%i", &value);
  first = value / 100;
  printf("first: %i\n", first);
  second = (value - first * 100) / 10;
  printf("second: %i\n", second);
  third = value - first * 100 - second * 10;
  printf("third: %i\n", third);
  if (first < second && second < third) {
    puts("ASCENDING");
  } else {
    puts("NOT ASCENDING");
  }
  return 0;
}
