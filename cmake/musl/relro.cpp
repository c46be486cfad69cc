// SPDX-License-Identifier: MIT
// Read-only relocations for a program statically linked with musl. glibc's
// static start-up makes the program's RELRO segment read-only once it is
// relocated; musl's leaves it writable, so that the GOT, .init_array,
// .fini_array and .dynamic of the program could still be overwritten. This
// constructor, which runs after the relocation and before main, makes the
// segment's pages read-only (cmake/musl/relro_pages.hpp). Where mprotect is
// refused (as under a strict seccomp filter), the program does not start: it
// ends as a loader ends a program it cannot start, with one line on standard
// error and the status 127.
#include <errno.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "relro_pages.hpp"

// The program's ELF header, where the linker put it, at the start of the
// program in memory.
extern "C" [[gnu::visibility("hidden")]] const ElfW(Ehdr) __ehdr_start;

namespace {

[[gnu::constructor]] void protect_relocations() {
  const auto* const file = reinterpret_cast<const unsigned char*>(&__ehdr_start);
  const auto* const headers = reinterpret_cast<const ElfW(Phdr)*>(file + __ehdr_start.e_phoff);
  // Where the program was loaded: the header's address less its address in
  // the file's layout (that of the segment that starts with it), zero for a
  // program that is not a PIE.
  std::uintptr_t base = reinterpret_cast<std::uintptr_t>(file);
  for (unsigned i = 0; i < __ehdr_start.e_phnum; ++i) {
    if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
      base -= headers[i].p_vaddr;
      break;
    }
  }
  const auto pages =
      musl_startup::read_only_pages(headers, __ehdr_start.e_phnum, getauxval(AT_PAGESZ));
  if (pages.end > pages.start && mprotect(reinterpret_cast<void*>(base + pages.start),
                                          pages.end - pages.start, PROT_READ) != 0) {
    const char* const line[] = {program_invocation_short_name,
                                ": cannot make the relocations read-only: ", std::strerror(errno),
                                "\n"};
    for (const char* const part : line) {
      if (write(STDERR_FILENO, part, std::strlen(part)) < 0) {
        break;
      }
    }
    _exit(127);
  }
}

}  // namespace
