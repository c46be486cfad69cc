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

// The console control handler and the writers agree through these: the
// handler sets the flag, signals the event and then, where the console's code
// page was switched, takes the lock, which a write holds for its one _write.
// A write that has begun so ends before the code page is given back, and one
// that takes the lock after the flag was set writes nothing and ends the
// program as the handler does. The handler keeps the lock until the process
// has ended.
constinit std::atomic<bool> control_event_came{false};
constinit SRWLOCK write_lock = SRWLOCK_INIT;
HANDLE control_event_signal = nullptr;

// How long a console read that gave no bytes waits for the control handler
// before it is taken for the end of the input (Ctrl-Z): Windows ends such a
// read at Ctrl-C as it starts the handler on a thread of its own.
constexpr DWORD control_handler_start = 200;

// Windows' _read and _write give no EAGAIN, so nothing is waited for; were one
// to come, it would be reported as the failure it then is.
struct SystemCalls {
  static constexpr std::size_t largest_transfer = INT_MAX;
  static int read(int descriptor, char* into, std::size_t size) {
    SetLastError(ERROR_SUCCESS);  // no earlier call's error is taken for this read's
    return _read(descriptor, into, static_cast<unsigned>(size));
  }
  static int write(int descriptor, const char* bytes, std::size_t size) {
    AcquireSRWLockExclusive(&write_lock);
    if (control_event_came.load()) {
      end_program(interrupted_status);
    }
    const int written = _write(descriptor, bytes, static_cast<unsigned>(size));
    ReleaseSRWLockExclusive(&write_lock);
    return written;
  }
  static bool wait(int, Readiness) { return false; }
  // After a read that gave no bytes or failed: the handler's flag decides, as
  // soon as the handler has started, for which a console read waits a moment.
  // ERROR_OPERATION_ABORTED, which msvcrt's _read leaves from the console's
  // read that Ctrl-C ended, decides where the handler starts later still.
  static bool interrupted() {
    const bool aborted = GetLastError() == ERROR_OPERATION_ABORTED;
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0) {
      WaitForSingleObject(control_event_signal, control_handler_start);
    }
    return control_event_came.load() || aborted;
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
// giving the code page back once no write is under way; the main thread may
// meanwhile be anywhere, a console read that the event cut short included.
// Logoff and shutdown, which reach only the programs of a service's console
// (interactive ones are ended first), go on to Windows' own handler.
class UnicodeConsole {
 public:
  UnicodeConsole() {
    control_event_signal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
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
  // Runs on a thread of its own, and returns only for the events it leaves
  // to the next handler.
  static BOOL WINAPI end_on_control_event(DWORD event);

  UINT previous_code_page_ = 0;
};

// Made before every object of the default priority, and so undone only after
// the last output has been flushed at exit.
[[gnu::init_priority(101)]] UnicodeConsole unicode_console;

BOOL WINAPI UnicodeConsole::end_on_control_event(DWORD event) {
  if (event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  control_event_came.store(true);
  SetEvent(control_event_signal);
  if (unicode_console.previous_code_page_ != 0) {
    AcquireSRWLockExclusive(&write_lock);
  }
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
