// SPDX-License-Identifier: MIT
// Read-only relocations for a program statically linked with musl. glibc's
// static start-up makes the program's RELRO segment read-only once it is
// relocated; musl's leaves it writable, so that the GOT, .init_array,
// .fini_array and .dynamic of the program could still be overwritten. This
// constructor, which runs after the relocation and before main, does what
// glibc does: the whole pages of the segment become read-only, or the program
// stops.
#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>

#include <cstdint>

// The program's ELF header, where the linker put it, at the start of the
// program in memory.
extern "C" [[gnu::visibility("hidden")]] const ElfW(Ehdr) __ehdr_start;

namespace {

[[gnu::constructor]] void protect_relocations() {
  const auto* const file = reinterpret_cast<const unsigned char*>(&__ehdr_start);
  const auto* const headers = reinterpret_cast<const ElfW(Phdr)*>(file + __ehdr_start.e_phoff);
  const std::uintptr_t page = getauxval(AT_PAGESZ);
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
  for (unsigned i = 0; i < __ehdr_start.e_phnum; ++i) {
    if (headers[i].p_type != PT_GNU_RELRO) {
      continue;
    }
    const std::uintptr_t start = (base + headers[i].p_vaddr) & ~(page - 1);
    const std::uintptr_t end = (base + headers[i].p_vaddr + headers[i].p_memsz) & ~(page - 1);
    if (end > start && mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ) != 0) {
      __builtin_trap();
    }
  }
}

}  // namespace
