// SPDX-License-Identifier: MIT
// Interrupts the writer named by its first argument (testing/console_writing.cpp)
// by a Ctrl-C while it writes lines of "ö" to this probe's console, as many
// times as the second argument says, and writes one line for each run: "run N:
// status S, output code page P, G garbled characters", or "run N: still
// running" when the event did not end it. The probe sets both of the console's
// code pages to 850, in which the writer's UTF-8 bytes, written after the code
// page was given back, show as other characters than "ö": every character on
// the screen but blanks and "ö" is counted as garbled. The Ctrl-C comes at a
// different moment of each run, from 0 to 6 milliseconds after the first line
// shows. scripts/test-windows-interruptions checks the lines.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/console_probe.hpp"

namespace {

using console_probe::screen_characters;

constexpr UINT code_page = 850;

void clear_screen(HANDLE output) {
  const std::size_t size = screen_characters(output).size();
  DWORD written = 0;
  FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(size), COORD{0, 0}, &written);
  SetConsoleCursorPosition(output, COORD{0, 0});
}

// Waits up to five seconds for an "ö" to show.
bool wait_for_writing(HANDLE output) {
  for (int wait = 0; wait != 500; ++wait) {
    if (screen_characters(output).find(L'\u00f6') != std::wstring::npos) {
      return true;
    }
    Sleep(10);
  }
  return false;
}

void interrupt_once(const char* writer, int run, HANDLE output) {
  clear_screen(output);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string command_line = writer;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    std::printf("run %d: %s does not start\n", run, writer);
    std::exit(1);
  }
  const bool writing = wait_for_writing(output);
  Sleep(static_cast<DWORD>(run % 7));
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  DWORD status = 0;
  if (WaitForSingleObject(process.hProcess, 5000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  } else {
    GetExitCodeProcess(process.hProcess, &status);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::size_t garbled = 0;
  for (const wchar_t character : screen_characters(output)) {
    garbled += character != L' ' && character != L'\u00f6';
  }
  const UINT output_code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(code_page);
  clear_screen(output);
  if (status == 0) {
    std::printf("run %d: still running%s\n", run, writing ? "" : ", nothing written");
  } else {
    std::printf("run %d: status %#lx, output code page %u, %zu garbled characters\n", run, status,
                output_code_page, garbled);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_write_interruptions WRITER RUNS\n");
    return 2;
  }
  char line[128];
  std::setvbuf(stdout, line, _IOFBF, sizeof line);
  SetConsoleCtrlHandler(console_probe::stay, TRUE);
  SetConsoleOutputCP(code_page);
  SetConsoleCP(code_page);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const int runs = std::atoi(argv[2]);
  for (int run = 1; run <= runs; ++run) {
    interrupt_once(argv[1], run, output);
  }
  return 0;
}
