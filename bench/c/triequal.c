// SPDX-License-Identifier: MIT
#include <stdio.h>

// Tests three integers for equality, prints the outcome as a code, 1 or 2, and words the verdict
// from it.
int main(void) {
  int val1, val2, val3, auswertung;

  puts("EQUAL or NOT EQUAL");
  printf("Value 1: ");
  scanf("%i", &val1);
  printf("Value 2: ");
  scanf("%i", &val2);
  printf("Value 3: ");
  scanf("%i", &val3);
  // Two comparisons are enough, as val1 and val3 both equal val2.
  auswertung = val1 == val2 && val2 == val3 ? 1 : 2;
  printf("Auswertung: %i\n", auswertung);
  if (auswertung == 1) {
    printf("%i and %i and %i are equal\n", val1, val2, val3);
  } else {
    printf("%i and %i and %i are not equal\n", val1, val2, val3);
  }
  return 0;
}
