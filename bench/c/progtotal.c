// SPDX-License-Identifier: MIT
#include <stdio.h>

// Sums the first n terms of an arithmetic sequence by formula.
int main(void) {
  int a1, d, n, t, p, Sn;

  printf("Sum of Arithmetic Sequence!\n");
  printf("a1:");
  scanf("%d", &a1);
  printf("d:");
  scanf("%d", &d);
  printf("n:");
  scanf("%d", &n);
  /* Each step wraps modulo 2^32. */
  t = (int)(((unsigned)n - 1u) * (unsigned)d);
  t = (int)((unsigned)t + (unsigned)a1 + (unsigned)a1);
  p = (int)((unsigned)n * (unsigned)t);
  // Halved last, since t alone can be odd while n * t is even: a1 1, d 1, n 4 give t 5, p 20, Sn
  // 10.
  Sn = p / 2;
  printf("Sn := %d\n", Sn);
  return 0;
}
