// SPDX-License-Identifier: MIT
// Writes the application manifest of the program named, as Windows finds it
// when it starts the program: resource 1 of type RT_MANIFEST.
// scripts/check-windows-packages checks what it names.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: application_manifest PROGRAM\n");
    return 2;
  }
  HMODULE program = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC found =
      program == nullptr ? nullptr : FindResourceA(program, MAKEINTRESOURCEA(1), RT_MANIFEST);
  HGLOBAL manifest = found == nullptr ? nullptr : LoadResource(program, found);
  if (manifest == nullptr) {
    std::fprintf(stderr, "%s: no application manifest\n", argv[1]);
    return 1;
  }
  std::fwrite(LockResource(manifest), 1, SizeofResource(program, found), stdout);
  return 0;
}
