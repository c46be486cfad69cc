// SPDX-License-Identifier: MIT
// Interrupts PROGRAM by a Ctrl-C at its second prompt, as a user at the console
// would: once the console shows FIRST, types ANSWER and Enter; once it shows
// NEXT and the program has stopped writing, sends Ctrl-C.
//
//   console_interruptions PROGRAM FIRST ANSWER NEXT
//
// Then writes, in one write that the console shows unbroken, two lines: the
// program's exit status and whether the screen changed after the Ctrl-C,
// "Ctrl-C: status S, nothing written after it" ("written after it" where it
// changed), and the console's code pages, "Ctrl-C: output code page P, input
// code page Q"; or "Ctrl-C: still running" when the event did not end it. The
// texts and the answer are taken as UTF-16, as the screen is read, which the
// code pages that the program sets leave alone. The program reads its answers
// from this probe's console, which the probe sets to output code page 850 and
// input code page 437, apart, so that a program giving back the one in place
// of the other shows; scripts/test-windows-interruptions checks the lines.
// Ctrl-Break is left out: Wine 8 delivers Ctrl-C alone
// (GenerateConsoleCtrlEvent reaches no handler with CTRL_BREAK_EVENT).
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "testing/console_probe.hpp"

namespace {

using console_probe::screen_characters;
using console_probe::type;

constexpr UINT output_code_page = 850;
constexpr UINT input_code_page = 437;

// Waits up to five seconds for TEXT to show, then up to five more for the
// screen to stay the same for 100 ms: the program has written all it writes
// before its next read.
void wait_until_shown(std::wstring_view text) {
  for (int wait = 0; wait != 100 && screen_characters().find(text) == std::wstring::npos; ++wait) {
    Sleep(50);
  }
  std::wstring before = screen_characters();
  for (int wait = 0; wait != 50; ++wait) {
    Sleep(100);
    std::wstring now = screen_characters();
    if (now == before) {
      return;
    }
    before = std::move(now);
  }
}

}  // namespace

int main() {
  // The arguments as UTF-16, as the console's screen is read.
  int argc = 0;
  wchar_t** const argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 5) {
    std::fprintf(stderr, "usage: console_interruptions PROGRAM FIRST ANSWER NEXT\n");
    return 2;
  }
  char line[128];
  std::setvbuf(stdout, line, _IOFBF, sizeof line);
  SetConsoleCtrlHandler(console_probe::stay, TRUE);
  SetConsoleOutputCP(output_code_page);
  SetConsoleCP(input_code_page);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command_line = argv[1];
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    std::printf("Ctrl-C: %ls does not start\n", argv[1]);
    return 1;
  }
  wait_until_shown(argv[2]);
  type(std::wstring(argv[3]) + L'\r');
  wait_until_shown(argv[4]);
  const std::wstring before = screen_characters();
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (WaitForSingleObject(process.hProcess, 5000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    std::printf("Ctrl-C: still running\n");
  } else {
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf(
        "Ctrl-C: status %#lx, %s after it\nCtrl-C: output code page %u, input code page %u\n",
        status, screen_characters() == before ? "nothing written" : "written", GetConsoleOutputCP(),
        GetConsoleCP());
  }
  return 0;
}
