// SPDX-License-Identifier: MIT
// A program that prompts and waits for an answer as the programs do, with the
// one fault (FIXTURE_KIND) that a check of the scripts must fail:
// writable_relocations makes the pages of its RELRO segment writable again
// before it prompts; dying ends before its first prompt; silent waits without
// prompting; extra_import asks whether its input is a terminal, an import
// beyond the programs' transfers.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

enum class Kind { writable_relocations, dying, silent, extra_import };
constexpr Kind kind = Kind::FIXTURE_KIND;

// Makes the pages of the program's own RELRO segment (the first object
// dl_iterate_phdr reports) readable and writable.
int unprotect_relocations(dl_phdr_info* info, std::size_t, void*) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int index = 0; index < info->dlpi_phnum; ++index) {
    const ElfW(Phdr)& header = info->dlpi_phdr[index];
    if (header.p_type == PT_GNU_RELRO) {
      const std::uintptr_t start = (info->dlpi_addr + header.p_vaddr) & ~(page - 1);
      const std::uintptr_t end = info->dlpi_addr + header.p_vaddr + header.p_memsz;
      if (mprotect(reinterpret_cast<void*>(start), end - start, PROT_READ | PROT_WRITE) != 0) {
        std::abort();
      }
    }
  }
  return 1;
}

}  // namespace

int main() {
  if constexpr (kind == Kind::dying) {
    return 3;
  }
  // Not if constexpr: the function stays used, whatever the kind.
  if (kind == Kind::writable_relocations) {
    dl_iterate_phdr(unprotect_relocations, nullptr);
  }
  if constexpr (kind == Kind::extra_import) {
    if (isatty(STDIN_FILENO) != 0) {
      return 2;
    }
  }
  if constexpr (kind != Kind::silent) {
    const std::string_view prompt = "Number: ";
    if (write(STDOUT_FILENO, prompt.data(), prompt.size()) != static_cast<ssize_t>(prompt.size())) {
      return EXIT_FAILURE;
    }
  }
  char answer = 0;
  return read(STDIN_FILENO, &answer, 1) == 1 ? EXIT_SUCCESS : EXIT_FAILURE;
}
