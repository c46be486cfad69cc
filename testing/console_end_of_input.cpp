// SPDX-License-Identifier: MIT
// Ends a program's input at the console, as a user does:
//
//   console_end_of_input PROGRAM FIRST ANSWER...
//
// starts PROGRAM, waits for the text FIRST of its first prompt, types each
// ANSWER and Enter into this probe's console and then Ctrl-Z and Enter, which
// the console hands the program after the answers, at its next read; then
// writes the program's exit status and how long it took to end after the
// Ctrl-Z in one line: "Ctrl-Z: status S, ended after M ms", or "Ctrl-Z: still
// running". The end of the input is no interruption: the program must end as
// it does at the end of a pipe. The line goes out in one write, which a
// console shows unbroken.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "testing/console_probe.hpp"

namespace {

// The UTF-8 text TEXT as the console's characters.
std::wstring wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length == 0) {
    return {};
  }
  std::wstring characters(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, characters.data(), static_cast<int>(characters.size()));
  characters.pop_back();
  return characters;
}

// Waits up to five seconds for TEXT to show.
void wait_until_shown(std::wstring_view text) {
  for (int wait = 0;
       wait != 100 && console_probe::screen_characters().find(text) == std::wstring::npos; ++wait) {
    Sleep(50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_end_of_input PROGRAM FIRST ANSWER...\n");
    return 2;
  }
  char line[96];
  std::setvbuf(stdout, line, _IOFBF, sizeof line);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string command_line = argv[1];
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    std::printf("Ctrl-Z: %s does not start\n", argv[1]);
    return 1;
  }
  wait_until_shown(wide(argv[2]));
  for (int answer = 3; answer != argc; ++answer) {
    console_probe::type(wide(argv[answer]) + L"\r");
  }
  const ULONGLONG typed = GetTickCount64();
  console_probe::type(L"\x1a\r");
  if (WaitForSingleObject(process.hProcess, 5000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    std::printf("Ctrl-Z: still running\n");
  } else {
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("Ctrl-Z: status %lu, ended after %llu ms\n", status, GetTickCount64() - typed);
  }
  return 0;
}
