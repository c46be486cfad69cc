// SPDX-License-Identifier: MIT
#include "console/standard_streams.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
// For the control handler alone: elsewhere <atomic> would bring in the C++
// library's threads and locales, which the portable programs, built against
// musl, cannot compile.
#include <atomic>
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
// The status with which Windows ends a program at Ctrl-C.
constexpr int interrupted_status = static_cast<int>(STATUS_CONTROL_C_EXIT);

// Set by the console control handler, on its thread, as it ends the program.
constinit std::atomic<bool> control_event_came{false};

// Windows' _read and _write give no EAGAIN, so nothing is waited for; were one
// to come, it would be reported as the failure it then is. A read that Ctrl-C
// cuts short gives no bytes with ERROR_OPERATION_ABORTED, or fails, while the
// control handler starts on its own thread.
struct SystemCalls {
  static constexpr std::size_t largest_transfer = INT_MAX;
  static int read(int descriptor, char* into, std::size_t size) {
    SetLastError(ERROR_SUCCESS);  // no earlier call's error is taken for this read's
    return _read(descriptor, into, static_cast<unsigned>(size));
  }
  static int write(int descriptor, const char* bytes, std::size_t size) {
    return _write(descriptor, bytes, static_cast<unsigned>(size));
  }
  static bool wait(int, Readiness) { return false; }
  static bool interrupted() {
    return GetLastError() == ERROR_OPERATION_ABORTED || control_event_came.load();
  }
};

// A console shows the bytes written to it in its output code page, but the
// texts are UTF-8: while the program runs, a console as standard output is
// switched to UTF-8, and back on every way out: at exit, at an exit after an
// error or an interruption (end_program), and in the console control handler.
// Its descriptor is put in binary mode, as the C library may otherwise convert
// console output from its locale's code page itself (Wine's does); a console
// starts a new line at LF without CR. Files and pipes get the bytes as they
// are, and nothing is switched.
//
// The control handler, registered whatever the descriptors are, ends the
// program at Ctrl-C, Ctrl-Break and the closing of the console's window, with
// the status Windows' own handler gives at Ctrl-C (Wine's gives 0), after
// giving the code page back; the main thread may meanwhile be anywhere, a
// console read that the event cut short included.
class UnicodeConsole {
 public:
  UnicodeConsole() {
    SetConsoleCtrlHandler(end_on_control_event, TRUE);
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0) {
      previous_code_page_ = GetConsoleOutputCP();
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
  // Runs on a thread of its own, and does not return.
  static BOOL WINAPI end_on_control_event(DWORD);

  UINT previous_code_page_ = 0;
};

// Made before every object of the default priority, and so undone only after
// the last output has been flushed at exit.
[[gnu::init_priority(101)]] UnicodeConsole unicode_console;

BOOL WINAPI UnicodeConsole::end_on_control_event(DWORD) {
  control_event_came.store(true);
  end_program(interrupted_status);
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
  // A Ctrl-C at a terminal is a signal, which ends the program itself.
  static bool interrupted() { return false; }
};
#endif

constinit SystemCalls system_calls;

}  // namespace

Received StandardInput::read_some(std::span<char> into) {
  const Received received = console::read_some(system_calls, input_descriptor, into);
#ifdef _WIN32
  // Nothing more is written, and nothing computed from answers that never came.
  if (received.interrupted) {
    end_program(interrupted_status);
  }
#endif
  return received;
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
