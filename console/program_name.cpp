// SPDX-License-Identifier: MIT
// Compiled into each program with CONSOLE_PROGRAM_NAME set to its name.
#include <string_view>

namespace console {
extern const std::string_view program_name = CONSOLE_PROGRAM_NAME;
}
