// SPDX-License-Identifier: MIT
#include "console/standard_streams.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include "console/bytes.hpp"

namespace console {
namespace {

constexpr int input_descriptor = 0;
constexpr int output_descriptor = 1;
constexpr int error_descriptor = 2;

#ifdef _WIN32
// Windows' _read and _write give no EAGAIN, so nothing is waited for; were one
// to come, it would be reported as the failure it then is.
struct SystemCalls {
  static constexpr std::size_t largest_transfer = INT_MAX;
  static int read(int descriptor, char* into, std::size_t size) {
    return _read(descriptor, into, static_cast<unsigned>(size));
  }
  static int write(int descriptor, const char* bytes, std::size_t size) {
    return _write(descriptor, bytes, static_cast<unsigned>(size));
  }
  static bool wait(int, Readiness) { return false; }
};

// A console shows the bytes written to it in its output code page, but the
// texts are UTF-8: while the program runs, a console as standard output is
// switched to UTF-8, and back on every way out: at exit, at an exit after an
// error (end_program), and in a console control handler, on Ctrl-C, Ctrl-Break
// and the closing of the console's window, before Windows' own handler ends
// the process. Its descriptor is put in binary mode, as the C library may
// otherwise convert console output from its locale's code page itself (Wine's
// does); a console starts a new line at LF without CR. Files and pipes get the
// bytes as they are, and nothing is switched.
class UnicodeConsole {
 public:
  UnicodeConsole() {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0) {
      previous_code_page_ = GetConsoleOutputCP();
      SetConsoleCtrlHandler(give_back_on_control_event, TRUE);
      SetConsoleOutputCP(CP_UTF8);
      _setmode(output_descriptor, _O_BINARY);
    }
  }
  UnicodeConsole(const UnicodeConsole&) = delete;
  UnicodeConsole& operator=(const UnicodeConsole&) = delete;
  ~UnicodeConsole() { give_back(); }

  void give_back() const {
    if (previous_code_page_ != 0) {
      SetConsoleOutputCP(previous_code_page_);
    }
  }

 private:
  // Runs on a thread of its own; FALSE passes the event on to the next
  // handler, in the end Windows' own, which ends the process.
  static BOOL WINAPI give_back_on_control_event(DWORD);

  UINT previous_code_page_ = 0;
};

// Made before every object of the default priority, and so undone only after
// the last output has been flushed at exit.
[[gnu::init_priority(101)]] UnicodeConsole unicode_console;

BOOL WINAPI UnicodeConsole::give_back_on_control_event(DWORD) {
  unicode_console.give_back();
  return FALSE;
}
#else
struct SystemCalls {
  static constexpr std::size_t largest_transfer = SSIZE_MAX;
  static ssize_t read(int descriptor, char* into, std::size_t size) {
    return ::read(descriptor, into, size);
  }
  static ssize_t write(int descriptor, const char* bytes, std::size_t size) {
    return ::write(descriptor, bytes, size);
  }
  // Until the descriptor is ready, or hung up or failed, which the next read
  // or write then tells; a signal ends the wait early, and the caller retries.
  static bool wait(int descriptor, Readiness readiness) {
    pollfd watched{descriptor, static_cast<short>(readiness == Readiness::input ? POLLIN : POLLOUT),
                   0};
    return ::poll(&watched, 1, -1) >= 0 || errno == EINTR;
  }
};
#endif

constinit SystemCalls system_calls;

}  // namespace

Received StandardInput::read_some(std::span<char> into) {
  return console::read_some(system_calls, input_descriptor, into);
}

bool StandardOutput::write_all(std::span<const char> bytes) {
  return write_everything(system_calls, output_descriptor, bytes);
}

void write_diagnostic(std::string_view program, std::string_view what, int error) {
  console::write_diagnostic(system_calls, error_descriptor, program, what,
                            terminated_text(std::strerror(error)));
}

#ifdef DIALOGUES_COVERAGE
extern "C" void __gcov_dump();
#endif

void end_program(int status) {
#ifdef _WIN32
  unicode_console.give_back();
#endif
#ifdef DIALOGUES_COVERAGE
  // The exit handlers that would write the coverage counts are skipped.
  __gcov_dump();
#endif
  std::_Exit(status);
}

}  // namespace console
