// SPDX-License-Identifier: MIT
// Writes what the version resource of each program named says, read as Windows
// reads it for a file's properties: the file's name, its fixed file version,
// and the product name, product version, file version and file description in
// the first language the resource lists, one program a line, separated by " | ".
// scripts/check-windows-packages compares the lines with the project's version
// and the programs' manual pages.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Translation {
  WORD language;
  WORD code_page;
};

std::string string_value(std::vector<char>& resource, const Translation& translation,
                         const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation.language,
                translation.code_page, name);
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(resource.data(), path, &value, &length) == 0 || length == 0) {
    return "(none)";
  }
  return static_cast<const char*>(value);
}

bool write_version(const char* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  std::vector<char> resource(size);
  if (size == 0 || GetFileVersionInfoA(file, 0, size, resource.data()) == 0) {
    std::printf("%s: no version resource\n", file);
    return false;
  }
  void* fixed = nullptr;
  void* translations = nullptr;
  UINT length = 0;
  if (VerQueryValueA(resource.data(), "\\", &fixed, &length) == 0 ||
      length < sizeof(VS_FIXEDFILEINFO) ||
      VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation", &translations, &length) == 0 ||
      length < sizeof(Translation)) {
    std::printf("%s: no fixed file version or no translation\n", file);
    return false;
  }
  const auto& version = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
  const auto& translation = *static_cast<const Translation*>(translations);
  std::printf("%s | %lu.%lu.%lu.%lu | %s | %s | %s | %s\n", file, version.dwFileVersionMS >> 16,
              version.dwFileVersionMS & 0xffff, version.dwFileVersionLS >> 16,
              version.dwFileVersionLS & 0xffff,
              string_value(resource, translation, "ProductName").c_str(),
              string_value(resource, translation, "ProductVersion").c_str(),
              string_value(resource, translation, "FileVersion").c_str(),
              string_value(resource, translation, "FileDescription").c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (!write_version(argv[i])) {
      status = 1;
    }
  }
  return status;
}
