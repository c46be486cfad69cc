// SPDX-License-Identifier: MIT
// Runs a program under a seccomp filter that refuses every mprotect with
// EPERM, as a strict sandbox does, for 64-bit and 32-bit x86 programs alike;
// scripts/test-portable-limits runs the portable programs under it, which
// then cannot make their relocations read-only (cmake/musl/relro.cpp).
//
//     refuse_mprotect PROGRAM [ARGUMENT...]
//
// Exits with status 126 where the filter cannot be set or PROGRAM cannot be
// run.
#include <seccomp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: refuse_mprotect PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr || seccomp_arch_add(filter, SCMP_ARCH_X86) < 0 ||
      seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(mprotect), 0) < 0 ||
      seccomp_load(filter) < 0) {
    std::fputs("refuse_mprotect: cannot set the seccomp filter\n", stderr);
    return 126;
  }
  execv(argv[1], argv + 1);
  std::perror("refuse_mprotect: execv");
  return 126;
}
