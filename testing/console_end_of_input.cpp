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

namespace {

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

// Whether the console's screen buffer shows TEXT anywhere, read as UTF-16,
// which the code pages that the program sets do not change.
bool shown(std::wstring_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return false;
  }
  std::wstring characters(static_cast<std::size_t>(screen.dwSize.X) * screen.dwSize.Y, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(output, characters.data(), static_cast<DWORD>(characters.size()),
                              COORD{0, 0}, &read);
  return characters.find(text) != std::wstring::npos;
}

// Waits up to five seconds for TEXT to show.
void wait_until_shown(std::wstring_view text) {
  for (int wait = 0; wait != 100 && !shown(text); ++wait) {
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
    type(wide(argv[answer]) + L"\r");
  }
  const ULONGLONG typed = GetTickCount64();
  type(L"\x1a\r");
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
