// SPDX-License-Identifier: MIT
// progelement: the element at position n of an arithmetic progression.
#include "console/dialogue.hpp"
#include "progressions/wrapping.hpp"

int main() {
  using console::read;
  using console::write;
  using progressions::wrapping_difference;
  using progressions::wrapping_product;
  using progressions::wrapping_sum;

  write("Hello to your n-th Term calculation!\n");
  write("Enter start value: ");
  const int startValue = read<int>("%d");
  write("Enter the distance between the values: ");
  const int distValue = read<int>("%d");
  write("Enter the number of calculations: ");
  const int numOfValues = read<int>("%d");

  // startValue + (numOfValues - 1) * distValue, wrapping at 32 bits.
  const int result =
      wrapping_sum(startValue, wrapping_product(wrapping_difference(numOfValues, 1), distValue));
  write("\nThe n-th term is: %d\n", result);
  return 0;
}
