// SPDX-License-Identifier: MIT
// The pages of a program's read-only relocations (its PT_GNU_RELRO segment)
// that its start-up can make read-only (cmake/musl/relro.cpp).
#pragma once

#include <elf.h>
#include <link.h>

#include <cstdint>

namespace musl_startup {

// Addresses in the program's layout, end not included; empty when end <= start.
struct PageRange {
  std::uintptr_t start;
  std::uintptr_t end;
};

// The pages of size PAGE that hold part of the read-only relocations and
// nothing else of the program: the pages the segment lies in, less a first or
// last page that it shares with another part of a loaded segment. The linker
// ends the segment on a page of the size it assumes; a kernel with larger
// pages (16 or 64 KiB on arm64 and ppc64el) ends it within a page, which
// becomes read-only with it where nothing follows it there.
constexpr PageRange read_only_pages(const ElfW(Phdr) * headers, unsigned count,
                                    std::uintptr_t page) {
  const auto shared = [&](std::uintptr_t from, std::uintptr_t to) {
    for (unsigned i = 0; i < count; ++i) {
      if (headers[i].p_type == PT_LOAD && headers[i].p_vaddr < to &&
          headers[i].p_vaddr + headers[i].p_memsz > from) {
        return true;
      }
    }
    return false;
  };
  for (unsigned i = 0; i < count; ++i) {
    if (headers[i].p_type != PT_GNU_RELRO) {
      continue;
    }
    const std::uintptr_t first = headers[i].p_vaddr;
    const std::uintptr_t last = first + headers[i].p_memsz;
    const std::uintptr_t first_page = first & ~(page - 1);
    const std::uintptr_t last_page_end = (last + page - 1) & ~(page - 1);
    return {shared(first_page, first) ? first_page + page : first_page,
            shared(last, last_page_end) ? last & ~(page - 1) : last_page_end};
  }
  return {0, 0};
}

}  // namespace musl_startup
