// SPDX-License-Identifier: MIT
// What the Windows console probes (testing/console_*.cpp, built and run under
// Wine by scripts/test-windows-interruptions) do at the console as a user
// would: type keys, and read the screen.
#ifndef TESTING_CONSOLE_PROBE_HPP
#define TESTING_CONSOLE_PROBE_HPP

#include <windows.h>

#include <string>
#include <string_view>

namespace console_probe {

// The probe itself stays: a Ctrl-C goes to every process on the console.
inline BOOL WINAPI stay(DWORD) {
  return TRUE;
}

// Types TEXT into the console's input, key by key, as a user would.
inline void type(std::wstring_view text) {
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

// The characters of the console's whole screen buffer, row after row, read as
// UTF-16, which the code pages that a program sets do not change.
inline std::wstring screen_characters(HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE)) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(output, &screen) == 0) {
    return {};
  }
  std::wstring characters(static_cast<std::size_t>(screen.dwSize.X) * screen.dwSize.Y, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(output, characters.data(), static_cast<DWORD>(characters.size()),
                              COORD{0, 0}, &read);
  characters.resize(read);
  return characters;
}

}  // namespace console_probe

#endif
