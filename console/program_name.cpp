// SPDX-License-Identifier: MIT
// Compiled into each program with CONSOLE_PROGRAM_NAME set to its name.
namespace console {
extern const char program_name[] = CONSOLE_PROGRAM_NAME;
}
