// SPDX-License-Identifier: MIT
// Writes lines of "ö" to standard output through the console layer, as fast as
// it can, until it is interrupted (or, after 100000 lines, ends with status 3):
// the writer that testing/console_write_interruptions.cpp interrupts by Ctrl-C.
// Built with DIALOGUES_UNGUARDED_HANDLER, the fault it checks for: a control
// handler of its own, called before the console layer's, gives the output code
// page back while the writer goes on, and ends the program a moment later. The
// probe sets both code pages to 850, so the input code page is the one to give
// back.
#include <windows.h>

#include <cstdlib>
#include <span>

#include "console/standard_streams.hpp"

#ifdef DIALOGUES_UNGUARDED_HANDLER
namespace {
BOOL WINAPI give_back_while_writing(DWORD) {
  SetConsoleOutputCP(GetConsoleCP());
  Sleep(100);
  std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}
}  // namespace
#endif

int main() {
#ifdef DIALOGUES_UNGUARDED_HANDLER
  SetConsoleCtrlHandler(give_back_while_writing, TRUE);
#endif
  static constexpr char line[] = "öööööööööööööööööööööööööööööööööööööööö\n";
  console::StandardOutput output;
  for (int count = 0; count != 100000; ++count) {
    if (!output.write_all(std::span<const char>(line, sizeof line - 1))) {
      return 1;
    }
  }
  return 3;
}
