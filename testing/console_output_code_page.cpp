// SPDX-License-Identifier: MIT
// Writes the output code page of the console it runs on; scripts/test-windows
// runs it after a program to see that the program gave the page back. The line
// goes out in one write, which a console shows unbroken.
#include <windows.h>

#include <cstdio>

int main() {
  char line[64];
  std::setvbuf(stdout, line, _IOFBF, sizeof line);
  std::printf("output code page %u\n", GetConsoleOutputCP());
}
