// SPDX-License-Identifier: MIT
// Interrupts fourfunction, named by the argument, by a Ctrl-C at its second
// prompt, as a user at the console would, and writes the program's exit status
// and the console's code pages afterwards in one line: "Ctrl-C: status S,
// output code page P, input code page Q", or "Ctrl-C: still running" when the
// event did not end it. The program reads its answers from this probe's
// console, which the probe sets to output code page 850 and input code page
// 437, apart, so that a program giving back the one in place of the other
// shows; scripts/test-windows checks the line, and that the program wrote
// nothing after the second prompt. Ctrl-Break is left out: Wine 8 delivers
// Ctrl-C alone (GenerateConsoleCtrlEvent reaches no handler with
// CTRL_BREAK_EVENT). The line goes out in one write, which a console shows
// unbroken.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr UINT output_code_page = 850;
constexpr UINT input_code_page = 437;

// The probe itself stays: a Ctrl-C goes to every process on the console.
BOOL WINAPI stay(DWORD) {
  return TRUE;
}

// Types TEXT into the console's input, key by key, as a user would.
void type(std::wstring_view text) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (const wchar_t key : text) {
    INPUT_RECORD records[2]{};
    for (INPUT_RECORD& record : records) {
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.uChar.UnicodeChar = key;
      record.Event.KeyEvent.wVirtualKeyCode = key == L'\r' ? VK_RETURN : 0;
    }
    records[0].Event.KeyEvent.bKeyDown = TRUE;
    DWORD written = 0;
    WriteConsoleInputW(input, records, 2, &written);
  }
}

// Whether the console's screen buffer shows TEXT anywhere.
bool shown(std::string_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return false;
  }
  std::string characters(static_cast<std::size_t>(screen.dwSize.X) * screen.dwSize.Y, ' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterA(output, characters.data(), static_cast<DWORD>(characters.size()),
                              COORD{0, 0}, &read);
  return characters.find(text) != std::string::npos;
}

// Waits up to five seconds for TEXT to show.
void wait_until_shown(std::string_view text) {
  for (int wait = 0; wait != 100 && !shown(text); ++wait) {
    Sleep(50);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console_interruptions PROGRAM\n");
    return 2;
  }
  char line[96];
  std::setvbuf(stdout, line, _IOFBF, sizeof line);
  SetConsoleCtrlHandler(stay, TRUE);
  SetConsoleOutputCP(output_code_page);
  SetConsoleCP(input_code_page);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string command_line = argv[1];
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    std::printf("Ctrl-C: %s does not start\n", argv[1]);
    return 1;
  }
  wait_until_shown("Zeichen ein:");
  type(L"+\r");
  wait_until_shown("num 1:");
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (WaitForSingleObject(process.hProcess, 5000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 1);
    std::printf("Ctrl-C: still running\n");
  } else {
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("Ctrl-C: status %#lx, output code page %u, input code page %u\n", status,
                GetConsoleOutputCP(), GetConsoleCP());
  }
  return 0;
}
