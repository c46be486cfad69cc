// SPDX-License-Identifier: MIT
// Ends the program named by its argument at an error on a console, and writes
// for each error the program's exit status and the console's output code page
// afterwards, one line each: "<error>: status N, output code page P". The
// program shares this probe's console, which it switches to UTF-8 while it
// runs; scripts/test-windows checks that each line shows the code page the
// console had before. The probe sets the console's input code page to 437,
// apart from the output code page, so that a program giving back the input
// code page as the output code page shows. The errors:
// - "read error": standard output is the console, and standard input a handle
//   that cannot be read;
// - "write error": standard output is the console, opened for reading alone.
// Each line goes out in one write, which a console shows unbroken.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE open_inheritable(const char* name, DWORD access) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, OPEN_EXISTING,
                     0, nullptr);
}

void end_at_error(const char* program, const char* error, HANDLE input, HANDLE output) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = open_inheritable("NUL", GENERIC_WRITE);
  std::string command_line = program;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    std::printf("%s: %s does not start\n", error, program);
  } else {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("%s: status %lu, output code page %u\n", error, status, GetConsoleOutputCP());
    std::fflush(stdout);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  for (HANDLE handle : {input, output, startup.hStdError}) {
    CloseHandle(handle);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console_exits PROGRAM\n");
    return 2;
  }
  char line[64];
  std::setvbuf(stdout, line, _IOFBF, sizeof line);
  SetConsoleCP(437);
  const DWORD read_write = GENERIC_READ | GENERIC_WRITE;
  end_at_error(argv[1], "read error", open_inheritable("NUL", GENERIC_WRITE),
               open_inheritable("CONOUT$", read_write));
  end_at_error(argv[1], "write error", open_inheritable("NUL", GENERIC_READ),
               open_inheritable("CONOUT$", GENERIC_READ));
  return 0;
}
