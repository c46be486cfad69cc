// SPDX-License-Identifier: MIT
// progtotal: the total of the first n elements of an arithmetic progression.
#include "console/dialogue.hpp"
#include "progressions/wrapping.hpp"

int main() {
  using console::read;
  using console::write;
  using progressions::wrapping_difference;
  using progressions::wrapping_product;
  using progressions::wrapping_sum;

  write("Sum of Arithmetic Sequence!\n");
  write("a1:");
  const int a1 = read<int>("%d");
  write("d:");
  const int d = read<int>("%d");
  write("n:");
  const int n = read<int>("%d");

  // Sn = n * (2 * a1 + (n - 1) * d) / 2, each step wrapping at 32 bits. The
  // product is always even, also after wrapping, so halving it is exact.
  int t = wrapping_product(wrapping_difference(n, 1), d);
  t = wrapping_sum(wrapping_sum(t, a1), a1);
  const int p = wrapping_product(n, t);
  const int Sn = p / 2;
  write("Sn := %d\n", Sn);
  return 0;
}
